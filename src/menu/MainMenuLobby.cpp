// The multiplayer lobby of the menu: hosting (player list, target amount), joining (games list,
// join by address, waiting panels), the connection errors, and the life cycle of the network
// objects (MyNetworkManager and MyNetworkDiscovery on the "NetworkManager" template).

#include "menu/MainMenu.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/net/Discovery.h"
#include "platform/net/NetworkSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "state/ApplicationState.h"
#include "state/LocalizedText.h"

#include <algorithm>
#include <cstdlib>

namespace tov {

namespace {
// These sizes are the undisturbed cell: layOutCells never makes a cell higher than kCellHeight,
// and scales the font from kCellFontSize by the same ratio as the height.
constexpr float kCellHeight = 96.f;
constexpr float kCellGap = 14.f;
constexpr float kCellFontSize = 40.f;  // the cell template's

// An empty reference is skipped, so the screen methods below can list their panels without
// checking that each one is bound.
void show(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}

void clearChildren(const Ref<GameObject>& content) {
    if (!content) return;
    for (Transform* c : content->transform().children()) destroy(&c->gameObject());
}

/// Lays the live cells of `content` out from the top: one column while they fit, then side by
/// side in up to four columns, the cells (and their text) getting lower when even that is full.
void layOutCells(const Ref<GameObject>& content) {
    // With a height of 536, 5 cells fit in a column, since (536 + 14) / 110 = 5. Seven cells then
    // take 2 columns of 4 rows at the full 96. Thirty would need 6 columns, are held to 4, and get
    // 8 rows of (536 - 7 * 14) / 8 = 54.75 each, with the font at about 22.8.
    if (!content) return;
    std::vector<GameObject*> cells;
    // Children already marked for destruction are left out, so a list that was just cleared and is
    // being refilled starts again at the top instead of below the old cells.
    for (Transform* c : content->transform().children())
        if (!c->gameObject().destroyRequested()) cells.push_back(&c->gameObject());
    // This return also protects the divisions below: with no cells, rows would be 0.
    if (cells.empty()) return;
    auto* box = content->getComponent<RectTransform>();
    const float height = box ? box->sizeDelta.y : kCellHeight;
    const int n = static_cast<int>(cells.size());
    const int fit = std::max(1, static_cast<int>((height + kCellGap) / (kCellHeight + kCellGap)));
    // Adding fit - 1 before dividing rounds up, so one cell too many for a column opens the next;
    // the row count below rounds up in the same way.
    const int columns = std::min(4, (n + fit - 1) / fit);
    const int rows = (n + columns - 1) / columns;
    const float cellHeight = std::min(kCellHeight, (height - kCellGap * static_cast<float>(rows - 1)) / static_cast<float>(rows));
    for (int i = 0; i < n; ++i) {
        auto* rt = cells[static_cast<size_t>(i)]->getComponent<RectTransform>();
        if (!rt) continue;
        // Cells fill a column from top to bottom before the next one starts. With 4 rows, cell 5
        // lands in column 1, row 1.
        const int col = i / rows, row = i % rows;
        // The anchors give each column an equal share of the content's width, so with several
        // columns the negative width in sizeDelta is what leaves the gap between neighbours.
        rt->anchorMin = Vec2(static_cast<float>(col) / static_cast<float>(columns), 1.f);
        rt->anchorMax = Vec2(static_cast<float>(col + 1) / static_cast<float>(columns), 1.f);
        rt->pivot = Vec2(0.5f, 1.f);
        rt->sizeDelta = Vec2(columns > 1 ? -kCellGap : 0.f, cellHeight);
        rt->anchoredPosition = Vec2(0.f, -static_cast<float>(row) * (cellHeight + kCellGap));
        if (auto* label = cells[static_cast<size_t>(i)]->getComponentInChildren<TextLabel>(true)) {
            label->fontSize = kCellFontSize * cellHeight / kCellHeight;
            if (auto* text = label->gameObject().getComponent<RectTransform>())
                text->sizeDelta = Vec2(-48.f, -std::min(48.f, cellHeight * 0.3f));  // inside the cell's rim
        }
    }
}

/// A new list cell under `content` with `name` on its label, after the cells already there.
GameObject* addCell(const Template& cellTemplate, const Ref<GameObject>& content, const std::string& name) {
    // Returns null when there is no content or the template can't be instantiated; callers must
    // check before using the cell. The whole list is laid out again after each addition, because
    // one more cell can change the columns and the height of all the others.
    if (!content) return nullptr;
    GameObject* cell = instantiate(cellTemplate, &content->transform());
    if (!cell) return nullptr;
    cell->transform().setLocalScale(Vec3(1.f));
    if (auto* label = cell->getComponentInChildren<TextLabel>(true)) label->text = name;
    layOutCells(content);
    return cell;
}

bool isDottedIpv4(const std::string& s) {
    int parts = 0;
    size_t i = 0;
    // The comparison is <= so that the empty part after a final dot is still looked at: "1.2.3."
    // reaches i = 6, the size, finds an empty part and is refused. An empty string fails the same
    // way on the first pass.
    while (i <= s.size()) {
        size_t dot = s.find('.', i);
        std::string part = s.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(part.c_str()) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return parts == 4;
}

/// "IP" or "IP:PORT" split into its parts; false when it is neither.
bool splitAddress(const std::string& text, std::string& ip, int& port) {
    // Both outputs are written before anything is checked, so the caller must not use them after a
    // false result. Without a colon the port stays at ApplicationState::gamePort.
    ip = text;
    port = ApplicationState::gamePort;
    if (size_t colon = text.rfind(':'); colon != std::string::npos) {
        const std::string p = text.substr(colon + 1);
        // Five digits at most keep atoi within an int; a value such as 99999 gets through here and
        // is refused by the range check after it.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
        port = std::atoi(p.c_str());
        if (port < 1 || port > 65535) return false;
        ip = text.substr(0, colon);
    }
    return isDottedIpv4(ip);
}

/// Where a hosted game listens: the --bind address, else the address of the interface the game
/// is announced on (loopback for "lo", every interface for "all").
std::string hostListenAddress() {
    // An interface without an address gives an empty string, which startNetworkDiscoveryServer
    // treats as a failure to host. When an interface has several addresses, the first is taken.
    if (!ApplicationState::hostBindAddress.empty()) return ApplicationState::hostBindAddress;
    const std::string lan = ApplicationState::lanInterface();
    if (lan == "lo") return "127.0.0.1";
    if (lan == "all") return "0.0.0.0";
    auto addresses = net::interfaceAddresses(lan);
    return addresses.empty() ? std::string() : addresses.front().address;
}

/// The addresses a joiner can type to reach this host.
std::string addressesToType(const std::string& listening, int port) {
    std::vector<std::string> list;
    if (listening == "0.0.0.0") {
        for (const net::InterfaceAddress& a : net::interfaceAddresses("all"))
            if (!a.loopback) list.push_back(a.address);
        if (list.empty()) list.push_back("127.0.0.1");
    } else {
        list.push_back(listening);
    }
    std::string text;
    for (const std::string& a : list) {
        if (!text.empty()) text += ", ";
        text += a;
        if (port != 7777) text += ":" + std::to_string(port);
    }
    return text;
}
} // namespace

// ----------------------------------------------------------------------------------- screens

void MainMenu::OnHostGameTapped() {
    Log::info("Host Multi Player Game!");
    playClick();
    // The panel comes up before the network starts, because showClientListPanel hides the error
    // panel: in the reverse order a hosting failure would be covered up at once.
    showClientListPanel();
    ApplicationState::mode = ApplicationMode::NETWORK_HOST;
    startNetworkDiscoveryServer();
}

void MainMenu::OnJoinGameTapped() {
    Log::info("Join Multi Player Game!");
    playClick();
    showGameListPanel();
    ApplicationState::mode = ApplicationMode::NETWORK_CLIENT;
    startNetworkDiscoveryClient();
}

void MainMenu::showClientListPanel() {
    show(hostStartBlockerPanel, false);
    show(clientsListPanel, true);
    show(gamesListPanel, false);
    show(gameTypePanel, false);
    show(waitForHostToStartGamePanel, false);
    show(clientConnectErrorPanel, false);
    show(waitForHostToSetupARPanel, false);
    // The buttons are recoloured from targetAmountValue each time the panel opens, so they match
    // an amount chosen earlier.
    updateTargetAmountButtons();
}

void MainMenu::showGameListPanel() {
    clearGamesList();
    show(clientsListPanel, false);
    show(gamesListPanel, true);
    show(gameTypePanel, false);
    show(waitForHostToStartGamePanel, false);
    show(waitForHostToSetupARPanel, false);
    show(clientConnectErrorPanel, false);
}

void MainMenu::showWaitForHostToStartGame() {
    show(clientsListPanel, false);
    show(gamesListPanel, false);
    show(gameTypePanel, false);
    show(waitForHostToStartGamePanel, true);
    show(clientConnectErrorPanel, false);
    show(waitForHostToSetupARPanel, false);
}

// Unlike the other waiting screen, this one leaves the error panel in whatever state it is.
void MainMenu::showWaitForHostToSetupAR() {
    show(clientsListPanel, false);
    show(gamesListPanel, false);
    show(gameTypePanel, false);
    show(waitForHostToStartGamePanel, false);
    show(waitForHostToSetupARPanel, true);
}

void MainMenu::backToGamesType() {
    playClick();
    show(clientsListPanel, false);
    show(gamesListPanel, false);
    show(gameTypePanel, true);
    show(hostStartBlockerPanel, false);
    show(waitForHostToStartGamePanel, false);
    show(waitForHostToSetupARPanel, false);
    // Discovery is silenced before anything is destroyed: dropping the delegate keeps a late
    // answer from adding a cell to a list that is no longer on screen.
    try {
        if (networkDiscovery && networkDiscovery->gameObject().activeInHierarchy() && networkDiscovery->enabled()) {
            networkDiscovery->StopBroadcast();
            networkDiscovery->stopAllRoutines();
            networkDiscovery->_delegate = nullptr;
        }
    } catch (...) {
        // a discovery that cannot stop is destroyed below all the same
    }
    try {
        if (networkManager && networkManager->gameObject().activeInHierarchy()) networkManager->StopHost();
    } catch (...) {
    }
    // Runs whatever happened above, so the next host or join attempt begins with newly made
    // network objects.
    destroyNetworkManager();
}

void MainMenu::showConnectionError(const std::string& messageKey) {
    if (!clientConnectErrorPanel) return;
    if (clientConnectErrorPanel->activeSelf()) return;  // the first reason stays on screen
    // The search has to include inactive objects, since the panel is still hidden at this point.
    // Only children named "Text" take the message, so other localized labels on the panel keep
    // theirs.
    for (auto* localized : clientConnectErrorPanel->getComponentsInChildren<LocalizedText>(true))
        if (localized->gameObject().name == "Text") {
            localized->stringKey = messageKey;
            if (auto* label = localized->gameObject().getComponent<TextLabel>())
                label->text = ApplicationState::getLocalizedString(messageKey);
        }
    Log::info("Connection error shown: " + messageKey);
    clientConnectErrorPanel->setActive(true);
}

void MainMenu::closeConnectionError() {
    // Dismissing an error abandons the attempt: backToGamesType takes the network objects down, so
    // neither a half-started host nor a client is left behind.
    show(clientConnectErrorPanel, false);
    backToGamesType();
}

// ----------------------------------------------------------------------------------- lists

void MainMenu::addGame(const std::string& name, const std::string& ip) {
    GameObject* cell = addCell(gameCellTemplate, gameListContent, name);
    if (!cell) return;
    if (auto* button = cell->getComponent<Button>()) {
        Ref<MainMenu> self(this);
        // The listener holds its own copies of the name and address, because the parameters are
        // gone by the time of the tap. The menu is held through a Ref and looked up again then, so
        // a tap after its destruction does nothing.
        button->onClick.addListener([self, name, ip] {
            if (MainMenu* menu = self.get()) menu->joinGame(name, ip);
        });
    }
}

void MainMenu::clearGamesList() { clearChildren(gameListContent); }

// Players use the same cell template as games, with the button made non-interactable because there
// is nothing to join.
void MainMenu::addClient(const std::string& name) {
    if (GameObject* cell = addCell(gameCellTemplate, clientsListContent, name))
        if (auto* button = cell->getComponent<Button>()) button->interactable = false;
}

void MainMenu::clearClientsList() { clearChildren(clientsListContent); }

void MainMenu::joinGame(const std::string&, const std::string& fromAddress) {
    std::string ip;
    int port = 0;
    // The address is checked before any network object is made or changed, so a typing mistake
    // costs no more than the error panel.
    if (!splitAddress(fromAddress, ip, port)) {
        Log::warning("Can't join '" + fromAddress + "': not an address like 192.168.1.20 or 192.168.1.20:7777");
        showConnectionError("lobby_address_invalid");
        return;
    }
    createNetworkManagerIfNeeded();
    // Searching ends once a game is picked; both discovery start methods enable the component
    // again.
    if (networkDiscovery) networkDiscovery->setEnabled(false);
    if (networkManager) {
        networkManager->networkAddress = ip;
        networkManager->networkPort = port;
        Log::info("Joining the game at " + ip + ":" + std::to_string(port));
        if (!networkManager->StartClient()) {
            showConnectionError("error_host_low_version");
            return;
        }
    }
    showWaitForHostToStartGame();
}

void MainMenu::joinTypedAddress() {
    playClick();
    std::string typed = joinAddressInputField ? joinAddressInputField->text : std::string();
    size_t b = typed.find_first_not_of(" \t");
    size_t e = typed.find_last_not_of(" \t");
    typed = b == std::string::npos ? std::string() : typed.substr(b, e - b + 1);
    joinGame("", typed);
}

// ----------------------------------------------------------------------------------- target amount

void MainMenu::tagetAmountSetNewValue(int newValue) {
    // The amount is held twice: the member drives the button colours, the copy in ApplicationState
    // is readable outside the menu. Change both together, through this method.
    targetAmountValue = newValue;
    ApplicationState::multiplayerTargetsToSearch = newValue;
    updateTargetAmountButtons();
}

void MainMenu::updateTargetAmountButtons() {
    const std::pair<int, Ref<GameObject>*> buttons[] = {
        {5, &tagetAmount5Button}, {10, &tagetAmount10Button}, {15, &tagetAmount15Button}, {20, &tagetAmount20Button}};
    // All buttons turn red first and then the match turns green, so no earlier choice stays lit. A
    // value other than 5, 10, 15 or 20 leaves all of them red.
    for (auto& [value, button] : buttons)
        if (*button)
            if (auto* picture = (*button)->getComponent<ui::Image>()) picture->setSprite("button_red");
    for (auto& [value, button] : buttons)
        if (value == targetAmountValue && *button)
            if (auto* picture = (*button)->getComponent<ui::Image>()) picture->setSprite("button_green");
}

// ----------------------------------------------------------------------------------- network objects

void MainMenu::createNetworkManagerIfNeeded() {
    // Can be called before every use: while the object exists, nothing is made. Callers still
    // check networkManager and networkDiscovery, which stay empty if instantiation fails.
    if (networkManagerObject) return;
    Log::info("Creating new network manager");
    GameObject* go = instantiate(NetworkManagerPrefab);
    if (!go) {
        Log::error("The network manager template '" + NetworkManagerPrefab.name + "' could not be made");
        return;
    }
    // The network objects must outlive the menu scene, or loading the level would end the
    // connection.
    dontDestroyOnLoad(go);
    networkManagerObject = go;
    networkManager = go->getComponent<MyNetworkManager>();
    networkDiscovery = go->getComponent<MyNetworkDiscovery>();
}

void MainMenu::startNetworkDiscoveryServer() {
    createNetworkManagerIfNeeded();
    // The list is emptied before StartHost, so that players who appear once the host is up are not
    // wiped from it.
    clearClientsList();
    if (!networkManager) return;
    networkManager->networkAddress = hostListenAddress();
    networkManager->networkPort = ApplicationState::gamePort;
    // The empty address is tested first, so StartHost is not tried without an address to listen
    // on.
    if (networkManager->networkAddress.empty() || !networkManager->StartHost()) {
        Log::error("The game could not be hosted on interface '" + ApplicationState::lanInterface() + "' port " +
                   std::to_string(networkManager->networkPort));
        showConnectionError("lobby_host_failed");
        return;
    }
    if (hostAddressText)
        hostAddressText->text =
            replacePlaceholder(ApplicationState::getLocalizedString("lobby_your_address"),
                               addressesToType(networkManager->networkAddress, networkManager->networkPort));
    Log::info("Start network discovery server!");
    if (!networkDiscovery) return;
    // joinGame may have disabled this component earlier. The version, key, name and port are
    // filled in before Initialize and StartAsServer, so that the announcement starts with the
    // right values.
    networkDiscovery->setEnabled(true);
    networkDiscovery->broadcastVersion = ApplicationState::VERSION_CODE;
    networkDiscovery->broadcastKey = ApplicationState::BROADCAST_KEY;
    networkDiscovery->broadcastData = ApplicationState::playerName + "'s Game";
    networkDiscovery->gamePort = networkManager->networkPort;
    // If Initialize fails, the game stays hosted but is not announced; others can still join by
    // typing the address shown above.
    if (networkDiscovery->Initialize()) networkDiscovery->StartAsServer();
}

void MainMenu::startNetworkDiscoveryClient() {
    createNetworkManagerIfNeeded();
    Log::info("Start network discovery client!");
    if (!networkDiscovery) return;
    networkDiscovery->setEnabled(true);
    networkDiscovery->broadcastVersion = ApplicationState::VERSION_CODE;
    networkDiscovery->broadcastKey = ApplicationState::BROADCAST_KEY;
    networkDiscovery->Initialize();
    // The list is cleared and the delegate set before scanning starts, so the first game found is
    // neither lost nor wiped. The delegate receives the address first and the name second, the
    // reverse of addGame.
    clearGamesList();
    Ref<MainMenu> self(this);
    networkDiscovery->_delegate = [self](const std::string& fromAdress, const std::string& name) {
        if (MainMenu* menu = self.get()) menu->addGame(name, fromAdress);
    };
    networkDiscovery->StartScanning();
}

void MainMenu::destroyNetworkManager() {
    // Everything is stopped before it is destroyed. Both StopHost and StopClient are called
    // because this method doesn't look at which role was active.
    if (networkDiscovery) networkDiscovery->StopBroadcast();
    if (networkManager) {
        networkManager->StopHost();
        networkManager->StopClient();
    }
    if (networkManager) destroy(networkManager.get());
    if (networkDiscovery) destroy(networkDiscovery.get());
    if (networkManagerObject) destroy(networkManagerObject.get());
    // With the references emptied, createNetworkManagerIfNeeded will build a new set instead of
    // returning early.
    networkManager.reset();
    networkDiscovery.reset();
    networkManagerObject.reset();
    // The transport is restarted last, once host, client and discovery have all been stopped.
    NetworkSession::restartTransport();
}

} // namespace tov
