#pragma once
// The game's networked player object: every command and remote call of a match, the three
// synchronised variables, the player's identity, and the entry points the menu, the placement and
// the round logic call. The host's match bookkeeping (who is registered and ready, who found the
// current target first, skip votes) lives on the host's own controller, serverGameController.

#include "hunt/SessionLink.h"
#include "platform/GameObject.h"
#include "platform/net/NetworkSession.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov {

class NetworkTransmitter;

/// The host's record of one registered player.
struct MyNetworkPlayer {
    std::string identiy;
    std::string playerName;
    std::string playerVersion;
    std::string finalRanking;
    std::string foundObjects;
    bool isReady = false;
    bool acceptSkipVote = false;
};

class GameClientController : public NetworkBehaviour, public SessionLink, public SessionPlayer {
public:
    Ref<GameObject> PlayerUnit;
    static inline Ref<GameClientController> serverGameController;
    Ref<NetworkTransmitter> networkTransmitter;
    std::vector<MyNetworkPlayer> connectedPlayersList;  // `connectedPlayers`
    bool voteStartedByMe = false;
    std::int32_t myScore = 0;
    std::string myName;
    std::string networkIdentity;
    std::string myAppVersion = "low";
    bool targetFound = false;
    /// This device has been told that the level is over (until the next start): players who
    /// leave now end nobody's match.
    static inline bool levelOverAnnounced = false;

    void start() override;
    void onDestroy() override;
    const std::vector<net::SyncVarInfo>& syncVars() const override;

    // --- invoking commands (the SessionLink entry points of the round logic and the interface) ---
    void CmdTellAllPlayersToRestart() override;
    void CmdSendNextTargetIndex(bool firstRound, int index, int remainingTargetCount) override;
    void CmdSendTargetFound() override;
    void CmdVoteForSkip() override;
    void CmdAcceptSkipVote() override;

    // --- command bodies, registered under the command names (CmdX runs serverCmdX on the host's
    //     copy of the sender's object) ---
    void serverCmdAddPlayerOnServer(const std::string& name);
    void serverCmdAddPlayerOnServerNew(const std::string& name, const std::string& version);
    void serverCmdSendSceneMetaData(float scale, const std::string& levelIdentifier, const std::string& anchorId, float centerX,
                              float centerY, float centerZ, float rotX, float rotY, float rotZ, float rotW);
    void serverCmdSetWorldMapByteArray(const ByteArray& byteArray);
    void serverCmdPlayerReady();
    void serverCmdPlayerLeftTheGame();
    void serverCmdForceEndgame();
    void serverCmdTellAllPlayersToRestart();
    void serverCmdSendNextTargetIndex(bool firstRound, int index, int remainingTargetCount);
    void serverCmdResetAllScores();
    void serverCmdSendTargetFound();
    void serverCmdSendLevelOver();
    void serverCmdVoteForSkip();
    void serverCmdAcceptSkipVote();

    // --- remote calls (run on every client's copy) ---
    void RpcClientAdded(const std::string& clientName);
    void RpcGameHasStarted();
    void RpcSetSceneMetaData(float scale, const std::string& levelIdentifier, const std::string& anchorId, float centerX,
                             float centerY, float centerZ, float rotX, float rotY, float rotZ, float rotW);
    void RpcForceEndgame();
    void RpcStartLevel();
    void RpcSetNewTarget(bool firstRound, int index, int remainingTargetCount);
    void RpcTargetFound(const std::string& playerName, const std::string& playerId);
    void RpcLevelOver();
    void RpcVotedForSkip();
    void RpcSkipTarget();
    // --- targeted remote call (run on the owner's copy) ---
    void TargetSetIdentity(const std::string& clientName, const std::string& cxnId);
    /// The host's level already runs: this joiner is sent away (the text key says why).
    void TargetGameAlreadyStarted(const std::string& messageKey);

    // --- local entry points ---
    void sendReadyFlag() override;
    void leaveGame() override;
    void callRestartOnServer();
    void askForSkip() override;
    void tellPlayersGameHasStarted() override;
    void next();
    void sendWorldMap(const std::vector<std::uint8_t>& worldMapData, float scale, const std::string& levelIdentifier,
                      const std::string& anchorId, float centerX, float centerY, float centerZ, float rotX, float rotY,
                      float rotZ, float rotW) override;
    void writeStats() override;
    std::string getNetworkId() const;
    void MyFragmentReceivedHandler(std::int32_t transmissionId, const std::vector<std::uint8_t>& data);
    void MyCompletelyReceivedHandler(std::int32_t transmissionId, const std::vector<std::uint8_t>& data);

    // --- SessionLink / SessionPlayer ---
    bool clientConnected() const override;
    std::vector<SessionPlayer*> players() override;
    void stopSession() override;
    std::optional<std::vector<ReadyListEntry>> connectedPlayers() override;
    int score() const override { return myScore; }
    std::string playerName() const override { return myName; }
    std::string identity() const override { return networkIdentity; }

    /// Every player controller on this device, in spawn order.
    static std::vector<GameClientController*> all();

    static void describe(ComponentDescription<GameClientController>& d);

private:
    void registerPlayer(const std::string& name, const std::string* version);
    bool hasConnectedPlayers_ = false;  // connectedPlayers was set up (on serverGameController)
    int fragmentToken_ = 0;
    int completeToken_ = 0;
};

} // namespace tov
