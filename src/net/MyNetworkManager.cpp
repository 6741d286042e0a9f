/*
 * Opens a network session as host or client and turns its connection events into an error panel
 * and a call to onMatchLost. start() installs the four session callbacks and then opens the
 * session. On a host with a level to start, update() polls until enough players are registered and
 * requests that level once. onDestroy() takes the callbacks out again, since the session is
 * reached through the engine and is not a member of this component.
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

namespace tov {

namespace {
// Once CONNECTED is set, either side gets the in-game panel; before that only a client gets the
// menu's connection-error panel, so a host losing a connection then shows nothing. A missing
// handler, menu or panel is skipped silently.
void showLostConnection(bool clientSide) {
    if (ApplicationState::CONNECTED) {
        if (UIHandler* ui = UIHandler::singleton.get()) {
            Log::warning("NETWORK ERROR: the connection was lost, showing the network-error panel");
            ui->showNetworkError();
        }
    } else if (clientSide) {
        if (MainMenu* menu = MainMenu::singleton.get())
            if (menu->clientConnectErrorPanel) {
                Log::warning("CONNECTION ERROR: showing the connection-error panel");
                menu->clientConnectErrorPanel->setActive(true);
            }
    }
}
void matchLost(const std::string& reason) {
    if (MyNetworkManager::onMatchLost) MyNetworkManager::onMatchLost(reason);
}
} // namespace

void MyNetworkManager::start() {
    auto& session = Engine::instance().get<NetworkSession>();
    session.onServerConnect = [](int) {};
    session.onServerDisconnect = [](int connection) {
        showLostConnection(false);
        matchLost("the connection of CXN_" + std::to_string(connection) + " was lost");
    };
    session.onClientConnect = [] { Log::info("CONNECTED TO SERVER!"); };
    session.onClientDisconnect = [] {
        showLostConnection(true);
        matchLost("the connection to the host was lost");
    };
    // The callbacks are in place before this call, so an event raised while the session opens is
    // not missed.
    bool ok = hostMatch ? session.startHost(address, static_cast<std::uint16_t>(port))
                        : session.startClient(address, static_cast<std::uint16_t>(port));
    if (!ok) matchLost(hostMatch ? "the match could not be hosted" : "the host could not be reached");
}

void MyNetworkManager::update() {
    if (!hostMatch || levelRequested_ || levelToStart.empty()) return;
    GameClientController* server = GameClientController::serverGameController.get();
    if (!server || static_cast<int>(server->connectedPlayersList.size()) < playersToStart) return;
    // Set before the level is requested: update() keeps running and the player count can stay high
    // enough, so without this flag later frames would request the level again.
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
    if (Engine* e = Engine::current())
        if (auto* s = e->find<NetworkSession>()) {
            s->onServerConnect = nullptr;
            s->onServerDisconnect = nullptr;
            s->onClientConnect = nullptr;
            s->onClientDisconnect = nullptr;
        }
}

TOV_COMPONENT(MyNetworkManager, "starts the match's session and handles its connection events");
void MyNetworkManager::describe(ComponentDescription<MyNetworkManager>& d) {
    d.field("hostMatch", &MyNetworkManager::hostMatch)
        .field("address", &MyNetworkManager::address)
        .field("port", &MyNetworkManager::port)
        .field("levelToStart", &MyNetworkManager::levelToStart)
        .field("playersToStart", &MyNetworkManager::playersToStart);
}

} // namespace tov
