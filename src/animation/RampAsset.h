#pragma once
// A colour ramp kept with the level art: a gradient and how it was baked (pixel count, direction,
// whether an earlier bake is replaced). Art tools read it; the running game does not.

#include "platform/Registry.h"

#include <vector>

namespace tov {

/// Colour and alpha stops along 0..1; no stops is the empty gradient.
struct Gradient {
    struct ColorKey {
        Color color;
        float time = 0.f;
    };
    struct AlphaKey {
        float alpha = 1.f;
        float time = 0.f;
    };
    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;
};

struct RampAsset {
    Gradient gradient;
    int size = 16;
    bool up = false;
    bool overwriteExisting = true;
};

} // namespace tov
