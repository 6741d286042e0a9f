#pragma once
// Lights and the look of a scene: a directional sun (with or without its shadow), optional point
// lights, and one RenderSettings per scene for the sky gradient, the ambient light and the haze.
// A scene without a sun or settings gets the defaults: a warm sun from above and in front of the
// view, soft bluish ambient light, a gentle blue sky.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

#include <vector>

namespace tov {

class Engine;
class RenderWorld;

enum class LightType { Directional = 0, Point = 1 };

template <> struct EnumNames<LightType> {
    static constexpr std::pair<const char*, int> values[] = {{"Directional", 0}, {"Point", 1}};
    static constexpr int count = 2;
};

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.f, 0.95f, 0.84f, 1.f};
    float intensity = 1.f;
    bool shadows = true;        // directional only: casts the shadow map
    float range = 10.f;         // point only: distance at which its light has faded out

    Light();
    ~Light() override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    /// Every light of the current engine's render world, whatever its state; empty without one.
    static const std::vector<Light*>& all();

    static void describe(ComponentDescription<Light>& d);

private:
    friend class RenderWorld;
    RenderWorld* renderWorld_ = nullptr;  // the world listing it
};

class RenderSettings : public Component {
public:
    Color skyTop{0.36f, 0.58f, 0.88f, 1.f};
    Color skyHorizon{0.80f, 0.88f, 0.96f, 1.f};
    Color skyBottom{0.58f, 0.56f, 0.52f, 1.f};
    Color ambientColor{0.62f, 0.70f, 0.85f, 1.f};   // light from the sky on surfaces facing up
    Color groundColor{0.50f, 0.44f, 0.36f, 1.f};    // light bounced from the ground on surfaces facing down
    float ambientIntensity = 0.55f;
    float shadowStrength = 0.8f;   // 1: shadowed parts get ambient light only; 0: no visible shadow
    float fogDensity = 0.f;        // haze towards the horizon colour per unit of distance
    int shadowResolution = 2048;   // pixels of the square shadow map

    RenderSettings();
    ~RenderSettings() override;
    RenderSettings(const RenderSettings&) = delete;
    RenderSettings& operator=(const RenderSettings&) = delete;

    /// Every RenderSettings of the current engine's render world; empty without one.
    static const std::vector<RenderSettings*>& all();

    static void describe(ComponentDescription<RenderSettings>& d);

private:
    friend class RenderWorld;
    RenderWorld* renderWorld_ = nullptr;  // the world listing it
};

/// The lighting of one frame, resolved from the components of the current scene (or defaults).
struct SceneLighting {
    Vec3 sunDirection{0.f, -1.f, 0.f};  // the way the sunlight travels (unit)
    Vec3 sunColor{1.f};                 // colour times intensity
    bool sunShadows = true;
    bool hasSun = true;
    struct Point {
        Vec3 position{0.f};
        Vec3 color{1.f};  // colour times intensity
        float range = 10.f;
    };
    std::vector<Point> points;          // at most kMaxPointLights, in creation order
    Color skyTop, skyHorizon, skyBottom, ambientColor, groundColor;
    float ambientIntensity = 0.55f;
    float shadowStrength = 0.8f;
    float fogDensity = 0.f;
    int shadowResolution = 2048;

    static constexpr int kMaxPointLights = 4;
};

/// The first enabled directional light on an active object of `engine` is the sun (none: the
/// default sun); the first enabled RenderSettings gives the rest (none: its defaults).
SceneLighting resolveLighting(const Engine& engine);

} // namespace tov
