#pragma once
// A headless engine with the AR bridge system and a few poses of the simulated room.

#include "platform/Engine.h"
#include "platform/ar/ArBridgeSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tov::ar::test {

inline constexpr float kDt = 1.f / 60.f;
// Standing in front of the table, looking at its centre.
inline const Vec3 kAtTable{0.f, 1.4f, 0.6f};
inline const Vec3 kTableCentre{0.f, 0.75f, -1.2f};

struct ArScene {
    explicit ArScene(SimulatedDeviceConfig config = {}) : bridge(engine.add<ArBridgeSystem>(config)) {}
    void run(float seconds) { engine.advance(seconds, kDt); }
    ArSimulation& sim() { return bridge.simulation(); }
    ArKitSession& kit() { return bridge.arKit(); }
    /// The anchor lying on the table, if one does.
    std::optional<ArPlaneAnchor> tableAnchor() {
        for (const SimPlane& p : sim().planes())
            if (ArSimulation::surfaces()[static_cast<size_t>(std::max(p.surface, 0))].name == "table" && p.surface >= 0)
                for (const ArPlaneAnchor& a : kit().planeAnchors())
                    if (a.identifier == p.identifier) return a;
        return std::nullopt;
    }
    /// A point of the room as the game sees it (session frame, z negated).
    Vec3 inGame(Vec3 room) { return mirrorZ(sim().sessionInRoom().inverse().apply(room)); }
    Engine engine;
    ArBridgeSystem& bridge;
};

inline void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace tov::ar::test
