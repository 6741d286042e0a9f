/*
 * Runs a networked match from the player object, from joining through level set-up and target
 * rounds to leaving. Requests go out as commands, whose serverCmd bodies run on the host's copy of
 * the sender's object and answer with remote calls that change the devices' menu, interface and
 * level. The bookkeeping shared between players sits on serverGameController, which must be set by
 * a registration before ready flags, finds or votes count. The host alone moves the rounds on: it
 * picks a target, sends its index and waits for the first find or an accepted skip.
 */
#include "net/GameClientController.h"

#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "menu/MainMenu.h"
#include "net/MyNetworkManager.h"
#include "net/NetworkTransmitter.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "state/ApplicationState.h"

namespace tov {

namespace {
Value num(double d) { return Value::number(d); }
Value str(const std::string& s) { return Value::string(s); }

// An unset panel reference is skipped, so callers can hand over menu fields unchecked.
void setActive(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
} // namespace

// Walks the session's networked objects and keeps those that carry this component. Without an
// engine or a session the list is empty, so callers can loop over it without a check. The pointers
// are borrowed from the game objects and should not be kept.
std::vector<GameClientController*> GameClientController::all() {
    std::vector<GameClientController*> out;
    if (Engine* e = Engine::current())
        if (auto* s = e->find<NetworkSession>())
            for (NetworkIdentity* id : s->objects())
                if (auto* c = id->gameObject().getComponent<GameClientController>()) out.push_back(c);
    return out;
}

const std::vector<net::SyncVarInfo>& GameClientController::syncVars() const {
    // The last number is the variable's dirty flag, a separate bit for each: myScore and
    // myAppVersion together make 1 + 4 = 5. A further variable needs the next free bit, 8, and the
    // notes in describe() repeat these numbers.
    static const std::vector<net::SyncVarInfo> vars{{"myScore", "int", 1}, {"myName", "string", 2}, {"myAppVersion", "string", 4}};
    return vars;
}

// ----------------------------------------------------------------------------------- life

void GameClientController::start() {
    Log::info("GameClientController START");
    // The object must outlive scene changes, because the level may be loaded as a new scene while
    // the match goes on.
    dontDestroyOnLoad(&gameObject());
    if (isClient()) {
        Log::info("GameClientController IS CLIENT");
        Log::info("CLIENT >> Start GameClientController");
        networkTransmitter = gameObject().getComponent<NetworkTransmitter>();
        if (networkTransmitter) {
            // The callbacks capture this, so the tokens are kept for onDestroy() to unsubscribe
            // with; otherwise the transmitter could call into a destroyed controller.
            completeToken_ = networkTransmitter->OnDataCompletelyReceived.add(
                [this](std::int32_t id, const std::vector<std::uint8_t>& d) { MyCompletelyReceivedHandler(id, d); });
            fragmentToken_ = networkTransmitter->OnDataFragmentReceived.add(
                [this](std::int32_t id, const std::vector<std::uint8_t>& d) { MyFragmentReceivedHandler(id, d); });
        }
    }
    if (isLocalPlayer()) {
        Log::info("GameClientController IS LOCAL");
        // Only the copy that belongs to this device's player is published as the local controller;
        // the copies of other players also run start() but skip this block.
        ApplicationState::localGameControllerClient = this;
        SessionLink::setLocal(this, this);
        Log::info("Let player spawn!");
        // Runs registerPlayer() on the host's copy, which fills in the name, version and score and
        // sends the identity back.
        command("CmdAddPlayerOnServerNew", {str(ApplicationState::playerName), str(Device::appVersion())});
    }
    Log::info(myName);
    Log::info(myAppVersion);
    // "low" is the initial value of myAppVersion and stays when a player registers without a
    // version. The name check tells that case from a player who is not registered yet, whose name
    // is still empty.
    if (myAppVersion == "low" && !myName.empty())
        if (MainMenu* menu = MainMenu::singleton.get()) setActive(menu->clientConnectErrorPanel, true);
    Log::info("GameClientController START done.");
}

void GameClientController::onDestroy() {
    if (networkTransmitter) {
        networkTransmitter->OnDataCompletelyReceived.remove(completeToken_);
        networkTransmitter->OnDataFragmentReceived.remove(fragmentToken_);
    }
    // Only the controller that holds the match record withdraws the server link; when another
    // player's object goes, the link stays.
    if (serverGameController.get() == this) SessionLink::setServerController(nullptr, nullptr);
}

// ----------------------------------------------------------------------------------- joining

void GameClientController::registerPlayer(const std::string& name, const std::string* version) {
    // Connection 0 is let through even while a UIHandler exists; the refusal concerns the other
    // connections.
    if (UIHandler::singleton && connectionToClient() != 0) {
        // The host's level already runs: the joiner could only wait for a level set-up that never
        // comes. It is told so, sent away and never registered; the match goes on.
        Log::info("SERVER >> '" + name + "' joined while the level runs: telling it and sending it away");
        // The message has to go out before refuseConnection(), since it travels over the
        // connection that is about to be refused.
        targetRpc(connectionToClient(), "TargetGameAlreadyStarted", {str("lobby_game_already_started")});
        if (MyNetworkManager* manager = MyNetworkManager::current.get()) manager->refuseConnection(connectionToClient());
        return;
    }
    Log::info("GameClientController IS SERVER");
    // The first controller to register becomes the keeper of the match record, and later ones
    // append to its list. The flag set here lets connectedPlayers() tell a list that was set up
    // from one that never was.
    if (!serverGameController) {
        serverGameController = this;
        connectedPlayersList.clear();
        hasConnectedPlayers_ = true;
        SessionLink::setServerController(this, this);
    }
    // A null version means the player came through CmdAddPlayerOnServer, which carries none. The
    // host's start is then blocked by a panel, and myAppVersion keeps its "low" for start() to
    // detect.
    if (!version) {
        Log::info("CLIENT IS A LOWER VERSION!!!!!!");
        if (MainMenu* menu = MainMenu::singleton.get()) setActive(menu->hostStartBlockerPanel, true);
    }
    Log::info("SERVER >> serverGameController instantiated");
    Log::info("SERVER >> ADD PLAYER: '" + name + "'");
    MyNetworkPlayer record;
    // This id is the key of the record: the ready, find and vote commands rebuild the same string
    // with getNetworkId() and search the list for it.
    record.identiy = getNetworkId();
    record.playerName = name;
    if (version) record.playerVersion = *version;
    auto& list = serverGameController->connectedPlayersList;
    list.push_back(record);
    std::string text;
    // Joins the entries for the log, with a separator before all but the first, as in "Ann(CXN_0),
    // Ben(CXN_1)".
    for (const MyNetworkPlayer& p : list) {
        if (!text.empty()) text += ", ";
        text += p.playerName + "(" + p.identiy + ")";
    }
    Log::info("SERVER >> Players are now: [" + text + "]");
    // These three are the synchronised variables, so setting them on the host's copy is what
    // brings them to the clients.
    myScore = 0;
    myName = name;
    if (version) myAppVersion = *version;
    Log::info("SERVER >> send identity to client");
    // The id goes to the joining player alone, who stores it as its own; the name goes to
    // everyone.
    targetRpc(connectionToClient(), "TargetSetIdentity", {str(name), str(getNetworkId())});
    Log::info("SERVER >> send name to clients");
    rpc("RpcClientAdded", {str(name)});
}

// The null pointer is how registerPlayer() learns that no version was sent.
void GameClientController::serverCmdAddPlayerOnServer(const std::string& name) { registerPlayer(name, nullptr); }

// The address of the parameter is valid only during this call, which is enough because
// registerPlayer() copies the text.
void GameClientController::serverCmdAddPlayerOnServerNew(const std::string& name, const std::string& version) {
    registerPlayer(name, &version);
}

// The id is made by the host and stored here, because RpcTargetFound() later compares it with the
// finder's id to decide whether this device's player made the find.
void GameClientController::TargetSetIdentity(const std::string&, const std::string& cxnId) {
    ApplicationState::CONNECTED = true;
    ApplicationState::localPlayerIdentity = cxnId;
    networkIdentity = cxnId;
}

void GameClientController::RpcClientAdded(const std::string& clientName) {
    Log::info("CLIENT >> player added: '" + clientName + "'");
    if (isLocalPlayer()) Log::info("CLIENTTTT >> NEW CLIENT VERSION: " + myAppVersion);
    if (MainMenu* menu = MainMenu::singleton.get()) menu->addClient(clientName);
}

void GameClientController::TargetGameAlreadyStarted(const std::string& messageKey) {
    Log::warning("CLIENT >> the host's game already runs: " + messageKey);
    if (MainMenu* menu = MainMenu::singleton.get()) menu->showConnectionError(messageKey);
}

// Connection 3 gives "CXN_3". The server bodies call this on the host's copy, where the connection
// is that of the player who sent the command; clients use the id stored by TargetSetIdentity().
std::string GameClientController::getNetworkId() const { return "CXN_" + std::to_string(connectionToClient()); }

// ----------------------------------------------------------------------------------- level set-up

void GameClientController::tellPlayersGameHasStarted() {
    if (isServer()) rpc("RpcGameHasStarted");
}

void GameClientController::RpcGameHasStarted() {
    // The remote call also reaches the host's own device, which is setting up the level and must
    // not see the waiting screen.
    if (ApplicationState::mode != ApplicationMode::NETWORK_CLIENT) return;
    if (MainMenu* menu = MainMenu::singleton.get()) menu->showWaitForHostToSetupAR();
    Log::info("localPlayerIdentity for " + ApplicationState::playerName + " is now " + ApplicationState::localPlayerIdentity);
}

// Sends only the scale, level, anchor and pose. The map bytes stay in ApplicationState until
// RpcSetSceneMetaData() comes back to the host, which then starts the transfer, so the clients are
// sent the description ahead of the bytes.
void GameClientController::sendWorldMap(const std::vector<std::uint8_t>& worldMapData, float scale,
                                        const std::string& levelIdentifier, const std::string& anchorId, float centerX,
                                        float centerY, float centerZ, float rotX, float rotY, float rotZ, float rotW) {
    Log::info("SERVER >> SEND WORLD MAP! " + std::to_string(worldMapData.size()));
    ApplicationState::receivedWorldMapData = worldMapData;
    ApplicationState::selectedLevelIdentifier = levelIdentifier;
    command("CmdSendSceneMetaData", {num(scale), str(levelIdentifier), str(anchorId), num(centerX), num(centerY),
                                     num(centerZ), num(rotX), num(rotY), num(rotZ), num(rotW)});
}

void GameClientController::serverCmdSendSceneMetaData(float scale, const std::string& levelIdentifier, const std::string& anchorId,
                                                float centerX, float centerY, float centerZ, float rotX, float rotY,
                                                float rotZ, float rotW) {
    // The ten values are passed by position, so their order has to match the parameters of
    // RpcSetSceneMetaData() and the list in sendWorldMap().
    rpc("RpcSetSceneMetaData", {num(scale), str(levelIdentifier), str(anchorId), num(centerX), num(centerY), num(centerZ),
                                num(rotX), num(rotY), num(rotZ), num(rotW)});
}

void GameClientController::RpcSetSceneMetaData(float scale, const std::string& levelIdentifier, const std::string& anchorId,
                                               float centerX, float centerY, float centerZ, float rotX, float rotY,
                                               float rotZ, float rotW) {
    ApplicationState::receivedScale = scale;
    ApplicationState::selectedLevelIdentifier = levelIdentifier;
    ApplicationState::receivedLevelCenter = Vec3(centerX, centerY, centerZ);
    // The quaternion constructor takes w first, while the message carries x, y, z, w.
    ApplicationState::receivedLevelRotation = Quat(rotW, rotX, rotY, rotZ);
    ApplicationState::receivedAnchorId = anchorId;
    // Only the host's copy goes on to the map transfer; on clients this call just stores the
    // values.
    if (isServer()) {
        // Without stored map data an empty array is sent. The conditional yields a temporary
        // vector in both cases, which the const reference keeps alive to the end of the block.
        const auto& bytes = ApplicationState::receivedWorldMapData ? *ApplicationState::receivedWorldMapData
                                                                   : std::vector<std::uint8_t>{};
        // Building the string from a range keeps zero bytes inside the map, where a C string would
        // end at the first one.
        command("CmdSetWorldMapByteArray", {Value::string(std::string(bytes.begin(), bytes.end()))});
    }
}

void GameClientController::serverCmdSetWorldMapByteArray(const ByteArray& byteArray) {
    // start() looks the transmitter up only on a client, so the host's copy may still have to find
    // it here.
    if (!networkTransmitter) networkTransmitter = gameObject().getComponent<NetworkTransmitter>();
    if (!networkTransmitter) {
        Log::error("SERVER >> there is no NetworkTransmitter on the player object");
        return;
    }
    // The transfer runs as a routine over time instead of inside this command. It uses
    // transmission id 0, which the receiving handlers only write to the log.
    startRoutine(networkTransmitter->SendBytesToClientsRoutine(0, byteArray.data));
}

// Only logs progress; the map is taken over in MyCompletelyReceivedHandler(), which gets the whole
// data.
void GameClientController::MyFragmentReceivedHandler(std::int32_t transmissionId, const std::vector<std::uint8_t>& data) {
    if (!isClient()) {
        Log::warning("[Client] function 'System.Void GameClientController::MyFragmentReceivedHandler(System.Int32,System.Byte[])' called on server");
        return;
    }
    Log::info("received transmissionId: " + std::to_string(transmissionId) + " - size " + std::to_string(data.size()));
}

void GameClientController::MyCompletelyReceivedHandler(std::int32_t transmissionId, const std::vector<std::uint8_t>& data) {
    if (!isClient()) {
        Log::warning("[Client] function 'System.Void GameClientController::MyCompletelyReceivedHandler(System.Int32,System.Byte[])' called on server");
        return;
    }
    Log::info("END OF TRANSFER: " + std::to_string(transmissionId));
    // The host already holds the map and started the level itself, so only a pure client stores
    // the bytes and enters the level.
    if (ApplicationState::mode != ApplicationMode::NETWORK_CLIENT) return;
    ApplicationState::receivedWorldMapData = data;
    // The identifier was stored by RpcSetSceneMetaData(), which is why the scene description has
    // to arrive before the transfer ends.
    const std::string level = ApplicationState::selectedLevelIdentifier.value_or("");
    // The menu starts the level when there is one; otherwise the scene is loaded directly, after
    // the identifier is written back so that it is set even if none had been received.
    if (MainMenu* menu = MainMenu::singleton.get()) menu->startGame(level);
    else {
        ApplicationState::selectedLevelIdentifier = level;
        SceneManager::loadScene(level);
    }
}

// ----------------------------------------------------------------------------------- readiness

void GameClientController::sendReadyFlag() {
    if (!isClient()) {
        Log::warning("[Client] function 'System.Void GameClientController::sendReadyFlag()' called on server");
        return;
    }
    // Copies of other players exist on this device too, and a flag sent through one of them would
    // speak for the wrong player.
    if (isLocalPlayer()) command("CmdPlayerReady");
}

void GameClientController::serverCmdPlayerReady() {
    const std::string me = getNetworkId();
    Log::info("SERVER >> Ready flag received for player " + me);
    if (!serverGameController) return;
    // Marks the sender and counts the ready players in one pass. With three players of whom one
    // was ready, the second flag gives 2 and nothing starts; the third gives 3, equal to the list
    // size, and the level starts. A repeated flag from one player still counts once.
    int count = 0;
    auto& list = serverGameController->connectedPlayersList;
    for (MyNetworkPlayer& p : list) {
        Log::info("SERVER >> Checking player with id >" + p.identiy + "< AGAINST >" + me + "<");
        if (p.identiy == me) {
            Log::info("SERVER >> player with id " + p.identiy + " IS READY!");
            p.isReady = true;
            // The list is refreshed after isReady is set, so the new state is there to be shown.
            if (UIHandler* ui = UIHandler::singleton.get()) ui->CmdUpdateClientList();
            ++count;
        } else if (p.isReady) {
            Log::info("SERVER >> " + p.identiy + "< IS READY!");
            ++count;
        } else {
            Log::info("SERVER >> " + p.identiy + "< IS NOT EQUAL TO >" + me + "<");
        }
    }
    Log::info("SERVER >> Players ready: " + std::to_string(count));
    if (count == static_cast<int>(list.size())) {
        Log::info("SERVER >> ALL PLAYERS READY => START GAME!");
        rpc("RpcStartLevel");
    }
}

// Serves both the first start and a restart. The level-over mark is cleared first, so a player
// leaving from now on counts as leaving a running match again.
void GameClientController::RpcStartLevel() {
    levelOverAnnounced = false;
    if (UIHandler* ui = UIHandler::singleton.get()) startRoutine(ui->runCountdownAnimation());
}

void GameClientController::callRestartOnServer() { command("CmdTellAllPlayersToRestart"); }
// A restart goes straight to the countdown and does not ask for ready flags again.
void GameClientController::serverCmdTellAllPlayersToRestart() { rpc("RpcStartLevel"); }

// ----------------------------------------------------------------------------------- targets

void GameClientController::serverCmdSendNextTargetIndex(bool firstRound, int index, int remainingTargetCount) {
    // Opens the new round for claims. While this stays true, serverCmdSendTargetFound() ignores
    // finds, so it has to be cleared before the target is announced.
    if (serverGameController) serverGameController->targetFound = false;
    if (firstRound) command("CmdResetAllScores");
    rpc("RpcSetNewTarget", {Value::boolean(firstRound), num(index), num(remainingTargetCount)});
}

void GameClientController::serverCmdResetAllScores() {
    // Runs on the host over its copies of the players; myScore is synchronised, so the zeros reach
    // the clients without a remote call.
    for (GameClientController* c : all()) c->myScore = 0;
}

void GameClientController::RpcSetNewTarget(bool firstRound, int index, int remainingTargetCount) {
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm) return;
    // The order matters: the first round rebuilds the targets before one is chosen, and idxChosen
    // is set before initTarget(), which is handed only the remaining count.
    if (firstRound) lm->reInitTargets();
    lm->hideTargetFound();
    lm->idxChosen = index;
    lm->initTarget(remainingTargetCount);
}

void GameClientController::serverCmdSendTargetFound() {
    if (!serverGameController) return;
    // The first find to reach the host wins. Later ones for the same target are dropped here, so
    // two players who find it almost together do not both score.
    if (serverGameController->targetFound) return;
    serverGameController->targetFound = true;
    const std::string me = getNetworkId();
    Log::info("SERVER >> Player with ID " + me + " found the object!");
    MyNetworkPlayer* record = nullptr;
    for (MyNetworkPlayer& p : serverGameController->connectedPlayersList)
        if (p.identiy == me) {
            record = &p;
            break;
        }
    // One "1" is added per find, so three finds read "111".
    if (record) record->foundObjects += "1";
    myScore = myScore + 1;
    if (record) rpc("RpcTargetFound", {str(record->playerName), str(record->identiy)});
}

void GameClientController::RpcTargetFound(const std::string& playerName, const std::string& playerId) {
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm) return;
    // The call runs on all devices; the finder sees the success display, while the others lose the
    // target and are told who found it.
    if (ApplicationState::localPlayerIdentity == playerId) {
        lm->showTargetFound();
    } else {
        lm->removeCurrentTarget();
        lm->showOtherPlayerFoundTarget(playerName);
    }
    // Only the host picks the next target, otherwise the devices could choose different ones. The
    // announcement follows after 2 seconds, and when no target is left the level ends at once.
    if (ApplicationState::mode == ApplicationMode::NETWORK_HOST) {
        if (lm->selectNewTarget()) invoke("next", 2.f);
        else command("CmdSendLevelOver");
    }
}

