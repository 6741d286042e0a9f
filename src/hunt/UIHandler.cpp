/*
 * Runs the in-level interface from AR placement through countdown and round to the result screen
 * and back to the main menu. Confirming the placement shows the level and starts the countdown in
 * single player, or sends a ready flag through the session in a match. The countdown is an
 * animator flag, and the round itself begins when the animator leaves the state carrying
 * TriggerGameStart, which leads to startLevel. Panel state lives in the GameObjects' own active
 * flags, so toggles flip those flags and read them back before saving a preference. awake must run
 * before start, because start plays the music that awake took from the level's settings.
 */
#include "hunt/UIHandler.h"

#include "hunt/LevelManager.h"
#include "hunt/RoundFeedback.h"
#include "hunt/RoundReport.h"
#include "hunt/SessionLink.h"
#include "placement/ARCameraManager.h"
#include "placement/LevelInitializer.h"
#include "placement/LevelSettings.h"
#include "placement/Utility.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/input/Gamepad.h"
#include "platform/ui/RectTransform.h"
#include "state/ApplicationState.h"

#include <algorithm>
#include <stdexcept>

namespace tov {

namespace {
// These helpers accept an empty reference and do nothing, so a scene may leave out a panel, image
// or label without its callers having to check.
void setActive(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
// Inverts the object's own flag. Two panels flipped together as alternatives stay opposite only if
// they started out opposite.
void flip(const Ref<GameObject>& go) {
    if (go) go->setActive(!go->activeSelf());
}
// Looks at the object's own flag, not at its parents: a panel switched on under a hidden parent
// still counts as visible. A missing object counts as hidden.
bool visible(const Ref<GameObject>& go) { return go && go->activeSelf(); }
void setSprite(const Ref<UiImage>& image, const std::string& sprite) {
    if (image) image->setSprite(sprite);
}
void setText(const Ref<TextLabel>& label, const std::string& text) {
    if (label) label->text = text;
}
// For actions that make sense only in a match. The result can still be null after the error is
// logged, so each caller tests it before use.
SessionLink* session() {
    SessionLink* link = SessionLink::local();
    if (!link) Log::error("There is no networked local player for this multiplayer action");
    return link;
}
} // namespace

// ----------------------------------------------------------------------------------- life

void UIHandler::awake() {
    // The root is remembered here so that showLevel and hideLevel can switch the same object
    // later. Without a tagged root both do nothing, and the background music keeps the value it
    // had.
    GameObject* root = GameObject::findWithTag("LevelRoot");
    if (root)
        if (auto* settings = root->getComponent<LevelSettings>()) levelBackgroundMusic = settings->levelBackgroundMusic;
    levelRootObject = root;
    // The button is destroyed rather than hidden on a joined client, so no later panel change can
    // bring it back.
    if (ApplicationState::mode == ApplicationMode::NETWORK_CLIENT && restartLevelButton) destroy(restartLevelButton.get());
    if (Device::isAndroid()) {
        // Passing true includes labels on inactive objects, so panels that open later get the
        // plain font style as well.
        for (TextLabel* label : gameObject().getComponentsInChildren<TextLabel>(true)) label->fontStyle = FontStyle::Normal;
        setActive(ARWorldShareButton, false);
        setActive(resetARSetupButton, false);
    }
}

void UIHandler::start() {
    // Keep the preview clear of a notch.
    if (followMePanel) {
        // The left inset serves both sides: with safe.x at 88 the panel moves 88 to the right and
        // its right edge is pulled in by 88. With no inset both values are 0.
        PixelRect safe = Screen::safeArea();
        followMePanel->transform().setLocalPosition(Vec3(safe.x, 0.f, 0.f));
        if (auto* rect = followMePanel->getComponent<RectTransform>()) rect->setOffsetMax(Vec2(-safe.x, 0.f));
        followMePanel->setActive(false);
    }
    // This has to come before disableSetupARButton below, which skips everything under an inactive
    // panel. With NO_AR set the hint panel is hidden and its buttons keep their own flags.
    setActive(setupARHintPanel, !ApplicationState::NO_AR);

    // Other code reaches the interface through this one reference, so a second live handler is
    // refused instead of silently replacing the first. Starting the same handler again passes the
    // test.
    if (singleton && singleton.get() != this) throw std::runtime_error("UIHandler already exists!?!");
    singleton = this;

    audioSource = gameObject().getComponent<AudioSource>();
    if (audioSource) audioSource->loop = true;
    countdownAnimator = gameObject().getComponent<Animator>();
    disableSetupARButton();

    // The clip must be assigned before play is called further down.
    if (audioSource) audioSource->clip = levelBackgroundMusic;
    // The default of -1 means the player has never chosen, which counts as on. A stored 1 is on
    // and a stored 0 is off.
    int music = Prefs::getInt(ApplicationState::PLAYER_PREFS_MUSIC_TOGGLE_KEY, -1);
    bool musicOn = music == -1 || music == 1;
    setActive(musicOnButton, musicOn);
    setActive(musicOffButton, !musicOn);
    if (audioSource) {
        if (musicOn) audioSource->play();
        else audioSource->stop();
    }

    // The stored value doubles as the volume: 1 gives full effects and 0 gives silence. The unset
    // value -1 is handled apart, since it would otherwise become a negative volume.
    int sound = Prefs::getInt(ApplicationState::PLAYER_PREFS_SOUND_TOGGLE_KEY, -1);
    if (sound == -1) {
        soundEffectVolume = 1.f;
        setActive(soundOnButton, true);
        setActive(soundOffButton, false);
    } else {
        setActive(soundOnButton, sound == 1);
        setActive(soundOffButton, sound == 0);
        soundEffectVolume = static_cast<float>(sound);
    }

    // Only a stored 1 selects aiming. An unset preference, like 0, falls back to tapping.
    ApplicationState::controlType = Prefs::getInt(ApplicationState::PLAYER_PREFS_CONTROL_TYPE_KEY, -1) == 1
                                        ? ControlType::AIM
                                        : ControlType::TAP;

    setActive(ARWorldShareButton, Utility::ARKit2Available());
    // The two checkmarks act as a yes/no pair and are both drawn from the one saved setting, so
    // exactly one is checked.
    bool share = Utility::useArKit2Multiplayer();
    setSprite(ARWorldShareToggleYes, share ? "button_checkmark_checked" : "button_checkmark_unchecked");
    setSprite(ARWorldShareToggleNo, share ? "button_checkmark_unchecked" : "button_checkmark_checked");

    bool aim = ApplicationState::controlType == ControlType::AIM;
    setActive(controlModeTapButton, !aim);
    setActive(controlModeAimButton, aim);
    setActive(crosshairOverlay, aim);
}

void UIHandler::update() {
    // Escape is ignored while a text field has the focus, so leaving the field does not also close
    // a panel. The pad's B has no such condition.
    bool back = (Input::getKeyDown(Key::Escape) && !EventSystem::focusedInputField()) || Gamepad::getButtonDown(PadButton::B);
    if (back) backOneStep();
    showAndroidToasts();
}

void UIHandler::backOneStep() {
    // The panel on top closes first; with none open, the exit question opens (and a second press
    // closes it again).
    if (visible(confirmExitPanel)) return toggleConfirmExitPanel();
    // Each branch returns after closing one panel, so one press undoes one step. The order of
    // these tests decides which panel goes first when several are open.
    if (visible(confirmSkipPanel)) return cancelSkip();
    // closeLevelHelp both closes the help and reports whether it was open, so the call in the
    // condition already does the work. Moving it up or down changes which panel a press closes.
    if (RoundFeedback* fb = RoundFeedback::instance.get(); fb && fb->closeLevelHelp()) return;
    if (visible(bigFollowCamPreviewPanel)) return toggleBigFollowCamPreviewPanel();
    if (visible(ARWorldShareMainPanel)) return flip(ARWorldShareMainPanel);
    if (visible(helpARScanPanel)) return flip(helpARScanPanel);
    // Expanded and collapsed menus are alternatives and must be flipped together, or both or
    // neither would be on screen.
    if (visible(sideMenuExpanded)) {
        flip(sideMenuExpanded);
        flip(sideMenuCollapsed);
        return;
    }
    toggleConfirmExitPanel();
}

// Mirrors the bridge's toast list into one panel each frame. Without an engine or bridge the list
// is empty, so a panel left open is closed.
void UIHandler::showAndroidToasts() {
    if (!Device::isAndroid() || !androidToastPanel) return;
    Engine* engine = Engine::current();
    ar::ArBridgeSystem* bridge = engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
    const ar::ActiveToast* shown = nullptr;
    std::vector<ar::ActiveToast> toasts;
    if (bridge) toasts = bridge->android().activeToasts();
    // When several toasts are showing, the last in the list wins. The pointer refers into the
    // local vector, so that vector must not be changed while it is in use.
    for (const ar::ActiveToast& t : toasts)
        if (t.showing) shown = &t;
    if (shown && androidToastText) androidToastText->text = shown->text;
    // The flag is written only when it differs, so the panel is not activated again on each frame
    // that a toast stays up.
    if (androidToastPanel->activeSelf() != (shown != nullptr)) androidToastPanel->setActive(shown != nullptr);
}

// Restarts the AR session so that this device finds its position in the received map. Data that
// cannot be decoded leaves the running session as it is.
void UIHandler::LoadWorldMapData(const std::vector<std::uint8_t>& serializedWorldMap) {
    Log::info("Loading ARWorldMap from byte stream + " + std::to_string(serializedWorldMap.size()));
    std::string error;
    auto map = ar::ArKitSession::deserializeWorldMap(serializedWorldMap, error);
    if (!map) return;
    const Vec3 c = map->center, e = map->extent;
    Log::info("Map loaded. Center: (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) +
              ") Extent: (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " + std::to_string(e.z) + ")");
    Engine* engine = Engine::current();
    ar::ArBridgeSystem* bridge = engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
    if (!bridge) return;
    ar::ArKitSession& session = bridge->arKit();
    session.setRelocalizationEnabled(true);
    // The camera manager's current configuration is kept as the base and only extended with the
    // map, so its other settings survive. Without a manager the detection configuration is the
    // base.
    ar::ArKitConfig settings = _arCameraManager ? _arCameraManager->sessionConfiguration() : ar::ArKitConfig::detectionOn();
    Log::info("Restarting session with worldMap");
    // Tracking is reset and old anchors are removed because both belong to the coordinate system
    // from before the map was loaded.
    session.run(ar::ArKitConfig::relocalisation(settings, map), ar::kArRunResetTracking | ar::kArRunRemoveExistingAnchors);
}

// ----------------------------------------------------------------------------------- sound

void UIHandler::playEffect(const AudioClipRef& clip) {
    // Effects share the audio source with the looping music. The volume is passed with each shot,
    // so muting effects leaves the music's own volume alone.
    if (audioSource && clip) audioSource->playOneShot(clip.clip, soundEffectVolume);
}

void UIHandler::playClick() { playEffect(buttonPressSound); }

void UIHandler::playFoundItTune() { playEffect(targetFoundSound); }

// ----------------------------------------------------------------------------------- placement

void UIHandler::setupARDone() {
    // The placement is fixed before anything else happens: the host later sends its centre,
    // rotation and scale to the clients, and the countdown shows the level in its place.
    if (LevelInitializer* li = LevelInitializer::singleton.get()) li->setLevelPlaced();
    switch (ApplicationState::mode) {
    case ApplicationMode::SINGLE_PLAYER: startRoutine(runCountdownAnimation()); break;
    case ApplicationMode::NETWORK_HOST:
        // The panel first: when the host is the last to be ready, its own ready flag starts the
        // countdown at once, and the countdown is what hides the panel again.
        showWaitForClientsToBeReady();
        if (SessionLink* link = session()) link->sendReadyFlag();
        Log::info("TRYING TO FETCH WORLD MAP DATA");
        // A map is captured only when the platform, its AR version and the player's sharing choice
        // all agree. The sharing choice is read at this moment, so a change made later has no
        // effect on this placement.
        if (Device::isIos() && Utility::ARKit2Available() && Utility::useArKit2Multiplayer()) {
            requestWorldMap();
        } else {
            // Without a world map the clients get the ready marker and place the level themselves.
            sendReadyMarker();
        }
        break;
    // A client announces itself and waits. The panel is shown first for the same reason as on the
    // host: the flag may be the last one needed.
    case ApplicationMode::NETWORK_CLIENT:
        showWaitForOthers();
        if (SessionLink* link = session()) link->sendReadyFlag();
        break;
    }
}

void UIHandler::sendReadyMarker() {
    // The five bytes stand where map data would be, so receivers must test for them before
    // decoding. Only the level identifier carries information; the scale of 1, the empty anchor
    // and the zeros are filler, and four zeros describe no rotation.
    if (SessionLink* link = session())
        link->sendWorldMap({'r', 'e', 'a', 'd', 'y'}, 1.f, ApplicationState::selectedLevelIdentifier.value_or(""), "", 0.f, 0.f,
                           0.f, 0.f, 0.f, 0.f, 0.f);
}

void UIHandler::requestWorldMap() {
    Engine* engine = Engine::current();
    ar::ArBridgeSystem* bridge = engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
    if (!bridge) {
        // A missing session takes the same path as a failed capture, so the clients still receive
        // the ready marker and are not left waiting.
        OnWorldMapReceived(nullptr, "there is no AR session");
        return;
    }
    // The answer comes some frames later; this interface may be gone by then (the level left).
    Ref<UIHandler> self(this);
    bridge->arKit().getCurrentWorldMap([self](std::shared_ptr<const ar::WorldMap> map, const std::string& error) {
        if (UIHandler* ui = self.get()) ui->OnWorldMapReceived(std::move(map), error);
    });
}

// Handles both outcomes of the capture. A null map means failure, with or without an error text,
// and falls back to the ready marker; a map is sent as bytes together with the level's pose.
void UIHandler::OnWorldMapReceived(std::shared_ptr<const ar::WorldMap> worldMap, const std::string& error) {
    if (!worldMap) {
        Log::info("no or corrupt world map found!" + (error.empty() ? std::string() : " (" + error + ")"));
        sendReadyMarker();
        return;
    }
    const std::vector<std::uint8_t> bytes = ar::ArKitSession::serializeWorldMap(*worldMap);
    Log::info("WORLD MAP DATA RECEIVED - length: " + std::to_string(bytes.size()));
    // The map goes out through the host's match controller, whereas the ready marker uses the
    // local player's session.
    SessionLink* host = SessionLink::serverController();
    LevelInitializer* li = LevelInitializer::singleton.get();
    if (!host || !li) {
        Log::error("SERVER >> the world map has no host player or placement to go with");
        return;
    }
    // The pose is read when the map arrives, not when it was asked for, so it reflects the
    // placement at the time of sending.
    const Vec3 c = li->levelCenter;
    const Quat r = li->levelRotation;
    host->sendWorldMap(bytes, li->scale, ApplicationState::selectedLevelIdentifier.value_or(""), li->anchorId.value_or(""), c.x,
                       c.y, c.z, r.x, r.y, r.z, r.w);
}

// ----------------------------------------------------------------------------------- round

void UIHandler::startLevel() {
    if (LevelManager* lm = LevelManager::singleton.get()) lm->prepareForStart();
    else Log::error("UIHandler.startLevel: there is no LevelManager");
}

// A routine spread over several frames: it prepares the screen and raises the animator flag, but
// does not start the round. That happens through TriggerGameStart, so without an animator the
// level appears and no countdown runs.
Routine UIHandler::runCountdownAnimation() {
    showLevel();
    hidePanels();
    Log::info("runCountdownAnimation");
    if (countdownAnimator) countdownAnimator->setBool("runCountdown", true);
    // The flag stays up until it is cleared. It is held for 1.2 seconds so that the animator can
    // react, then lowered so that a later countdown can raise it again.
    co_await waitSeconds(1.2f);
    if (countdownAnimator) countdownAnimator->setBool("runCountdown", false);
}

// Clears whatever the placement, the waiting phase or an earlier result left on screen. The exit
// and skip questions are not touched, so one that is open stays open.
void UIHandler::hidePanels() {
    setActive(waitForClientsPanel, false);
    setActive(waitForOtherClientsPanel, false);
    setActive(setupARHintPanel, false);
    setActive(gameOverPanel, false);
    hideAcceptSkipVotePanel();
    setActive(followMePanel, false);
}

void UIHandler::showLevel() { setActive(levelRootObject, true); }
void UIHandler::hideLevel() { setActive(levelRootObject, false); }

void UIHandler::showWaitForClientsToBeReady() {
    setActive(setupARHintPanel, false);
    setActive(waitForClientsPanel, true);
    // The list is rebuilt at once, so the host sees the players' states as soon as the panel
    // opens.
    CmdUpdateClientList();
}

void UIHandler::showWaitForOthers() {
    setActive(waitForClientsPanel, false);
    setActive(waitForOtherClientsPanel, true);
    setActive(setupARHintPanel, false);
}

// Rebuilds the whole list instead of updating single rows. Old rows are removed before the checks,
// so when there is no controller or no player the list ends up empty rather than outdated.
void UIHandler::CmdUpdateClientList() {
    Log::info("SERVER >> Cleaning list...");
    if (clientsListContent)
        for (Transform* child : clientsListContent->transform().children()) destroy(&child->gameObject());
    SessionLink* server = SessionLink::serverController();
    if (!server) {
        Log::error("SERVER >> ServerGameController not set!");
        return;
    }
    auto players = server->connectedPlayers();
    // No value means the list was never set up, while an empty list means it exists without
    // players. The two are logged as different errors, and neither adds a row.
    if (!players) {
        Log::error("SERVER >> ServerGameController.connectedPlayers not initialized!");
        return;
    }
    if (players->empty()) {
        Log::error("SERVER >> No connected players found!!");
        return;
    }
    Log::info("SERVER >> Filling list...");
    for (const ReadyListEntry& p : *players) {
        // Ready and waiting players have separate templates, so a player who becomes ready changes
        // appearance only through a rebuild.
        GameObject* cell = instantiate(p.isReady ? clientReadyCellTemplate : clientsCellTemplate,
                                       clientsListContent ? &clientsListContent->transform() : nullptr);
        if (!cell) continue;
        // Set after the cell has its parent, so a scale picked up from the template or the
        // parenting does not distort the row.
        cell->transform().setLocalScale(Vec3(1.f));
        if (auto* label = cell->getComponentInChildren<TextLabel>(true))
            label->text = replacePlaceholder(
                ApplicationState::getLocalizedString(p.isReady ? "game_action_player_is_ready" : "game_action_player_wait"),
                p.playerName);
    }
}

void UIHandler::showGameOverSinglePlayer(float finalScore) {
    hideAcceptSkipVotePanel();
    setActive(followMePanel, false);
    // The best score is kept per scene, since the scene name is part of the key. Renaming a scene
    // therefore starts a new record.
    const std::string key = ApplicationState::PLAYER_PREFS_HIGHSCORE_PREFIX + SceneManager::activeSceneName();
    int best = Prefs::getInt(key, 0);
    int score = static_cast<int>(finalScore);
    // The stored whole number is compared with the unrounded score, and a tie keeps the record.
    // With 412 stored, 412.7 takes the other branch, but is cut to 412 and saves the same number.
    // A first result of 0 or less writes nothing, because the default best is 0.
    if (static_cast<float>(best) >= finalScore) {
        setText(highestScoreText, std::to_string(best));
        setText(finalScoreText, std::to_string(score));
    } else {
        setText(highestScoreText, std::to_string(score));
        setText(finalScoreText, std::to_string(score));
        Prefs::setInt(key, score);
    }

    // Everything is locked first because the panel may still show an earlier round's medals. The
    // tests below only unlock.
    setSprite(singlePlayerMedalPanel, "panel_medal_purple_locked");
    const std::pair<Ref<UiImage>*, const char*> medals[] = {
        {&medal100, "100"}, {&medal200, "200"}, {&medal300, "300"}, {&medal350, "350"},
        {&medal400, "400"}, {&medal450, "450"}, {&medal470, "470"}};
    for (auto& [m, n] : medals) setSprite(*m, std::string("medal_") + n + "_locked");
    // The highest medal stays hidden until 450 is reached, so it is not announced to players
    // further away.
    if (medal470) medal470->gameObject().setActive(false);
    // The tests are independent, not exclusive, so each medal earned on the way is shown. A score
    // of 455 unlocks 100 to 450 and makes the 470 medal visible but still locked.
    if (finalScore >= 100.f) setSprite(medal100, "medal_100_unlocked");
    if (finalScore >= 200.f) setSprite(medal200, "medal_200_unlocked");
    if (finalScore >= 300.f) setSprite(medal300, "medal_300_unlocked");
    if (finalScore >= 350.f) setSprite(medal350, "medal_350_unlocked");
    if (finalScore >= 400.f) setSprite(medal400, "medal_400_unlocked");
    if (finalScore >= 450.f) {
        if (medal470) medal470->gameObject().setActive(true);
        setSprite(singlePlayerMedalPanel, "panel_medal_purple_unlocked");
        setSprite(medal450, "medal_450_unlocked");
    }
    if (finalScore >= 470.f) setSprite(medal470, "medal_470_unlocked");

    // Both kinds of result share gameOverPanel, so each must hide the other's medals before the
    // panel is shown.
    setActive(multiplayerMedalPanel, false);
    if (singlePlayerMedalPanel) singlePlayerMedalPanel->gameObject().setActive(true);
    setActive(gameOverPanel, true);
    playEffect(gameOverSound);

    RoundResult result;
    result.level = SceneManager::activeSceneName();
    result.mode = applicationModeName(ApplicationState::mode);
    result.score = score;
    // Without a level manager the counts keep their defaults of 0.
    if (LevelManager* lm = LevelManager::singleton.get()) {
        result.found = lm->foundThisRound;
        result.skipped = lm->skippedThisRound;
    }
    // This must come before publishing, because it writes the hint count into the result. If no
    // feedback is in the scene, hints stays at -1, meaning not counted.
    RoundFeedback::gameOverShown(result);
    RoundReport::publish(result);
}

// Shows the match result without saving a high score or publishing a RoundResult. Unlike the
// single-player result it also hides the level.
void UIHandler::showGameOverMultiPlayer(int foundObjects, float time, int finalRanking) {
    hideAcceptSkipVotePanel();
    hideLevel();
    setActive(followMePanel, false);
    setText(foundObjectsText, std::to_string(foundObjects));
    // Fractions are cut off, not rounded: 83.9 is shown as 83.
    setText(timeFinalMultiplayerText, std::to_string(static_cast<int>(time)));
    setText(finalRankingText, std::to_string(finalRanking));
    // Ranks 1 to 3 have their own medals. Any other number, including 0, gets the empty one.
    const char* medal = finalRanking == 1   ? "medal_multiplayer_gold"
                        : finalRanking == 2 ? "medal_multiplayer_silver"
                        : finalRanking == 3 ? "medal_multiplayer_bronze"
                                            : "medal_multiplayer_none";
    setSprite(finalRankingMedal, medal);
    setActive(multiplayerMedalPanel, true);
    if (singlePlayerMedalPanel) singlePlayerMedalPanel->gameObject().setActive(false);
    setActive(gameOverPanel, true);
}

void UIHandler::showAcceptSkipVotePanel() {
    LevelManager* lm = LevelManager::singleton.get();
    // A vote that arrives before the round starts or after it has ended is ignored, so the
    // question cannot cover the waiting or result screens.
    if (lm && lm->isGameActive) setActive(acceptSkipVotePanel, true);
}

void UIHandler::hideAcceptSkipVotePanel() { setActive(acceptSkipVotePanel, false); }

void UIHandler::showNetworkError() { setActive(networkErrorPanel, true); }

// Collects the objects named exactly SetupARButton under the hint panel, at any depth; there may
// be several. The walk uses its own stack, and the order of the result is not the order in the
// scene. Renaming such an object takes it out of both functions below.
std::vector<GameObject*> UIHandler::setupARButtons(bool includeInactive) const {
    std::vector<GameObject*> out;
    if (!setupARHintPanel) return out;
    std::vector<Transform*> stack{&setupARHintPanel->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Skipping an inactive object also skips everything beneath it, as nothing there can be
        // active in the hierarchy.
        if (!includeInactive && !t->gameObject().activeInHierarchy()) continue;
        if (t->gameObject().name == "SetupARButton") out.push_back(&t->gameObject());
        for (Transform* c : t->children()) stack.push_back(c);
    }
    return out;
}

void UIHandler::enableSetupARButton() {
    // Inactive objects must be included here: the buttons being looked for are the ones that
    // disableSetupARButton switched off.
    for (GameObject* b : setupARButtons(true)) b->setActive(true);
}

void UIHandler::disableSetupARButton() {
    for (GameObject* b : setupARButtons(false)) b->setActive(false);
}

// ----------------------------------------------------------------------------------- leaving

void UIHandler::quitGame() {
    SessionLink* link = SessionLink::local();
    // Leaving is announced only when there is someone to tell: a match, a local session and a live
    // connection. In all other cases the level is torn down at once.
    if (ApplicationState::mode != ApplicationMode::SINGLE_PLAYER && link && link->clientConnected() &&
        ApplicationState::CONNECTED) {
        link->leaveGame();
        // The session stays up for 2 seconds after the announcement, before destroyGame stops it.
        // The method is named by a string here, so renaming it means changing this text too.
        invoke("destroyGame", 2.f);
        return;
    }
    destroyGame();
}

// Takes the level apart, stops the session and loads the menu, in that order. A step that throws a
// standard exception is logged and the next one still runs, so a half-built level can be left as
// well.
void UIHandler::destroyGame() {
    auto stepLogged = [](const std::string& what, auto&& action) {
        Log::info(what);
        try {
            action();
            Log::info(what + " OK");
        } catch (const std::exception& e) {
            Log::error(what + " FAILED: " + e.what());
        }
    };
    stepLogged("Destroying LevelInitializer", [] { destroy(LevelInitializer::singleton.operator->()); });
    stepLogged("Destroying LevelManager", [] { destroy(&LevelManager::singleton->gameObject()); });
    stepLogged("Destroying UIHandler", [this] { destroy(&gameObject()); });
    // This handler's own object has been handed to destroy by now. The rest uses only static
    // state, and code added below must not rely on the handler's fields.
    if (Device::isIos())
        stepLogged("Pausing AR Sesssion", [] {
            Engine* engine = Engine::current();
            if (ar::ArBridgeSystem* bridge = engine ? engine->find<ar::ArBridgeSystem>() : nullptr) bridge->arKit().pause();
        });
    if (ApplicationState::mode != ApplicationMode::SINGLE_PLAYER) {
        try {
            if (SessionLink* link = SessionLink::local()) link->stopSession();
        } catch (...) {
            // Stopping the network may fail on a connection that is already gone: nothing to do.
        }
    }
    SceneManager::loadScene("MainMenu");
}

// ----------------------------------------------------------------------------------- controls

void UIHandler::toggleSideMenu() {
    playClick();
    flip(sideMenuExpanded);
    flip(sideMenuCollapsed);
}

void UIHandler::toggleMusicState() {
    playClick();
    flip(musicOnButton);
    flip(musicOffButton);
    // The button just flipped is the state: if the on button is now showing, music is on. The
    // saved 1 or 0 is what start reads next time.
    bool on = visible(musicOnButton);
    Prefs::setInt(ApplicationState::PLAYER_PREFS_MUSIC_TOGGLE_KEY, on ? 1 : 0);
    if (audioSource) {
        if (on) audioSource->play();
        else audioSource->stop();
    }
}

void UIHandler::toggleSoundState() {
    flip(soundOnButton);
    flip(soundOffButton);
    bool on = visible(soundOnButton);
    Prefs::setInt(ApplicationState::PLAYER_PREFS_SOUND_TOGGLE_KEY, on ? 1 : 0);
    soundEffectVolume = on ? 1.f : 0.f;
    // The click comes last, after the volume has changed: switching effects on is confirmed by a
    // sound, switching them off is silent. The other toggles click first.
    playClick();
}

void UIHandler::toggleControlModeButton() {
    ApplicationState::controlType =
        ApplicationState::controlType == ControlType::AIM ? ControlType::TAP : ControlType::AIM;
    playClick();
    flip(controlModeAimButton);
    flip(controlModeTapButton);
    bool aim = ApplicationState::controlType == ControlType::AIM;
    // The stored numbers must match start, which takes 1 as aiming and anything else as tapping.
    Prefs::setInt(ApplicationState::PLAYER_PREFS_CONTROL_TYPE_KEY, aim ? 1 : 0);
    setActive(crosshairOverlay, aim);
}

void UIHandler::toggleConfirmExitPanel() { flip(confirmExitPanel); }

void UIHandler::toggleHelpARScanPanel() {
    playClick();
    flip(helpARScanPanel);
}

void UIHandler::toggleBigFollowCamPreviewPanel() {
    flip(bigFollowCamPreviewPanel);
    // The size is worked out at each opening, because the canvas or the preview card may have
    // changed since the last one.
    if (visible(bigFollowCamPreviewPanel)) fitBigPreview();
}

// Makes the big preview as large as its designed side allows without leaving the canvas or
// covering the small card. The panel must exist; the caller's visibility test ensures that.
void UIHandler::fitBigPreview() {
    auto* rect = bigFollowCamPreviewPanel->getComponent<RectTransform>();
    const Transform* parent = bigFollowCamPreviewPanel->transform().parent();
    if (!rect || !parent) return;
    // The designed side is remembered on the first opening, before sizeDelta is overwritten.
    // Reading it each time would start from the already reduced side, and the preview could never
    // grow back.
    if (bigPreviewSide_ <= 0.f) bigPreviewSide_ = rect->sizeDelta.x;
    constexpr float gap = 16.f;
    const Rect canvas = uiRectInCanvas(parent->gameObject());
    // A gap is kept above and below: on a canvas 720 high the side is at most 720 - 32 = 688.
    float side = std::min(bigPreviewSide_, canvas.height - 2.f * gap);
    // centred: each half must end short of the card in the lower-left corner
    if (followMePanel && followMePanel->activeInHierarchy())
        for (const Transform* child : followMePanel->transform().children()) {
            if (!child->gameObject().activeSelf()) continue;
            const float cardRight = uiRectInCanvas(child->gameObject()).max().x;
            // Being centred, the preview extends half its side to the left. With the centre at 640
            // and the card ending at 340, half may be 640 - 340 - 16 = 284, so the side is at most
            // 568. With several visible children the tightest limit holds.
            side = std::min(side, 2.f * (canvas.center().x - cardRight - gap));
        }
    // A card reaching past the centre would give a negative side, so the preview shrinks to
    // nothing instead.
    side = std::max(side, 0.f);
    rect->sizeDelta = Vec2(side, side);
}

void UIHandler::toggleARWorldSharePanel() {
    playClick();
    flip(ARWorldShareMainPanel);
}

// Both marks are set from the new value rather than flipped, so choosing the same answer twice
// changes nothing. The setting takes effect when the host confirms the placement.
void UIHandler::ARWorldShareNewStatus(bool newState) {
    Utility::setUseArKit2Multiplayer(newState);
    setSprite(ARWorldShareToggleNo, newState ? "button_checkmark_unchecked" : "button_checkmark_checked");
    setSprite(ARWorldShareToggleYes, newState ? "button_checkmark_checked" : "button_checkmark_unchecked");
}

void UIHandler::resetWorldMapping() {
    if (LevelInitializer* li = LevelInitializer::singleton.get()) li->resetWorldMapping();
}

void UIHandler::cancelSetupARWorld() {
    Log::info("Cancel setup AR world!");
    quitGame();
}

void UIHandler::skipButtonPressed() {
    // The panel opens even if it has no label to fill. The wording is set at each opening because
    // skipping has different consequences alone and in a match.
    setActive(confirmSkipPanel, true);
    if (!confirmSkipPanel) return;
    if (auto* label = confirmSkipPanel->getComponentInChildren<TextLabel>(true))
        label->text = ApplicationState::getLocalizedString(ApplicationState::mode == ApplicationMode::SINGLE_PLAYER
                                                               ? "game_action_skip_single_player"
                                                               : "game_action_skip_multiplayer");
}

void UIHandler::confirmSkip() {
    setActive(confirmSkipPanel, false);
    // In a match this device only asks. The target does not advance here, as the decision lies
    // with the session.
    if (ApplicationState::mode != ApplicationMode::SINGLE_PLAYER) {
        if (SessionLink* link = session()) link->askForSkip();
        return;
    }
    if (LevelManager* lm = LevelManager::singleton.get()) {
        // The penalty is applied before moving on, so it is already in the score if findNext
        // brings the round to its end.
        lm->punishSinglePlayerSkip();
        lm->findNext();
    }
}

void UIHandler::cancelSkip() { setActive(confirmSkipPanel, false); }

void UIHandler::voteForSkip() {
    if (SessionLink* link = session()) link->CmdVoteForSkip();
}

void UIHandler::acceptSkipVote() {
    // The question is closed before the answer is sent, so a second tap cannot send it again.
    hideAcceptSkipVotePanel();
    if (SessionLink* link = session()) link->CmdAcceptSkipVote();
}

void UIHandler::restartLevelTapped() {
    if (LevelManager* lm = LevelManager::singleton.get()) lm->restartLevel();
}

void TriggerGameStart::onStateExit(Animator&) {
    if (UIHandler* ui = UIHandler::singleton.get()) ui->startLevel();
}

TOV_STATE_BEHAVIOUR(TriggerGameStart);

TOV_COMPONENT(UIHandler, "the in-level interface controller");
// Publishes fields and methods under quoted names. Keep those names in step with whatever refers
// to them by text, such as the delayed destroyGame call in quitGame. The level root, music clip,
// audio source and animator are not listed, because awake and start look them up.
void UIHandler::describe(ComponentDescription<UIHandler>& d) {
    d.field("setupARHintPanel", &UIHandler::setupARHintPanel)
        .field("waitForClientsPanel", &UIHandler::waitForClientsPanel)
        .field("waitForOtherClientsPanel", &UIHandler::waitForOtherClientsPanel)
        .field("bigFollowCamPreviewPanel", &UIHandler::bigFollowCamPreviewPanel)
        .field("clientsListContent", &UIHandler::clientsListContent)
        .field("clientsCellTemplate", &UIHandler::clientsCellTemplate)
        .field("clientReadyCellTemplate", &UIHandler::clientReadyCellTemplate)
        .field("helpARScanPanel", &UIHandler::helpARScanPanel)
        .field("sideMenuExpanded", &UIHandler::sideMenuExpanded)
        .field("sideMenuCollapsed", &UIHandler::sideMenuCollapsed)
        .field("followMePanel", &UIHandler::followMePanel)
        .field("confirmSkipPanel", &UIHandler::confirmSkipPanel)
        .field("confirmExitPanel", &UIHandler::confirmExitPanel)
        .field("gameOverPanel", &UIHandler::gameOverPanel)
        .field("acceptSkipVotePanel", &UIHandler::acceptSkipVotePanel)
        .field("crosshairOverlay", &UIHandler::crosshairOverlay)
        .field("resetARSetupButton", &UIHandler::resetARSetupButton)
        .field("musicOnButton", &UIHandler::musicOnButton)
        .field("musicOffButton", &UIHandler::musicOffButton)
        .field("soundOnButton", &UIHandler::soundOnButton)
        .field("soundOffButton", &UIHandler::soundOffButton)
        .field("controlModeTapButton", &UIHandler::controlModeTapButton)
        .field("controlModeAimButton", &UIHandler::controlModeAimButton)
        .field("buttonPressSound", &UIHandler::buttonPressSound)
        .field("targetFoundSound", &UIHandler::targetFoundSound)
        .field("gameOverSound", &UIHandler::gameOverSound)
        .field("singlePlayerMedalPanel", &UIHandler::singlePlayerMedalPanel)
        .field("medal100", &UIHandler::medal100)
        .field("medal200", &UIHandler::medal200)
        .field("medal300", &UIHandler::medal300)
        .field("medal350", &UIHandler::medal350)
        .field("medal400", &UIHandler::medal400)
        .field("medal450", &UIHandler::medal450)
        .field("medal470", &UIHandler::medal470)
        .field("finalScoreText", &UIHandler::finalScoreText)
        .field("highestScoreText", &UIHandler::highestScoreText)
        .field("networkErrorPanel", &UIHandler::networkErrorPanel)
        .field("multiplayerMedalPanel", &UIHandler::multiplayerMedalPanel)
        .field("finalRankingMedal", &UIHandler::finalRankingMedal)
        .field("finalRankingText", &UIHandler::finalRankingText)
        .field("timeFinalMultiplayerText", &UIHandler::timeFinalMultiplayerText)
        .field("foundObjectsText", &UIHandler::foundObjectsText)
        .field("FoundItUI", &UIHandler::FoundItUI)
        .field("OtherPlayerFasterUI", &UIHandler::OtherPlayerFasterUI)
        .field("followCam", &UIHandler::followCam)
        .field("scoreText", &UIHandler::scoreText)
        .field("targetCountdownText", &UIHandler::targetCountdownText)
        .field("ARWorldShareMainPanel", &UIHandler::ARWorldShareMainPanel)
        .field("ARWorldShareButton", &UIHandler::ARWorldShareButton)
        .field("ARWorldShareToggleYes", &UIHandler::ARWorldShareToggleYes)
        .field("ARWorldShareToggleNo", &UIHandler::ARWorldShareToggleNo)
        .field("foundEggPanel", &UIHandler::foundEggPanel)
        .field("eggsLeftImage", &UIHandler::eggsLeftImage)
        .field("eggsLeftText", &UIHandler::eggsLeftText)
        .field("foundAllEggsPanel", &UIHandler::foundAllEggsPanel)
        .field("allEggsFound", &UIHandler::allEggsFound)
        .field("restartLevelButton", &UIHandler::restartLevelButton)
        .field("androidToastPanel", &UIHandler::androidToastPanel)
        .field("androidToastText", &UIHandler::androidToastText)
        .method("startLevel", &UIHandler::startLevel)
        .method("showAcceptSkipVotePanel", &UIHandler::showAcceptSkipVotePanel)
        .method("hideAcceptSkipVotePanel", &UIHandler::hideAcceptSkipVotePanel)
        .method("showNetworkError", &UIHandler::showNetworkError)
        .method("showWaitForClientsToBeReady", &UIHandler::showWaitForClientsToBeReady)
        .method("showWaitForOthers", &UIHandler::showWaitForOthers)
        .method("playFoundItTune", &UIHandler::playFoundItTune)
        .method("hidePanels", &UIHandler::hidePanels)
        .method("showLevel", &UIHandler::showLevel)
        .method("hideLevel", &UIHandler::hideLevel)
        .method("destroyGame", &UIHandler::destroyGame)
        .method("enableSetupARButton", &UIHandler::enableSetupARButton)
        .method("disableSetupARButton", &UIHandler::disableSetupARButton)
        .method("toggleSideMenu", &UIHandler::toggleSideMenu)
        .method("toggleMusicState", &UIHandler::toggleMusicState)
        .method("toggleSoundState", &UIHandler::toggleSoundState)
        .method("toggleControlModeButton", &UIHandler::toggleControlModeButton)
        .method("toggleConfirmExitPanel", &UIHandler::toggleConfirmExitPanel)
        .method("toggleHelpARScanPanel", &UIHandler::toggleHelpARScanPanel)
        .method("toggleBigFollowCamPreviewPanel", &UIHandler::toggleBigFollowCamPreviewPanel)
        .method("toggleARWorldSharePanel", &UIHandler::toggleARWorldSharePanel)
        .method("ARWorldShareNewStatus", &UIHandler::ARWorldShareNewStatus)
        .method("resetWorldMapping", &UIHandler::resetWorldMapping)
        .method("cancelSetupARWorld", &UIHandler::cancelSetupARWorld)
        .method("skipButtonPressed", &UIHandler::skipButtonPressed)
        .method("confirmSkip", &UIHandler::confirmSkip)
        .method("cancelSkip", &UIHandler::cancelSkip)
        .method("voteForSkip", &UIHandler::voteForSkip)
        .method("acceptSkipVote", &UIHandler::acceptSkipVote)
        .method("restartLevelTapped", &UIHandler::restartLevelTapped)
        .method("quitGame", &UIHandler::quitGame);
}

} // namespace tov
