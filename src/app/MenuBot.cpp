/*
 * Walks the menus as a state machine: an update does the work of the current step, usually one
 * tap, and moves on when that tap went out. A tap that finds no visible target changes nothing, so
 * the same step tries again on a later update. Error panels and the consent dialog are dealt with
 * before the step switch, because they can turn up during several steps. Every ending goes through
 * finish(), which stores the exit code and line; the engine is asked to quit later, once the menu
 * has run for some frames.
 */
#include "app/MenuBot.h"

#include "hunt/UIHandler.h"
#include "menu/MainMenu.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/ui/RectTransform.h"
#include "state/ApplicationState.h"

#include <cstdio>

namespace tov {

namespace {
const std::string M = "MainMenuCanvas/";

// Children already marked for destruction can still hang under the list, so they are left out
// along with inactive ones. A missing or hidden list counts as 0, which keeps a waiting host
// waiting.
int liveCells(const Ref<GameObject>& content) {
    if (!content || !content->activeInHierarchy()) return 0;
    int n = 0;
    for (Transform* c : content->transform().children())
        if (!c->gameObject().destroyRequested() && c->gameObject().activeSelf()) ++n;
    return n;
}
// Does not ask whether the list itself is on screen; tap() makes that check on the cell's path.
GameObject* firstLiveCell(const Ref<GameObject>& content) {
    if (!content) return nullptr;
    for (Transform* c : content->transform().children())
        if (!c->gameObject().destroyRequested() && c->gameObject().activeSelf()) return &c->gameObject();
    return nullptr;
}
// Either of the first two panels counts as a running menu, since a return from a match may land on
// one or the other.
bool menuRunning() {
    MainMenu* menu = MainMenu::singleton.get();
    return menu && menu->startMenuPanel && (menu->startMenuPanel->activeInHierarchy() ||
                                            (menu->gameTypePanel && menu->gameTypePanel->activeInHierarchy()));
}
} // namespace

bool MenuBot::visible(const std::string& path) const {
    GameObject* go = GameObject::find(path);
    return go && go->activeInHierarchy();
}

// True means that the click was sent, not that a button reacted to it. The path must name an
// active object with a RectTransform, as the click point comes from its screen rectangle: x 100
// and width 50 give a click at x 125.
bool MenuBot::tap(const std::string& path) {
    GameObject* go = GameObject::find(path);
    if (!go || !go->activeInHierarchy()) return false;
    auto* rect = go->getComponent<RectTransform>();
    if (!rect) return false;
    PixelRect r = rect->screenRect();
    const Vec2 centre(r.x + r.width / 2.f, r.y + r.height / 2.f);
    Input::simulateMouseMove(centre);
    Input::simulateMouseButton(0, true);
    Input::simulateMouseButton(0, false);
    Log::info("MenuBot: tapped '" + go->name + "'");
    return true;
}

// The pause runs on Time::time(), not on a frame count: 0.4 s at 60 frames a second is about 24
// frames.
void MenuBot::leaveTo(Step next, float pause) {
    step_ = next;
    nextAt_ = Time::time() + pause;
}

// Does not quit by itself. The counter starts again at 0 so that BackInMenu prints the line on its
// first frame in the running menu.
void MenuBot::finish(int code, const std::string& line) {
    exitCode_ = code;
    exitLine_ = line;
    framesInMenu_ = 0;
    step_ = Step::BackInMenu;
}

void MenuBot::update() {
    const float now = Time::time();
    if (step_ == Step::Done) return;
    // A scene on its way out takes no taps: a tap goes to the next frame's screen, which would be
    // the next scene's (the host's quit ending a client's level just as its own quit was due
    // pressed whatever of the menu lay under the game-over panel's quit button).
    if (Engine* e = Engine::current(); e && e->sceneLoadPending()) return;
    if (step_ == Step::BackInMenu) {
        // a few frames of a running menu, then the run ends
        if (!menuRunning()) return;
        // Only updates with a running menu are counted: the first prints the line, the tenth
        // quits. The flush gets the line to a reading process before the run ends.
        if (++framesInMenu_ == 1) {
            std::printf("%s\n", exitLine_.c_str());
            std::fflush(stdout);
            Log::info(exitLine_);
        }
        if (framesInMenu_ >= 10) {
            step_ = Step::Done;
            if (Engine* e = Engine::current()) e->quit(exitCode_);
        }
        return;
    }
    if (now < nextAt_) return;

    MainMenu* menu = MainMenu::singleton.get();
    UIHandler* ui = UIHandler::singleton.get();

    // In the level: a network error sends the player back through its panel's button.
    if (ui && ui->networkErrorPanel && ui->networkErrorPanel->activeInHierarchy() && step_ != Step::GameOver) {
        // If the tap fails, the step stays as it is and the next update tries again. The return
        // keeps the switch from tapping what lies under the panel.
        if (tap("LevelUI/Network Error Panel/Card/Ok Button")) finish(1, "Back in the menu after a network error");
        return;
    }
    // In the lobby: a connection error, left with its button.
    if (menu && menu->clientConnectErrorPanel && menu->clientConnectErrorPanel->activeInHierarchy() &&
        step_ != Step::InLevel && step_ != Step::GameOver) {
        if (tap(M + "Client Connect Error Panel/Card/Back Button"))
            finish(1, "Back in the menu after a connection error");
        return;
    }
    // The consent dialog of a first start is answered as it is.
    if (menu && visible(M + "Ad Consent Dialog")) {
        // The step is left alone, so it resumes once the dialog is gone; a dialog that stays is
        // tapped again after the pause.
        tap(M + "Ad Consent Dialog/Card/Done Button");
        nextAt_ = now + tapPause;
        return;
    }

    switch (step_) {
    case Step::StartMenu:
        if (menu && tap(M + "Start Menu Panel/Play Button")) leaveTo(Step::GameType, tapPause);
        break;
    case Step::GameType:
        if (role == Role::Host) {
            if (tap(M + "Game Type Panel/Host Button")) leaveTo(Step::HostWaitPlayers, tapPause);
        } else if (tap(M + "Game Type Panel/Join Button")) {
            leaveTo(role == Role::JoinFirst ? Step::JoinWaitGame : Step::JoinTypeAddress, tapPause);
        }
        break;
    case Step::HostWaitPlayers:
        if (menu && liveCells(menu->clientsListContent) >= players) {
            Log::info("MenuBot: " + std::to_string(players) + " players are listed");
            leaveTo(Step::HostAmount, tapPause);
        }
        break;
    case Step::HostAmount:
        if (tap(M + "Clients List Panel/Card/Target Amount " + std::to_string(targets) + " Button"))
            leaveTo(Step::HostLevelButton, tapPause);
        break;
    case Step::HostLevelButton:
        if (!menu) break;
        // Turns the catalogue index into a page and a card, six to a page: index 13 gives 13 / 6 =
        // 2 taps on Forward and card 13 % 6 + 1 = 2. Cards count from 1, so a card_ of 0 below
        // means that no level matched.
        for (size_t i = 0; i < menu->levels.size(); ++i)
            if (menu->levels[i].sceneNameIdentifier == level) {
                pagesLeft_ = static_cast<int>(i) / 6;
                card_ = static_cast<int>(i) % 6 + 1;
            }
        if (card_ == 0) {
            Log::error("MenuBot: there is no level '" + level + "' in the catalogue");
            finish(2, "Back in the menu: no level '" + level + "'");
            break;
        }
        if (tap(M + "Clients List Panel/Card/Level Button")) leaveTo(Step::HostPages, tapPause);
        break;
    case Step::HostPages:
        // No further pause is needed here, because the last Forward tap already set one.
        if (pagesLeft_ == 0) {
            leaveTo(Step::HostCard, 0.f);
        } else if (tap(M + "Level Menu Panel/Card/Forward Button")) {
            --pagesLeft_;
            nextAt_ = now + tapPause;
        }
        break;
    case Step::HostCard:
        if (tap(M + "Level Menu Panel/Card/Grid/Single level panel " + std::to_string(card_)))
            leaveTo(Step::HostStart, tapPause);
        break;
    case Step::HostStart:
        if (tap(M + "Selected Level Panel/Card/Start Button")) leaveTo(Step::WaitForLevel, tapPause);
        break;
    case Step::JoinWaitGame:
        if (menu)
            if (GameObject* cell = firstLiveCell(menu->gameListContent))
                if (tap(objectPath(*cell))) leaveTo(Step::WaitForLevel, tapPause);
        break;
    case Step::JoinTypeAddress:
        if (tap(M + "Games List Panel/Card/Join Address Field")) {
            // The text follows the click in the same update, so the field is tapped before the
            // typing arrives.
            Input::simulateText(address);
            leaveTo(Step::JoinTyped, tapPause);
        }
        break;
    case Step::JoinTyped:
        if (tap(M + "Games List Panel/Card/Join Address Button")) leaveTo(Step::WaitForLevel, tapPause);
        break;
    case Step::WaitForLevel:
        // A living UIHandler is the sign that the level's scene is up.
        if (ui) step_ = Step::InLevel;
        break;
    case Step::InLevel:
        // The callback is optional and is tested before the call. The 1.5 s pause leaves the
        // ranking on screen before Quit is tapped.
        if (matchOver && matchOver()) {
            gameOverAt_ = now;
            leaveTo(Step::GameOver, 1.5f);
        } else if (!ui && menuRunning() && matchLost && matchLost()) {
            finish(1, "Back in the menu after the match was lost");
        }
        break;
    case Step::GameOver:
        if (!ui) {
            // another player's quit ended the match for everybody first
            finish(0, "Back in the menu after the match");
        } else if (tap("LevelUI/Game Over Panel/Card/Quit Button")) {
            finish(0, "Back in the menu after the match");
        }
        break;
    case Step::BackInMenu:
    case Step::Done: break;
    }
}

TOV_COMPONENT(MenuBot, "goes through the menus by itself for --autoplay --via-menu");
// The role and the two callbacks are not described here; runGame sets them directly on the
// component.
void MenuBot::describe(ComponentDescription<MenuBot>& d) {
    d.field("level", &MenuBot::level)
        .field("players", &MenuBot::players)
        .field("targets", &MenuBot::targets)
        .field("address", &MenuBot::address)
        .field("tapPause", &MenuBot::tapPause);
}

} // namespace tov