void GameClientController::next() {
    if (!isServer()) {
        Log::warning("[Server] function 'System.Void GameClientController::next()' called on client");
        return;
    }
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm) return;
    // The index and the remaining count are read when the delay has passed, not when it was set.
    // The false keeps the scores, which are reset only for a first round.
    command("CmdSendNextTargetIndex",
            {Value::boolean(false), num(lm->idxChosen), num(static_cast<double>(lm->remainingTargets.size()))});
}

void GameClientController::serverCmdSendLevelOver() { rpc("RpcLevelOver"); }

void GameClientController::RpcLevelOver() {
    // Set before the game-over display starts, so that a player who leaves during it does not end
    // the match for this device.
    levelOverAnnounced = true;
    if (LevelManager* lm = LevelManager::singleton.get()) startRoutine(lm->showGameOver());
}

void GameClientController::writeStats() {
    if (isLocalPlayer()) Log::info(">>>MY<<<< SCORE IS NOW: " + myName + " has " + std::to_string(myScore));
    else Log::info("SCORE IS NOW: " + myName + " has " + std::to_string(myScore));
}

// ----------------------------------------------------------------------------------- skipping

void GameClientController::askForSkip() {
    // Set before the command goes out, so that the answering RpcVotedForSkip() finds it on the
    // asker's device and does not ask the asker to accept. The field is not synchronised, so other
    // devices' copies do not see it.
    voteStartedByMe = true;
    command("CmdVoteForSkip");
}

