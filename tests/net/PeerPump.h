#pragma once
// Frames of a game on loopback with scripted remote players: each frame the game steps once and
// every scripted player reads what came in.

#include "NetTestPeer.h"

#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov::test {

using Peers = std::vector<std::unique_ptr<NetTestPeer>>;

/// `frames` frames of `dt`, the peers serviced after each.
inline void pumpWithPeers(Engine& engine, Peers& peers, int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        engine.step(dt);
        for (auto& p : peers) p->service();
    }
}

/// Frames until `done` holds (at most `frames` of them); answers whether it did.
inline bool pumpWithPeersUntil(Engine& engine, Peers& peers, const std::function<bool()>& done, int frames,
                               float dt) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        pumpWithPeers(engine, peers, 1, dt);
    }
    return done();
}

/// A scripted player that connects to `port` and registers under `name`, waiting at most `frames`
/// frames for each step.
inline NetTestPeer& joinScripted(Engine& engine, Peers& peers, std::uint16_t port, const std::string& name,
                                 int frames, float dt) {
    peers.push_back(std::make_unique<NetTestPeer>(port));
    NetTestPeer& p = *peers.back();
    EXPECT_TRUE(pumpWithPeersUntil(engine, peers, [&] { return p.myNetId != 0; }, frames, dt));
    p.command("CmdAddPlayerOnServerNew", {"string", "string"}, {Value::string(name), Value::string("1.0")});
    EXPECT_TRUE(pumpWithPeersUntil(
        engine, peers, [&] { return !p.calls("GameClientController", "TargetRpc", "TargetSetIdentity").empty(); },
        frames, dt));
    return p;
}

} // namespace tov::test
