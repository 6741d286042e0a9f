#pragma once
// The named layer table (32 layers; bit n of a mask = layer n) and the mask helpers.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tov {

struct Layers {
    static constexpr int kDefault = 0;
    static constexpr int kTransparentFX = 1;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kWater = 4;
    static constexpr int kUI = 5;
    static constexpr int kTarget = 8;
    static constexpr int kRabbitCam = 9;
    static constexpr int kARRoom = 10;  // the simulated AR room, drawn as the camera image
    static constexpr int kCount = 32;

    /// Layer number of a name ("Default", "Ignore Raycast", "UI", "Target", "RabbitCam", ...), -1 if none.
    static int nameToLayer(std::string_view name);
    /// Name of a layer number, "" for an unnamed or out-of-range layer.
    static std::string layerToName(int layer);
    /// Mask of the named layers (unknown names are left out).
    static int getMask(std::initializer_list<std::string_view> names);
    /// Every layer except the ignore-rays layer: what ray casts use unless told otherwise.
    static constexpr int defaultRaycastMask() { return ~(1 << kIgnoreRaycast); }
    static constexpr bool inMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
};

} // namespace tov