void GameClientController::serverCmdVoteForSkip() {
    if (!serverGameController) return;
    const std::string me = getNetworkId();
    for (MyNetworkPlayer& p : serverGameController->connectedPlayersList)
        if (p.identiy == me) {
            // Asking counts as the asker's own acceptance, so only the other players still have to
            // agree.
            p.acceptSkipVote = true;
            rpc("RpcVotedForSkip");
            return;
        }
}

void GameClientController::RpcVotedForSkip() {
    if (!voteStartedByMe)
        if (UIHandler* ui = UIHandler::singleton.get()) ui->showAcceptSkipVotePanel();
}

void GameClientController::serverCmdAcceptSkipVote() {
    if (!serverGameController) return;
    const std::string me = getNetworkId();
    auto& list = serverGameController->connectedPlayersList;
    // The sender's flag is set and the other flags are checked in the same pass. With three
    // players, the asker has already accepted; the second acceptance still finds one flag false
    // and returns, and the third finds none and skips the target.
    bool allAccepted = true;
    for (MyNetworkPlayer& p : list) {
        if (p.identiy == me) p.acceptSkipVote = true;
        else allAccepted = allAccepted && p.acceptSkipVote;
    }
    if (!allAccepted) return;
    // The flags are cleared before the skip is announced, so that the next vote starts from
    // nothing.
    for (MyNetworkPlayer& p : list) p.acceptSkipVote = false;
    Log::info("SERVER >> ALL PLAYERS ACCEPTED VOTE FOR SKIP");
    rpc("RpcSkipTarget");
}

