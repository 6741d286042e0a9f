/*
 * Turns the light and settings components of an engine into one plain SceneLighting value for a
 * frame. resolveLighting asks the engine for its RenderWorld, walks the lists kept there, skips
 * components that are not live, limits the numbers to usable ranges and copies the results out, so
 * the value holds no pointers to components. A component takes itself off its world's list when it
 * is destroyed. Without a world the lists are empty and the defaults apply.
 */
#include "platform/render/Light.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/render/RenderWorld.h"

#include <algorithm>

namespace tov {

namespace {
// A listed component may be switched off, waiting for destruction or owned by another engine; such
// a one must not light this scene.
template <class T>
bool liveIn(const T* c, const Engine& engine) {
    return c->isActiveAndEnabled() && &c->gameObject().engine() == &engine && !c->gameObject().destroyRequested();
}
} // namespace

Light::Light() = default;
Light::~Light() {
    // The world lists this light by bare pointer, so an entry left behind would dangle. A light
    // that is not listed has a null renderWorld_ and nothing to undo.
    if (renderWorld_) renderWorld_->remove(*this);
}
const std::vector<Light*>& Light::all() {
    // The function returns a reference, so the empty list has to outlive the call.
    static const std::vector<Light*> none;
    RenderWorld* world = RenderWorld::current();
    return world ? world->lights() : none;
}

RenderSettings::RenderSettings() = default;
RenderSettings::~RenderSettings() {
    if (renderWorld_) renderWorld_->remove(*this);
}
const std::vector<RenderSettings*>& RenderSettings::all() {
    static const std::vector<RenderSettings*> none;
    RenderWorld* world = RenderWorld::current();
    return world ? world->renderSettings() : none;
}

namespace {
// Unlike Light::all, this looks in the engine it is given, which need not be the current one.
const std::vector<Light*>& lightsOf(const Engine& engine) {
    static const std::vector<Light*> none;
    RenderWorld* world = engine.find<RenderWorld>();
    return world ? world->lights() : none;
}
const std::vector<RenderSettings*>& settingsOf(const Engine& engine) {
    static const std::vector<RenderSettings*> none;
    RenderWorld* world = engine.find<RenderWorld>();
    return world ? world->renderSettings() : none;
}
} // namespace

SceneLighting resolveLighting(const Engine& engine) {
    SceneLighting out;
    // settings may point at this object until the values are copied, so it has to live in the
    // outer scope.
    const RenderSettings defaults;  // not attached to anything: just the default values
    const RenderSettings* settings = &defaults;
    for (const RenderSettings* s : settingsOf(engine))
        if (s != &defaults && liveIn(s, engine)) {
            settings = s;
            break;
        }
    out.skyTop = settings->skyTop;
    out.skyHorizon = settings->skyHorizon;
    out.skyBottom = settings->skyBottom;
    out.ambientColor = settings->ambientColor;
    out.groundColor = settings->groundColor;
    // Out-of-range values are limited in the result while the component keeps its own: a strength
    // of 1.4 gives 1, a resolution of 100 gives 256, a density of -0.2 gives 0.
    out.ambientIntensity = std::max(0.f, settings->ambientIntensity);
    out.shadowStrength = std::clamp(settings->shadowStrength, 0.f, 1.f);
    out.fogDensity = std::max(0.f, settings->fogDensity);
    out.shadowResolution = std::clamp(settings->shadowResolution, 256, 4096);

    const Light* sun = nullptr;
    for (const Light* l : lightsOf(engine)) {
        if (!liveIn(l, engine)) continue;
        if (l->type == LightType::Directional) {
            // Further directional lights are passed over; they do not become point lights.
            if (!sun) sun = l;
        } else if (static_cast<int>(out.points.size()) < SceneLighting::kMaxPointLights) {
            // Point lights past the fourth are left out by list order, not by distance or
            // brightness. A negative intensity counts as 0 and the range stays at 0.01 or more.
            out.points.push_back({l->transform().position(), Vec3(l->color.r, l->color.g, l->color.b) * std::max(0.f, l->intensity),
                                  std::max(0.01f, l->range)});
        }
    }
    if (sun) {
        out.sunDirection = glm::normalize(sun->transform().forward());
        out.sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * std::max(0.f, sun->intensity);
        out.sunShadows = sun->shadows;
    } else {
        // A warm afternoon sun, high and a little to the side, shining away from the viewer's side.
        out.sunDirection = glm::normalize(quatFromEuler({50.f, 30.f, 0.f}) * vecForward());
        out.sunColor = Vec3(1.f, 0.94f, 0.82f) * 1.05f;
        out.sunShadows = true;
    }
    return out;
}

TOV_COMPONENT(Light, "lights the scene: a directional sun (along the object's forward) or a point light");
void Light::describe(ComponentDescription<Light>& d) {
    d.field("lightType", &Light::type, "Directional or Point (the key \"type\" names the component)")
        .field("color", &Light::color, "colour of the light")
        .field("intensity", &Light::intensity, "brightness multiplier")
        .field("shadows", &Light::shadows, "a directional light casts shadows")
        .field("range", &Light::range, "a point light's reach");
}

TOV_COMPONENT(RenderSettings, "the sky gradient, ambient light, haze and shadow look of the scene");
void RenderSettings::describe(ComponentDescription<RenderSettings>& d) {
    d.field("skyTop", &RenderSettings::skyTop, "sky colour straight up")
        .field("skyHorizon", &RenderSettings::skyHorizon, "sky colour at the horizon")
        .field("skyBottom", &RenderSettings::skyBottom, "sky colour straight down")
        .field("ambientColor", &RenderSettings::ambientColor, "ambient light from above")
        .field("groundColor", &RenderSettings::groundColor, "ambient light from below")
        .field("ambientIntensity", &RenderSettings::ambientIntensity, "ambient brightness")
        .field("shadowStrength", &RenderSettings::shadowStrength, "0 invisible .. 1 full shadows")
        .field("fogDensity", &RenderSettings::fogDensity, "haze per unit of distance (0: none)")
        .field("shadowResolution", &RenderSettings::shadowResolution, "shadow map size in pixels (256..4096)");
}

} // namespace tov
