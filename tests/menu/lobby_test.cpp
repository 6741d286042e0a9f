// The multiplayer lobby of the menu on the headless engine: the games list fed by real loopback
// broadcasts, the target-amount buttons, the 1024-character limit of the announcement, and the
// life cycle of the network objects (hosting, going back, hosting again).

#include "FreePort.h"
#include "app/Systems.h"
#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/net/Discovery.h"
#include "platform/net/NetworkSession.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"
#include "state/LocalizedText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace tov {
namespace {

using test::freeUdpPort;

// Each test builds a menu on a headless engine with openMenu(), calls the MainMenu handlers
// directly and reads panels, cells and sprites back. Other devices are played by the
// DiscoveryService objects in hosts_, which send real datagrams over loopback and are polled by
// steps() together with the engine.
class Lobby : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        // Stored as already answered, so that the consent dialog does not open over the lobby.
        Prefs::setInt(ApplicationState::PLAYER_PREFS_PRIVACY_CONSENT, 1);
        Screen::setSize(1280, 720);
        Input::reset();
        Device::setLanguageOverride(SystemLanguage::English);
        Device::setPlatform(PlatformKind::Desktop);
        // The announcers below use "lo", so the game has to listen there too. A failed ASSERT in
        // SetUp keeps the test body from running.
        ASSERT_EQ(ApplicationState::lanInterface(), "lo");
        // Own ports for each test keep it apart from another test or a running game on the default
        // ones; TearDown puts 47777 and 7777 back.
        ApplicationState::discoveryPort = freeUdpPort();
        ApplicationState::gamePort = freeUdpPort();
        ApplicationState::multiplayerTargetsToSearch = 5;
        ApplicationState::CONNECTED = false;
    }
    void TearDown() override {
        // The engine goes first, while the ports and state it ran with still stand. The announcers
        // in hosts_ go later, with the fixture object.
        engine.reset();
        ApplicationState::discoveryPort = 47777;
        ApplicationState::gamePort = 7777;
        ApplicationState::multiplayerTargetsToSearch = 5;
        ApplicationState::CONNECTED = false;
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        Device::setLanguageOverride(std::nullopt);
        Log::setStderrEnabled(true);
    }
    void openMenu() {
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
        engine->step(1.f / 60.f);
        ASSERT_TRUE(MainMenu::singleton);
    }
    // Needs an earlier openMenu(). The singleton is looked up at each call because loading the
    // scene again brings a new menu, so a kept reference would go stale.
    MainMenu& menu() { return *MainMenu::singleton; }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            // The announcers are polled before the engine, so that a broadcast due in this round
            // is out before the menu looks for it.
            for (auto& h : hosts_) h->poll();
            engine->step(1.f / 60.f);
        }
    }
    /// Steps (with a little real time for the datagrams) until `done` or 3 s have passed.
    template <class F> bool stepUntil(F done) {
        // The limit is real time, while each round moves the engine by a fixed 1/60 s however long
        // it took. A steady clock is not shifted when the system time is set.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            steps(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    /// A host on this machine announcing `text` from `source` (127.0.0.x), as another device would.
    net::DiscoveryService* announcer(const std::string& source, const std::string& text,
                                                     std::uint16_t gamePort, std::int32_t key = ApplicationState::BROADCAST_KEY,
                                                     std::int32_t version = ApplicationState::VERSION_CODE) {
        net::DiscoveryConfig c;
        c.port = static_cast<std::uint16_t>(ApplicationState::discoveryPort);
        // At 20 ms a host can announce itself up to about 150 times within the 3 s of stepUntil(),
        // so a single lost datagram does not matter.
        c.interval = std::chrono::milliseconds(20);
        c.key = key;
        c.version = version;
        c.data = text;
        c.gamePort = gamePort;
        c.interfaceName = "lo";
        c.sourceAddress = source;
        auto s = std::make_unique<net::DiscoveryService>(c);
        EXPECT_EQ(s->broadcastTargets(), std::vector<std::string>{"127.255.255.255"});
        EXPECT_TRUE(s->startBroadcasting()) << s->lastError();
        // hosts_ owns the service and the caller only borrows the pointer. It stays valid when the
        // vector grows, since that moves the unique_ptr and not the service.
        hosts_.push_back(std::move(s));
        return hosts_.back().get();
    }
    std::vector<std::string> cellTexts(const Ref<GameObject>& content) {
        std::vector<std::string> out;
        // Cells already marked for destruction can still be among the children, so they are
        // skipped; otherwise a list just emptied would look full. A cell without a label adds
        // nothing.
        for (Transform* c : content->transform().children())
            if (!c->gameObject().destroyRequested())
                if (auto* t = c->gameObject().getComponentInChildren<TextLabel>(true)) out.push_back(t->text);
        return out;
    }
    static std::string spriteOf(const Ref<GameObject>& go) {
        auto* img = go ? go->getComponent<ui::Image>() : nullptr;
        return img && img->sprite.sprite ? img->sprite.name : "<none>";
    }
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<net::DiscoveryService>> hosts_;
};