void GameClientController::RpcSkipTarget() {
    voteStartedByMe = false;
    if (UIHandler* ui = UIHandler::singleton.get()) ui->hideAcceptSkipVotePanel();
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm) return;
    lm->removeCurrentTarget();
    // Makes the same choice as after a find, but the next target follows after 0.2 seconds instead
    // of 2.
    if (isServer()) {
        if (lm->selectNewTarget()) invoke("next", 0.2f);
        else command("CmdSendLevelOver");
    }
}

// ----------------------------------------------------------------------------------- leaving

void GameClientController::leaveGame() { command("CmdPlayerLeftTheGame"); }
// One player leaving ends the game for everyone, as the call reaches all copies.
void GameClientController::serverCmdPlayerLeftTheGame() { rpc("RpcForceEndgame"); }

// Ends the game like a player leaving, but also marks the host's device as no longer connected.
void GameClientController::serverCmdForceEndgame() {
    ApplicationState::CONNECTED = false;
    rpc("RpcForceEndgame");
}

void GameClientController::RpcForceEndgame() {
    // The hook is optional and is told the reason before the interface takes the game down.
    if (MyNetworkManager::onMatchLost) MyNetworkManager::onMatchLost("a player left the match");
    if (UIHandler* ui = UIHandler::singleton.get()) ui->destroyGame();
}

