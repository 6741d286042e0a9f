#pragma once
// What the in-level code asks of a multiplayer session: the local player's networked object as
// the round logic and the interface see it. The session layer implements it and registers the
// local player's object; in single player there is none.

#include "platform/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class Component;

/// One networked player object on this device.
class SessionPlayer {
public:
    virtual ~SessionPlayer() = default;
    virtual int score() const = 0;
    virtual std::string playerName() const = 0;
    virtual std::string identity() const = 0;
    /// Logs the player's statistics.
    virtual void writeStats() = 0;
};

/// A player as the host's ready list shows them.
struct ReadyListEntry {
    std::string playerName;
    bool isReady = false;
};

class SessionLink {
public:
    virtual ~SessionLink() = default;
    virtual void CmdSendTargetFound() = 0;
    virtual void CmdSendNextTargetIndex(bool firstRound, int index, int remainingTargetCount) = 0;
    virtual void CmdTellAllPlayersToRestart() = 0;
    virtual void askForSkip() = 0;
    virtual void CmdVoteForSkip() = 0;
    virtual void CmdAcceptSkipVote() = 0;
    virtual void leaveGame() = 0;
    virtual void sendReadyFlag() = 0;
    /// On the host: tells the joined players that the host's level scene has started.
    virtual void tellPlayersGameHasStarted() = 0;
    /// On the host: hands the placement and the world map (or the 5-byte ready marker) to the
    /// clients.
    virtual void sendWorldMap(const std::vector<std::uint8_t>& worldMapData, float scale, const std::string& levelIdentifier,
                              const std::string& anchorId, float centerX, float centerY, float centerZ, float rotX,
                              float rotY, float rotZ, float rotW) = 0;
    /// Whether this device's network client is connected.
    virtual bool clientConnected() const = 0;
    /// Every networked player object on this device, in the engine's listing order.
    virtual std::vector<SessionPlayer*> players() = 0;

    /// Ends this device's part in the match (stops the client, or the host with its client).
    virtual void stopSession() = 0;
    /// On the host's match controller: the registered players, or nothing when the list was
    /// never set up.
    virtual std::optional<std::vector<ReadyListEntry>> connectedPlayers() = 0;

    /// The local player's session, or nullptr (single player, or before the object exists).
    static SessionLink* local();
    /// The session layer registers the local player's object here; it reads as gone with it.
    static void setLocal(SessionLink* link, Component* owner);
    /// The host's match controller (its own player object), or nullptr.
    static SessionLink* serverController();
    static void setServerController(SessionLink* link, Component* owner);
};

} // namespace tov
