/*
 * Measures an object's rendered size and decides whether world maps can be shared. The sharing
 * switch combines the stored choice with the device check, so a stored "true" alone does not
 * enable it.
 */
#include "placement/Utility.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/render/MeshRenderer.h"

#include <limits>

namespace tov {

Bounds Utility::GetRenderBounds(GameObject& object) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inverted so that the first renderer replaces both corners: one spanning 1 to 3 on x
    // gives min(inf, 1) = 1 and max(-inf, 3) = 3.
    Vec3 mn(inf), mx(-inf);
    for (MeshRenderer* r : object.getComponentsInChildren<MeshRenderer>(true)) {
        Bounds b = r->bounds();
        mn = glm::min(mn, b.min());
        mx = glm::max(mx, b.max());
    }
    return Bounds::fromMinMax(mn, mx);
}

bool Utility::ARKit2Available() {
    if (Device::isEditor() || !Device::isMobile() || Device::isAndroid()) {
        Log::info("ARKit2Available: editor or not mobile!");
        return false;
    }
    // the device's ARKit says whether it can capture and load world maps
    Engine* engine = Engine::current();
    // A missing engine or bridge counts as no support.
    ar::ArBridgeSystem* bridge = engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
    return bridge && bridge->arKit().worldMapsSupported();
}

bool Utility::useArKit2Multiplayer() {
    if (Device::isAndroid()) return false;
    std::string stored = Prefs::getString("useArKit2", "true");
    if (!ARKit2Available()) {
        Log::info("DON'T USE ARKit2!");
        return false;
    }
    // Only the exact text "true" enables sharing; any other stored text reads as off.
    return stored == "true";
}

void Utility::setUseArKit2Multiplayer(bool useArKit2) { Prefs::setString("useArKit2", useArKit2 ? "true" : "false"); }

} // namespace tov