// ----------------------------------------------------------------------------------- invoking commands

void GameClientController::CmdTellAllPlayersToRestart() { command("CmdTellAllPlayersToRestart"); }
// Only packs and sends the arguments; the work is done by serverCmdSendNextTargetIndex() on the
// host, whose parameter order this list must follow. The numbers pass through a double, which
// holds any 32-bit int exactly.
void GameClientController::CmdSendNextTargetIndex(bool firstRound, int index, int remainingTargetCount) {
    command("CmdSendNextTargetIndex", {Value::boolean(firstRound), num(index), num(remainingTargetCount)});
}
void GameClientController::CmdSendTargetFound() { command("CmdSendTargetFound"); }
void GameClientController::CmdVoteForSkip() { command("CmdVoteForSkip"); }
void GameClientController::CmdAcceptSkipVote() { command("CmdAcceptSkipVote"); }

// ----------------------------------------------------------------------------------- session

bool GameClientController::clientConnected() const {
    // Without an engine or a session the answer is simply false.
    Engine* e = Engine::current();
    auto* s = e ? e->find<NetworkSession>() : nullptr;
    return s && s->clientConnected();
}

std::vector<SessionPlayer*> GameClientController::players() {
    std::vector<SessionPlayer*> out;
    // The pointers are converted one by one, because a vector of controllers does not convert to a
    // vector of one of their base classes.
    for (GameClientController* c : all()) out.push_back(c);
    return out;
}