TEST_F(Lobby, EveryHostHeardIsListedOnceInTheOrderFirstHeard) {
    openMenu();
    menu().OnJoinGameTapped();
    ASSERT_TRUE(menu().gamesListPanel->activeSelf());
    ASSERT_EQ(ApplicationState::mode, ApplicationMode::NETWORK_CLIENT);
    auto ana = announcer("127.0.0.2", "Ana's Game", 7001);
    // Ana must be listed before Bo starts; started together, either could be heard first and the
    // order below would be chance.
    ASSERT_TRUE(stepUntil([&] { return cellTexts(menu().gameListContent).size() == 1; }));
    auto bo = announcer("127.0.0.3", "Bo's Game", 7002);
    // another game's key and another version are never listed
    auto otherKey = announcer("127.0.0.4", "Key's Game", 7003, ApplicationState::BROADCAST_KEY + 1);
    // Only the version is off here and only the key in the one before, so each check has to refuse
    // its host alone.
    auto otherVersion = announcer("127.0.0.5", "Old Game", 7004, ApplicationState::BROADCAST_KEY,
                                  ApplicationState::VERSION_CODE + 1);
    // Two cells may be reached before the two strangers are heard at all, which is why the 40
    // rounds further down are needed.
    ASSERT_TRUE(stepUntil([&] { return cellTexts(menu().gameListContent).size() == 2; }));
    // many more broadcasts of all four, and Ana with a new text: still one cell each, first text kept
    ana->stopBroadcasting();
    // Same address and port, so still the same game to the list. The stopped service stays in
    // hosts_; ana now points to its successor.
    ana = announcer("127.0.0.2", "Ana's Other Game", 7001);
    // 40 rounds of at least 5 ms are at least 200 ms, time for about ten more broadcasts from each
    // host.
    for (int i = 0; i < 40; ++i) {
        steps(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(cellTexts(menu().gameListContent), (std::vector<std::string>{"Ana's Game", "Bo's Game"}));
    EXPECT_EQ(menu().networkDiscovery->gameDataList,
              (std::vector<std::string>{"127.0.0.2:7001", "127.0.0.3:7002"}));

    // leaving and coming back starts with an empty list, which fills again (with the new text)
    menu().backToGamesType();
    menu().OnJoinGameTapped();
    // Checked before the next step: the list has to be emptied by leaving and joining themselves,
    // not by a later frame.
    EXPECT_TRUE(cellTexts(menu().gameListContent).empty());
    EXPECT_TRUE(menu().networkDiscovery->gameDataList.empty());
    ASSERT_TRUE(stepUntil([&] { return cellTexts(menu().gameListContent).size() == 2; }));
    const auto again = cellTexts(menu().gameListContent);
    // Both hosts are already announcing when the list opens again, so either may be heard first
    // and Ana is accepted in both places.
    EXPECT_TRUE(again[0] == "Ana's Other Game" || again[1] == "Ana's Other Game") << again[0] << " / " << again[1];
    (void)otherKey;
    (void)otherVersion;
}

TEST_F(Lobby, AnAnnouncementOf1024CharactersIsRefused) {
    openMenu();
    // The two cases lie on either side of the limit: 1016 + 7 = 1023 characters are announced,
    // 1017 + 7 = 1024 are not.
    struct Case {
        size_t nameLength;
        bool announced;
    };
    // the text is the name + "'s Game" (7 characters); "ä" counts as one character
    for (Case c : {Case{1016, true}, Case{1017, false}}) {
        SCOPED_TRACE(c.nameLength);
        std::string name;
        // Every second character takes two bytes in UTF-8, so 1016 characters are 508 + 1016 =
        // 1524 bytes. A limit counted in bytes would refuse the first case as well.
        for (size_t i = 0; i < c.nameLength; ++i) name += i % 2 ? "ä" : "a";
        ApplicationState::playerName = name;
        menu().OnHostGameTapped();
        ASSERT_TRUE(menu().networkManager && menu().networkManager->isNetworkActive()) << "the game itself is hosted";
        EXPECT_EQ(menu().networkDiscovery->isServer(), c.announced);
        // The next case hosts again, so this game is closed first and given two steps to go.
        menu().backToGamesType();
        steps(2);
    }
}

TEST_F(Lobby, TheChosenAmountIsGreenAndEveryOtherRed) {
    openMenu();
    menu().OnHostGameTapped();
    const std::pair<int, Ref<GameObject>> buttons[] = {{5, menu().tagetAmount5Button},
                                                       {10, menu().tagetAmount10Button},
                                                       {15, menu().tagetAmount15Button},
                                                       {20, menu().tagetAmount20Button}};
    // Going through the amounts in turn also shows that the button chosen before turns red again.
    // 7 comes last and is written straight into the field, past the setter.
    for (int chosen : {5, 10, 15, 20, 7}) {
        SCOPED_TRACE(chosen);
        if (chosen == 7) {
            menu().targetAmountValue = 7;  // not one of the four: every button red
            menu().updateTargetAmountButtons();
        } else {
            menu().tagetAmountSetNewValue(chosen);
            EXPECT_EQ(ApplicationState::multiplayerTargetsToSearch, chosen);
        }
        for (auto& [value, button] : buttons)
            EXPECT_EQ(spriteOf(button), value == chosen ? "button_green" : "button_red") << value;
    }
}

TEST_F(Lobby, HostingAgainShowsTheAmountChosenTheFirstTime) {
    openMenu();
    menu().OnHostGameTapped();
    // The 5 comes from multiplayerTargetsToSearch, which SetUp sets.
    EXPECT_EQ(spriteOf(menu().tagetAmount5Button), "button_green") << "a fresh run starts at 5";
    menu().tagetAmountSetNewValue(15);
    menu().backToGamesType();
    steps(2);
    menu().OnHostGameTapped();
    EXPECT_EQ(spriteOf(menu().tagetAmount15Button), "button_green");
    EXPECT_EQ(spriteOf(menu().tagetAmount5Button), "button_red");
    // a new menu (back from a level) keeps it too
    menu().backToGamesType();
    // The reload builds a new MainMenu, so the 15 can only come from ApplicationState, where
    // tagetAmountSetNewValue() also put it.
    ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
    steps(1);
    menu().OnHostGameTapped();
    EXPECT_EQ(menu().targetAmountValue, 15);
    EXPECT_EQ(spriteOf(menu().tagetAmount15Button), "button_green");
}

TEST_F(Lobby, BackAndHostAgainStartsOnAFreshTransportWithANewManager) {
    openMenu();
    menu().OnHostGameTapped();
    ASSERT_TRUE(menu().networkManagerObject);
    // The id is kept and not the pointer: the object is destroyed below, and a new one could get
    // the same address.
    const ObjectId first = menu().networkManagerObject->id();
    ASSERT_EQ(GameObject::findGameObjectsWithTag("NetworkManager").size(), 1u);
    auto& session = engine->get<NetworkSession>();
    ASSERT_TRUE(session.isServer());
    // Taken while hosting, so that the comparison after going back shows a new transport and not
    // just a closed session.
    const int transport = NetworkSession::transportGeneration();

    menu().backToGamesType();
    EXPECT_TRUE(menu().gameTypePanel->activeSelf());
    EXPECT_FALSE(menu().clientsListPanel->activeSelf());
    EXPECT_FALSE(menu().networkManagerObject);
    EXPECT_FALSE(session.active());
    EXPECT_GT(NetworkSession::transportGeneration(), transport);
    // The menu drops its reference at once, but the tagged object is searched for only after a
    // step, by which time its removal has to be complete.
    steps(1);
    EXPECT_TRUE(GameObject::findGameObjectsWithTag("NetworkManager").empty());

    menu().OnHostGameTapped();
    ASSERT_TRUE(menu().networkManagerObject);
    EXPECT_NE(menu().networkManagerObject->id(), first);
    EXPECT_TRUE(session.isServer());
    // The host's own player is expected in the list within two steps, and nobody else with it.
    steps(2);
    EXPECT_EQ(cellTexts(menu().clientsListContent), std::vector<std::string>{ApplicationState::playerName})
        << "the host's own player is listed";
}

TEST_F(Lobby, AMenuStartsWithoutTheNetworkManagerOfAnEarlierGame) {
    openMenu();
    menu().OnHostGameTapped();
    ASSERT_EQ(GameObject::findGameObjectsWithTag("NetworkManager").size(), 1u);
    // Hosting is still on and backToGamesType() was not called, so the old manager has to
    // disappear through the scene change alone.
    ASSERT_TRUE(engine->loadSceneNow("MainMenu"));  // as a level's tear-down does
    steps(1);
    EXPECT_TRUE(GameObject::findGameObjectsWithTag("NetworkManager").empty());
    EXPECT_FALSE(menu().networkManagerObject);
}

TEST_F(Lobby, AnAddressThatIsNoAddressIsExplained) {
    openMenu();
    menu().OnJoinGameTapped();
    menu().joinAddressInputField->setText("my friend's phone");
    menu().joinTypedAddress();
    ASSERT_TRUE(menu().clientConnectErrorPanel->activeSelf());
    auto* text = GameObject::find("MainMenuCanvas/Client Connect Error Panel/Card/Text");
    ASSERT_TRUE(text);
    steps(1);
    EXPECT_EQ(text->getComponent<TextLabel>()->text, ApplicationState::getLocalizedString("lobby_address_invalid"));
    menu().closeConnectionError();
    // Closing the notice leads to the game types, not back to the games list where the address was
    // typed.
    EXPECT_FALSE(menu().clientConnectErrorPanel->activeSelf());
    EXPECT_TRUE(menu().gameTypePanel->activeSelf());
}

} // namespace
} // namespace tov
