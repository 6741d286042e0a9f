/*
 * Ties the engine's network session to the game's lobby and level. The handlers put on the session
 * turn a lost connection into an error panel, a shortened lobby list or a report through the
 * static onMatchLost, depending on whether a level runs. The session is looked up anew for each
 * call instead of being kept, and StartHost and StartClient renew the handlers before they start
 * it. The start and update callbacks act just for a command-line match: start opens the session,
 * then update waits for enough registered players and loads the level once.
 */
#include "net/MyNetworkManager.h"

#include "hunt/UIHandler.h"
#include "menu/MainMenu.h"
#include "net/GameClientController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/net/NetworkSession.h"
#include "state/ApplicationState.h"

#include <algorithm>

namespace tov {

namespace {
void matchLost(const std::string& reason) {
    if (MyNetworkManager::onMatchLost) MyNetworkManager::onMatchLost(reason);
}
// Null when no engine is current or it has no session, so callers test the result before using it.
NetworkSession* session() {
    Engine* e = Engine::current();
    return e ? e->find<NetworkSession>() : nullptr;
}
// A live UIHandler stands for a running level. The disconnect handlers use this to choose between
// the in-level panel and the lobby's handling.
bool levelRuns() { return UIHandler::singleton.get() != nullptr; }
} // namespace

void MyNetworkManager::awake() {
    current = this;
    installHandlers();
}

// Runs in awake and again before each start. Assigning replaces the earlier handlers, so repeating
// it doesn't stack them, and a session that did not exist yet during awake still gets them.
void MyNetworkManager::installHandlers() {
    NetworkSession* s = session();
    if (!s) return;
    // a client has connected to the host: nothing to do
    s->onServerConnect = [](int) {};
    s->onServerDisconnect = [this](int connection) { onServerDisconnect(connection); };
    // the layer then declares the client ready and asks for its player object
    s->onClientConnect = [] { Log::info("CONNECTED TO SERVER!"); };
    s->onClientDisconnect = [this] { onClientDisconnect(); };
}

void MyNetworkManager::onServerDisconnect(int connection) {
    // erase returns how many entries it removed, so this both tests for a refused connection and
    // forgets it. A later connection that gets the same number is then treated normally.
    if (refused_.erase(connection)) return;  // sent away on purpose
    if (ApplicationState::CONNECTED && levelRuns()) {
        Log::warning("NETWORK ERROR: the connection was lost, showing the network-error panel");
        UIHandler::singleton->showNetworkError();
    }
    if (!levelRuns()) {
        // In the lobby a joiner who leaves is struck off: the level would otherwise wait for it.
        const std::string identity = "CXN_" + std::to_string(connection);
        // Players are matched by identity text: connection 3 is looked for as "CXN_3", so this
        // format must stay equal to the one used at registration.
        if (GameClientController* server = GameClientController::serverGameController.get()) {
            auto& list = server->connectedPlayersList;
            auto gone = std::remove_if(list.begin(), list.end(), [&](const MyNetworkPlayer& p) { return p.identiy == identity; });
            // When the connection had not registered a player, remove_if returns the end, and both
            // the list and the menu stay untouched.
            if (gone != list.end()) {
                list.erase(gone, list.end());
                Log::info("SERVER >> " + identity + " left the lobby: struck off the players");
                if (MainMenu* menu = MainMenu::singleton.get()) {
                    // The menu's list is rebuilt from the remaining players. Without clearing it
                    // first, their names would appear twice.
                    menu->clearClientsList();
                    for (const MyNetworkPlayer& p : list) menu->addClient(p.playerName);
                }
            }
        }
        if (!startFromCommandLine) return;  // the lobby goes on
    }
    // Reached when a level runs, or from the lobby stage of a command-line match; an ordinary
    // lobby has returned above.
    matchLost("the connection of CXN_" + std::to_string(connection) + " was lost");
}

void MyNetworkManager::onClientDisconnect() {
    if (ApplicationState::CONNECTED && levelRuns()) {
        Log::warning("NETWORK ERROR: the connection was lost, showing the network-error panel");
        UIHandler::singleton->showNetworkError();
    } else if (MainMenu* menu = MainMenu::singleton.get()) {
        // Before the first identity: the connection failed. After it, in the lobby (no level
        // runs, so there is no network-error panel): the host has gone.
        Log::warning("CONNECTION ERROR: showing the connection-error panel");
        menu->showConnectionError(ApplicationState::CONNECTED ? "lobby_connection_lost" : "error_host_low_version");
    }
    matchLost("the connection to the host was lost");
    // then the layer's own handling: the client stops
}

bool MyNetworkManager::StartHost() {
    NetworkSession* s = session();
    if (!s) return false;
    installHandlers();
    SessionConfig config;
    // Raised to at least 1 before the cast: a setting of -5 gives 1, whereas casting -5 directly
    // to an unsigned size would give a huge limit.
    config.maxConnections = static_cast<std::size_t>(std::max(1, maxConnections));
    bool ok = s->startHost(networkAddress, static_cast<std::uint16_t>(networkPort), config);
    if (!ok) matchLost("the match could not be hosted");
    return ok;
}

bool MyNetworkManager::StartClient() {
    NetworkSession* s = session();
    if (!s) return false;
    installHandlers();
    // True means that the client has started, not that the host has answered. The outcome arrives
    // later through onClientConnect or onClientDisconnect.
    bool ok = s->startClient(networkAddress, static_cast<std::uint16_t>(networkPort));
    if (!ok) matchLost("the host could not be reached");
    return ok;
}

void MyNetworkManager::StopHost() {
    if (NetworkSession* s = session(); s && s->isServer()) s->stop();
}

// Leaves a hosting session alone, even though the host has a client of its own; StopHost ends that
// one.
void MyNetworkManager::StopClient() {
    if (NetworkSession* s = session(); s && s->active() && !s->isServer()) s->stop();
}

bool MyNetworkManager::isNetworkActive() const {
    NetworkSession* s = session();
    return s && s->active();
}

void MyNetworkManager::refuseConnection(int connection) {
    NetworkSession* s = session();
    if (!s || !s->isServer()) return;
    // Noted before disconnecting, because the disconnect event may arrive during that call.
    // Without the note, onServerDisconnect would treat the refusal as a lost connection.
    refused_.insert(connection);
    s->disconnect(connection);
}

void MyNetworkManager::start() {
    if (!startFromCommandLine) return;
    if (hostMatch) StartHost();
    else StartClient();
}

void MyNetworkManager::update() {
    if (!startFromCommandLine || !hostMatch || levelRequested_ || levelToStart.empty()) return;
    GameClientController* server = GameClientController::serverGameController.get();
    // With playersToStart at 2, a list of 0 or 1 players keeps waiting and the second registration
    // lets the level load.
    if (!server || static_cast<int>(server->connectedPlayersList.size()) < playersToStart) return;
    // Set before loading, so later frames return at the first test and the level isn't requested
    // again.
    levelRequested_ = true;
    Log::info("SERVER >> " + std::to_string(server->connectedPlayersList.size()) + " players registered: starting " +
              levelToStart);
    if (MainMenu* menu = MainMenu::singleton.get()) menu->startGame(levelToStart);
    else {
        ApplicationState::selectedLevelIdentifier = levelToStart;
        SceneManager::loadScene(levelToStart);
    }
}

void MyNetworkManager::onDestroy() {
    Log::info("NetworkManager DESTROYED!");
    // Two of the handlers capture this component. They are cleared because the session can outlive
    // it and would otherwise call into a destroyed object.
    if (NetworkSession* s = session()) {
        s->onServerConnect = nullptr;
        s->onServerDisconnect = nullptr;
        s->onClientConnect = nullptr;
        s->onClientDisconnect = nullptr;
    }
}

TOV_COMPONENT(MyNetworkManager, "starts the match's session and handles its connection events");
void MyNetworkManager::describe(ComponentDescription<MyNetworkManager>& d) {
    d.field("currentPlayers", &MyNetworkManager::currentPlayers)
        .field("networkAddress", &MyNetworkManager::networkAddress, "host: where it listens; client: the host")
        .field("networkPort", &MyNetworkManager::networkPort)
        .field("maxConnections", &MyNetworkManager::maxConnections)
        .field("startFromCommandLine", &MyNetworkManager::startFromCommandLine)
        .field("hostMatch", &MyNetworkManager::hostMatch)
        .field("levelToStart", &MyNetworkManager::levelToStart)
        .field("playersToStart", &MyNetworkManager::playersToStart);
}

} // namespace tov