void GameClientController::stopSession() {
    if (Engine* e = Engine::current())
        if (auto* s = e->find<NetworkSession>()) s->stop();
}

std::optional<std::vector<ReadyListEntry>> GameClientController::connectedPlayers() {
    // No value means that this controller never became the keeper of the match record, which
    // differs from a record without players. Callers get copies of names and ready flags and
    // cannot change the record through them.
    if (!hasConnectedPlayers_) return std::nullopt;
    std::vector<ReadyListEntry> out;
    for (const MyNetworkPlayer& p : connectedPlayersList) out.push_back({p.playerName, p.isReady});
    return out;
}

TOV_COMPONENT(GameClientController, "the networked player object: commands, remote calls and the match state");
// The strings are the names used by command(), rpc(), targetRpc() and invoke(), so renaming one
// means changing its callers. Command names are bound to the serverCmd bodies; binding one to the
// public method of the same name would send the command again instead of carrying it out.
void GameClientController::describe(ComponentDescription<GameClientController>& d) {
    d.field("PlayerUnit", &GameClientController::PlayerUnit)
        .field("myScore", &GameClientController::myScore, "synchronised, dirty flag 1")
        .field("myName", &GameClientController::myName, "synchronised, dirty flag 2")
        .field("myAppVersion", &GameClientController::myAppVersion, "synchronised, dirty flag 4")
        .method("CmdAddPlayerOnServer", &GameClientController::serverCmdAddPlayerOnServer)
        .method("CmdAddPlayerOnServerNew", &GameClientController::serverCmdAddPlayerOnServerNew)
        .method("CmdSendSceneMetaData", &GameClientController::serverCmdSendSceneMetaData)
        .method("CmdSetWorldMapByteArray", &GameClientController::serverCmdSetWorldMapByteArray)
        .method("CmdPlayerReady", &GameClientController::serverCmdPlayerReady)
        .method("CmdPlayerLeftTheGame", &GameClientController::serverCmdPlayerLeftTheGame)
        .method("CmdForceEndgame", &GameClientController::serverCmdForceEndgame)
        .method("CmdTellAllPlayersToRestart", &GameClientController::serverCmdTellAllPlayersToRestart)
        .method("CmdSendNextTargetIndex", &GameClientController::serverCmdSendNextTargetIndex)
        .method("CmdResetAllScores", &GameClientController::serverCmdResetAllScores)
        .method("CmdSendTargetFound", &GameClientController::serverCmdSendTargetFound)
        .method("CmdSendLevelOver", &GameClientController::serverCmdSendLevelOver)
        .method("CmdVoteForSkip", &GameClientController::serverCmdVoteForSkip)
        .method("CmdAcceptSkipVote", &GameClientController::serverCmdAcceptSkipVote)
        .method("RpcClientAdded", &GameClientController::RpcClientAdded)
        .method("RpcGameHasStarted", &GameClientController::RpcGameHasStarted)
        .method("RpcSetSceneMetaData", &GameClientController::RpcSetSceneMetaData)
        .method("RpcForceEndgame", &GameClientController::RpcForceEndgame)
        .method("RpcStartLevel", &GameClientController::RpcStartLevel)
        .method("RpcSetNewTarget", &GameClientController::RpcSetNewTarget)
        .method("RpcTargetFound", &GameClientController::RpcTargetFound)
        .method("RpcLevelOver", &GameClientController::RpcLevelOver)
        .method("RpcVotedForSkip", &GameClientController::RpcVotedForSkip)
        .method("RpcSkipTarget", &GameClientController::RpcSkipTarget)
        .method("TargetSetIdentity", &GameClientController::TargetSetIdentity)
        .method("TargetGameAlreadyStarted", &GameClientController::TargetGameAlreadyStarted)
        .method("sendReadyFlag", &GameClientController::sendReadyFlag)
        .method("leaveGame", &GameClientController::leaveGame)
        .method("callRestartOnServer", &GameClientController::callRestartOnServer)
        .method("askForSkip", &GameClientController::askForSkip)
        .method("tellPlayersGameHasStarted", &GameClientController::tellPlayersGameHasStarted)
        .method("next", &GameClientController::next)
        .method("writeStats", &GameClientController::writeStats)
        .method("getNetworkId", &GameClientController::getNetworkId);
}

} // namespace tov
