/*
 * Maps layer numbers to names and back through one table of 32 names built on first use; slots
 * without a name stay empty.
 */
#include "platform/Layers.h"

#include <array>

namespace tov {
namespace {

const std::array<std::string_view, 32>& table() {
    static const std::array<std::string_view, 32> names = [] {
        std::array<std::string_view, 32> n{};
        n[Layers::kDefault] = "Default";
        n[Layers::kTransparentFX] = "TransparentFX";
        n[Layers::kIgnoreRaycast] = "Ignore Raycast";
        n[Layers::kWater] = "Water";
        n[Layers::kUI] = "UI";
        n[Layers::kTarget] = "Target";
        n[Layers::kRabbitCam] = "RabbitCam";
        n[Layers::kARRoom] = "ARRoom";
        return n;
    }();
    return names;
}

} // namespace

int Layers::nameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first gap,
    // layer 3.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (table()[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::layerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return std::string(table()[static_cast<size_t>(layer)]);
}

int Layers::getMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int l = nameToLayer(n);
        // "UI" and "Target" give (1 << 5) | (1 << 8) = 32 + 256 = 288.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

} // namespace tov
