/*
 * Runs the menu scene: restores the stored settings into the shared ApplicationState, moves
 * between panels by switching game objects on and off, and loads the scene of a chosen level.
 * start() has to set the language before it fetches any text, and it fills the level list that the
 * later level pages and details read. Paging, the detail card and the start button share three
 * values: the page number, the chosen index and the medal total, which is renewed whenever the
 * level menu opens. Settings have no model of their own here; mostly the visible one of two paired
 * buttons is the state, and each toggle writes it to Prefs at once.
 */
#include "menu/MainMenu.h"

#include "hunt/EasterEgg.h"
#include "menu/AccessibilityPanel.h"
#include "menu/ArChoice.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "state/Accessibility.h"
#include "state/ApplicationState.h"
#include "state/GameLanguage.h"

#include <algorithm>
#include <stdexcept>

namespace tov {

namespace {
// An empty reference is skipped, so a scene that leaves a field unset still works.
void show(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
bool visible(const Ref<GameObject>& go) { return go && go->activeSelf(); }
// Shows b exactly when a was showing, and a when it was not. b's own state is not consulted, so a
// pair that was out of step is back in step after one call: with both on, a goes off and b stays
// on.
void swapVisibility(const Ref<GameObject>& a, const Ref<GameObject>& b) {
    // Read before a is changed, since the next line would otherwise alter the answer used for b.
    bool aOn = visible(a);
    show(a, !aOn);
    show(b, aOn);
}
// Cuts blanks, tabs and line ends at both ends: "  Ann B " gives "Ann B". Text made of nothing
// else gives an empty string, because there is no first other character to start from.
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
} // namespace

void MainMenu::awake() {
    audioSource = gameObject().getComponent<AudioSource>();
    if (audioSource) audioSource->loop = true;
}

// Without an audio source or a sound this does nothing. Muting works through soundEffectVolume,
// which is 0 when sound effects are off, so callers need not ask.
void MainMenu::playClick() {
    if (audioSource && buttonPressSound) audioSource->playOneShot(buttonPressSound.clip, soundEffectVolume);
}

// The position in this list is the slot number on a page, 0 to 5, and updateSelectLevelOptions
// relies on it. Unset options stay in the list as null to keep the others in place, so each user
// must test the pointer.
std::vector<SingleLevelOption*> MainMenu::options() const {
    return {firstOption.get(), secondOption.get(), thirdOption.get(), fourthOption.get(), fifthOption.get(), sixthOption.get()};
}

void MainMenu::start() {
    if (versionText) versionText->text = std::string("v") + Device::appVersion();
    Prefs::setInt("countStarts", Prefs::getInt("countStarts", 0) + 1);

    // A second menu stops here, before it replaces the singleton or touches any setting below; the
    // start counter above has already gone up by then.
    if (singleton && singleton.get() != this) {
        Log::error("MainMenu ALREADY EXISTS!");
        throw std::runtime_error("MainMenu ALREADY EXISTS!");
    }
    singleton = this;
    // Takes over the amount held by ApplicationState, so the field's initial 5 does not outlast
    // this line.
    targetAmountValue = ApplicationState::multiplayerTargetsToSearch;

    // Must come before the first getLocalizedString call below: the default player name, the name
    // limit note and the difficulty texts in instantiateLevels() are all fetched in this language.
    ApplicationState::setGameLanguage(gameLanguageFor(Device::systemLanguage()));

    // -1 stands for no stored answer, so the question is put at each start until some other value
    // is stored under this key.
    if (Prefs::getInt(ApplicationState::PLAYER_PREFS_PRIVACY_CONSENT, -1) == -1) privacyButtonClicked();

    std::string storedName = Prefs::getString(ApplicationState::PLAYER_PREFS_NAME_KEY, "");
    // Trimming serves only to recognise a blank name. A name that passes is used as stored, with
    // any blanks around it.
    if (!trimmed(storedName).empty()) {
        ApplicationState::playerName = storedName;
        if (playerNameInputField) playerNameInputField->setTextWithoutNotify(storedName);
    } else {
        // The default name is neither stored nor written into the input field, so the next start
        // without a stored name fetches it again, in the language of that start.
        ApplicationState::playerName = ApplicationState::getLocalizedString("player_default_name");
    }
    // The number in the note comes from the field's own limit, so changing the limit needs no
    // change to the text.
    if (playerNameInputField && playerNameInputField->limitNote)
        if (auto* note = playerNameInputField->limitNote->getComponent<TextLabel>())
            note->text = replacePlaceholder(ApplicationState::getLocalizedString("name_limit_reached"),
                                            std::to_string(playerNameInputField->characterLimit));
    Accessibility::applyTextScale();
    show(quitButton, !Device::isMobile());

    if (audioSource) audioSource->clip = mainMenuBackgroundMusic;
    int music = Prefs::getInt(ApplicationState::PLAYER_PREFS_MUSIC_TOGGLE_KEY, -1);
    // Without a stored choice music is on. The clip was assigned just above, so play() has the
    // menu music to start.
    if (music == -1 || music == 1) {
        show(musicOnButton, true);
        show(musicOffButton, false);
        if (audioSource) audioSource->play();
    } else {
        show(musicOnButton, false);
        show(musicOffButton, true);
        if (audioSource) audioSource->stop();
    }

    // Effects are also on until the player chooses otherwise. toggleVolumeButton() stores 1 or 0,
    // and that number then serves directly as the volume: 1 is full, 0 is silent.
    int sound = Prefs::getInt(ApplicationState::PLAYER_PREFS_SOUND_TOGGLE_KEY, -1);
    if (sound == -1) {
        soundEffectVolume = 1.f;
        show(volumeOnButton, true);
        show(volumeOffButton, false);
    } else {
        show(volumeOnButton, sound == 1);
        show(volumeOffButton, sound == 0);
        soundEffectVolume = static_cast<float>(sound);
    }

    // Tapping is the default: no stored value (-1) and a stored 0 both lead to TAP, and only 1
    // selects AIM.
    ApplicationState::controlType = Prefs::getInt(ApplicationState::PLAYER_PREFS_CONTROL_TYPE_KEY, -1) == 1
                                        ? ControlType::AIM
                                        : ControlType::TAP;
    // The button on show names the mode in force, not the one a press would bring.
    bool aim = ApplicationState::controlType == ControlType::AIM;
    show(controlModeTapButton, !aim);
    show(controlModeAimButton, aim);

    // Runs before SUPPORTS_AR and NO_AR are read for the buttons below and for the logo in
    // backToStartMenu().
    ArChoice::apply();
    if (ApplicationState::SUPPORTS_AR) {
        show(ARNotAvailableText, false);
        show(AROnButton, !ApplicationState::NO_AR);
        show(AROffButton, ApplicationState::NO_AR);
    } else {
        show(AROnButton, false);
        show(AROffButton, false);
        show(ARNotAvailableText, true);
    }

    Log::info("Removing old network managers");
    // Network managers found from an earlier session are destroyed, and the three references are
    // cleared with them, so the menu starts with no session and holds nothing of the old one.
    for (GameObject* old : GameObject::findGameObjectsWithTag("NetworkManager")) destroy(old);
    networkManagerObject.reset();
    networkManager.reset();
    networkDiscovery.reset();

    // Both level panels are switched on while startPanel() runs on the options inside them, then
    // hidden again before the start menu is shown.
    show(selectedLevelPanel, true);
    if (selectedLevelPanel)
        if (auto* panel = selectedLevelPanel->getComponentInChildren<SingleLevelOption>()) panel->startPanel();
    show(selectedLevelPanel, false);
    show(levelMenuPanel, true);
    for (SingleLevelOption* o : options())
        if (o) o->startPanel();
    show(levelMenuPanel, false);

    // Comes after the settings because it picks the logo by NO_AR and plays the click at the
    // restored volume.
    backToStartMenu();
    instantiateLevels();
}

// ----------------------------------------------------------------------------------- panels

void MainMenu::backToStartMenu() {
    // Closes the panels listed here and no others: the level menu, the selected level and the
    // question panels have closing methods of their own. A new panel reached from the start menu
    // belongs in this list, or it stays open on the way back.
    playClick();
    settingsOpenedFromClientsList_ = false;
    show(startMenuPanel, true);
    // Exactly one logo shows, depending on NO_AR. toggleARModeButton() does not touch the logos,
    // so a change made in the settings appears when this runs again.
    show(mainLogo, !ApplicationState::NO_AR);
    show(mainLogoNOAR, ApplicationState::NO_AR);
    show(gameTypePanel, false);
    show(settingsPanel, false);
    show(impressumPanel, false);
    show(gamesListPanel, false);
    show(clientsListPanel, false);
    show(creditsPanel, false);
    show(accessibilityPanel, false);
}

void MainMenu::showGameTypeMenu() {
    playClick();
    show(startMenuPanel, false);
    show(gameTypePanel, true);
}

void MainMenu::showSettingsMenu() {
    playClick();
    // Has to be read before the player list is hidden two lines below; afterwards the answer would
    // be false every time, and closeSettingsMenu() would leave the lobby for the start menu.
    settingsOpenedFromClientsList_ = visible(clientsListPanel);
    show(startMenuPanel, false);
    show(clientsListPanel, false);
    show(settingsPanel, true);
}

void MainMenu::closeSettingsMenu() {
    // This path plays no click itself because backToStartMenu() does.
    if (!settingsOpenedFromClientsList_) {
        backToStartMenu();
        return;
    }
    // the host's lobby goes on while its settings are open: back to its player list
    playClick();
    settingsOpenedFromClientsList_ = false;
    show(settingsPanel, false);
    show(clientsListPanel, true);
}

void MainMenu::showImpressumPage() {
    show(startMenuPanel, false);
    show(impressumPanel, true);
}

// Serves both the privacy button and the first start, when no consent is stored yet.
void MainMenu::privacyButtonClicked() {
    if (adConsentDialog) adConsentDialog->showPrivacyDialog();
}

void MainMenu::toggleNetworkHelpPanel() { show(networkHelpPanel, !visible(networkHelpPanel)); }

void MainMenu::OnSinglePlayerTapped() {
    // The mode is set on this route only. Coming from multiplayer, the level menu opens with the
    // mode as it already stands.
    ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
    showLevelSelectionMenu();
}

void MainMenu::OnLevelSelectFromMultiplayerTapped() { showLevelSelectionMenu(); }

void MainMenu::showLevelSelectionMenu() {
    playClick();
    show(levelMenuPanel, true);
    // Counted anew at each opening, and before the page is filled, since the options receive this
    // total. The tov:: is needed because the member of the same name hides the function.
    totalMedalScore = tov::totalMedalScore(levels);
    if (totalMedalScoreText) totalMedalScoreText->text = "x" + std::to_string(totalMedalScore);
    // One before the first page, so that the step forward lands on page 0 and fills the options.
    levelSelectPage = -1;
    selectLevelForward();
}

void MainMenu::selectLevelForward() {
    playClick();
    // No upper limit is checked here; updateSelectLevelOptions() hides the forward button on the
    // last page, and likewise the previous button on page 0.
    levelSelectPage += 1;
    updateSelectLevelOptions();
}

void MainMenu::selectLevelPrevious() {
    playClick();
    levelSelectPage -= 1;
    updateSelectLevelOptions();
}

void MainMenu::backFromLevelSelectionPanel() {
    playClick();
    show(levelMenuPanel, false);
}

void MainMenu::closeSelectedLevel() { show(selectedLevelPanel, false); }

// ----------------------------------------------------------------------------------- settings

void MainMenu::setName(const std::string& newName) {
    Log::info("Set player name to '" + newName + "'");
    // Stored as given, blank or not; start() is where a blank name gives way to the default.
    Prefs::setString(ApplicationState::PLAYER_PREFS_NAME_KEY, newName);
    ApplicationState::playerName = newName;
}

void MainMenu::toggleVolumeButton() {
    swapVisibility(volumeOnButton, volumeOffButton);
    // Read after the swap, so this is the new state, which goes to Prefs and to the volume.
    bool on = visible(volumeOnButton);
    Prefs::setInt(ApplicationState::PLAYER_PREFS_SOUND_TOGGLE_KEY, on ? 1 : 0);
    soundEffectVolume = on ? 1.f : 0.f;
    // Played after the volume has changed: switching on is confirmed with a click, switching off
    // is silent.
    playClick();
}

void MainMenu::toggleMusicButton() {
    playClick();
    swapVisibility(musicOnButton, musicOffButton);
    // The new state after the swap. Music is started or stopped outright, whereas sound effects
    // are muted by volume.
    bool on = visible(musicOnButton);
    Prefs::setInt(ApplicationState::PLAYER_PREFS_MUSIC_TOGGLE_KEY, on ? 1 : 0);
    if (audioSource) {
        if (on) audioSource->play();
        else audioSource->stop();
    }
}

void MainMenu::toggleControlModeButton() {
    // Here ApplicationState decides and the buttons follow. They agree because start() showed the
    // button matching controlType and each press flips both.
    ApplicationState::controlType =
        ApplicationState::controlType == ControlType::AIM ? ControlType::TAP : ControlType::AIM;
    playClick();
    swapVisibility(controlModeAimButton, controlModeTapButton);
    Prefs::setInt(ApplicationState::PLAYER_PREFS_CONTROL_TYPE_KEY,
                  ApplicationState::controlType == ControlType::AIM ? 1 : 0);
}

void MainMenu::toggleARModeButton() {
    playClick();
    swapVisibility(AROnButton, AROffButton);
    // The off button being visible means AR is off. With the on button showing, a press swaps the
    // two, NO_AR becomes true and 1 is stored.
    ApplicationState::NO_AR = visible(AROffButton);
    Prefs::setInt(ApplicationState::PLAYER_PREFS_NO_AR, ApplicationState::NO_AR ? 1 : 0);
}

void MainMenu::resetEggHunt() {
    Log::info("EasterEggController reset!");
    EasterEggController::reset();
}

namespace {
/// How many eggs the player has found, in all levels.
int foundEggCount() {
    // Loaded first so the count reflects what is stored. If there is no list even then, the answer
    // is 0. Empty entries are not eggs: a list of "a", "" and "b" counts as 2.
    EasterEggController::loadFoundEggs();
    const auto& found = EasterEggController::foundEasterEggs;
    return found ? static_cast<int>(std::count_if(found->begin(), found->end(),
                                                  [](const std::string& id) { return !id.empty(); }))
                 : 0;
}
} // namespace

// The count is taken at every press, so the question names the present number of eggs. Nothing is
// reset here; that is left to resetEggHunt().
void MainMenu::askResetEggHunt() {
    playClick();
    if (eggResetQuestionText)
        eggResetQuestionText->text = replacePlaceholder(ApplicationState::getLocalizedString("eggs_reset_question"),
                                                        std::to_string(foundEggCount()));
    show(eggResetQuestionPanel, true);
}

void MainMenu::closeEggResetQuestion() { show(eggResetQuestionPanel, false); }

void MainMenu::showCreditsPage() {
    playClick();
    show(startMenuPanel, false);
    show(creditsPanel, true);
}

void MainMenu::showAccessibilityPanel() {
    playClick();
    show(settingsPanel, false);
    show(accessibilityPanel, true);
    // The page component sits on the menu's own object, not on the panel, and is refreshed each
    // time the panel opens.
    if (auto* page = gameObject().getComponent<AccessibilityPanel>()) page->refresh();
}

void MainMenu::askToQuit() {
    if (Device::isIos()) return;  // an iPhone app never quits itself
    playClick();
    show(quitQuestionPanel, true);
}

void MainMenu::closeQuitQuestion() {
    playClick();
    show(quitQuestionPanel, false);
}

void MainMenu::quitGame() {
    Log::info("Quitting from the main menu");
    if (Engine* e = Engine::current()) e->quit(0);
}

// ----------------------------------------------------------------------------------- going back

namespace {
/// The back, close or "no" button of an open panel (the first one found, nearest the panel).
Button* backButtonIn(GameObject& panel) {
    // Searches level by level rather than branch by branch, so a button directly in the panel wins
    // over one nested deeper. It looks at most four levels below the panel, which means a button
    // buried further down is not found.
    std::vector<GameObject*> level{&panel};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<GameObject*> next;
        for (GameObject* go : level) {
            for (Transform* c : go->transform().children()) {
                GameObject& child = c->gameObject();
                // A hidden child is dropped together with everything beneath it, so a button in a
                // closed part of the panel cannot be pressed.
                if (!child.activeSelf()) continue;
                // The match is by exact object name, so renaming such a button in the scene takes
                // it away from Escape. A button that cannot be used at the moment is passed over
                // and the search goes on.
                if (child.name == "Back Button" || child.name == "Close Button" || child.name == "No Button")
                    if (auto* b = child.getComponent<Button>(); b && b->isInteractable()) return b;
                next.push_back(&child);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}
} // namespace

bool MainMenu::goBackOnePanel() {
    // The canvas draws its children in order: the last open one is on top.
    std::vector<Transform*> children = gameObject().transform().children();
    // Counts down from the last child to the first. The test comes before the decrement, so the
    // unsigned index ends cleanly at 0 and an empty list skips the loop.
    for (size_t i = children.size(); i-- > 0;) {
        GameObject& panel = children[i]->gameObject();
        // The start menu is left for the end: it is the bottom of the stack, and Escape on it asks
        // about quitting.
        if (!panel.activeSelf() || &panel == startMenuPanel.get()) continue;
        if (Button* back = backButtonIn(panel)) {
            // Presses the real button instead of hiding the panel, so whatever that button is
            // wired to do happens for Escape as well.
            back->click();
            return true;
        }
        // a card without a way back (a notice to wait, the consent question) keeps Escape
        for (Transform* c : panel.transform().children())
            if (c->gameObject().name == "Card" && c->gameObject().activeSelf()) return false;
    }
    // Reached when no open panel took the key or held it back. On iOS the answer is false, as
    // askToQuit() would do nothing there.
    if (visible(startMenuPanel) && !Device::isIos()) {
        askToQuit();
        return true;
    }
    return false;
}

void MainMenu::update() {
    if (!Input::getKeyDown(Key::Escape)) return;
    // Escape belongs to a text field being edited. The second test covers a field that this same
    // key press has already closed in this frame; without it one press would end the typing and
    // also leave the panel.
    for (InputField* f : {playerNameInputField.get(), joinAddressInputField.get()})
        if (f && (f->isFocused() || f->endedByKeyThisFrame())) return;
    // The same rule for the accessibility page: a press used while it waits for a key must not
    // close the panel too.
    if (auto* page = gameObject().getComponent<AccessibilityPanel>();
        page && (page->capturingKey() || page->tookEscapeThisFrame()))
        return;
    goBackOnePanel();
}

// ----------------------------------------------------------------------------------- catalogue

void MainMenu::instantiateLevels() {
    // Emptied first, so a repeated call rebuilds the list instead of doubling it.
    levels.clear();
    std::vector<std::string> pictures;  // read together, before the loop asks for them one by one
    for (const CatalogueEntry& e : levelCatalogue()) pictures.push_back(e.previewPicture);
    Sprites::preload(pictures);
    for (const CatalogueEntry& e : levelCatalogue()) {
        Level l;
        l.levelName = e.levelName;
        // The text is fixed at this moment; a later change of language shows only after the list
        // is built again.
        l.levelDifficulty = ApplicationState::getLocalizedString(e.difficultyKey);
        l.sceneNameIdentifier = e.sceneName;
        // The scene name is part of the key, so renaming a scene leaves its stored best score
        // behind. A level never played has 0.
        l.highScore = Prefs::getInt(ApplicationState::PLAYER_PREFS_HIGHSCORE_PREFIX + e.sceneName, 0);
        // With a threshold of 0, isPlayable() holds for any total from 0 up, so no level built
        // here is locked by medals.
        l.medalsRequiredForUnlock = 0;
        l.previewImage = Sprites::get(e.previewPicture);
        // The test is required: a std::string must not be built from a null pointer. Regular
        // levels keep an empty optional.
        if (e.specialLevelId) l.specialLevelId = e.specialLevelId;
        levels.push_back(std::move(l));
    }
}

void MainMenu::updateSelectLevelOptions() {
    // Page p covers the levels 6p to 6p + 5. With 16 levels, page 2 starts at 12: options 0 to 3
    // show levels 12 to 15, options 4 and 5 are hidden, and the forward button goes because 18 is
    // not below 16.
    const int p = levelSelectPage;
    const int n = static_cast<int>(levels.size());
    show(levelSelectPreviousButton, p != 0);
    auto opts = options();
    // The first option is never hidden, since a page that the buttons can reach holds at least one
    // level.
    if (opts[0] && 6 * p < n) opts[0]->updateSingleLevelOptionState(levels[static_cast<size_t>(6 * p)], totalMedalScore);
    for (int k = 1; k <= 5; ++k) {
        SingleLevelOption* o = opts[static_cast<size_t>(k)];
        if (!o) continue;
        if (6 * p + k < n) {
            o->makeOptionVisible();
            o->updateSingleLevelOptionState(levels[static_cast<size_t>(6 * p + k)], totalMedalScore);
        } else {
            o->makeOptionInvisible();
        }
    }
    show(levelSelectForwardButton, 6 * p + 6 < n);
    if (GameObject* dots = levelPageDots.get()) {
        // Division rounded up: 16 levels give 21 / 6 = 3 pages, 18 give 23 / 6 = 3 and 19 give 24
        // / 6 = 4.
        const int pages = (n + 5) / 6;
        std::vector<Transform*> kids = dots->transform().children();
        for (size_t i = 0; i < kids.size(); ++i) {
            GameObject& dot = kids[i]->gameObject();
            // The scene supplies a fixed row of dots and the surplus ones are hidden. More pages
            // than dots would leave the last pages without one.
            dot.setActive(static_cast<int>(i) < pages);
            if (auto* img = dot.getComponent<UiImage>())
                img->color = static_cast<int>(i) == p ? Color{0.16f, 0.14f, 0.2f, 1.f} : Color{0.6f, 0.58f, 0.64f, 1.f};
        }
    }
}

void MainMenu::showSelectedLevel(int indexOfSelectedLevel) {
    // The argument is the slot on the page, not the catalogue index: slot 3 on page 1 is level 9.
    // The range check below catches slots past the end of a partly filled last page.
    int index = indexOfSelectedLevel + 6 * levelSelectPage;
    if (index < 0 || index >= static_cast<int>(levels.size())) {
        Log::error("MainMenu: there is no level at index " + std::to_string(index));
        return;
    }
    currentlySelectedLevel = index;
    const Level& level = levels[static_cast<size_t>(index)];
    // The designed size is remembered once, on the first call, with 0 meaning not yet known.
    // Measuring from the current size instead would start from an already shrunken title. The
    // lower limit is 60 percent of it: a title designed at 40 goes no smaller than 24.
    if (levelNameText) {
        // one line above the difficulty: a long name is drawn smaller instead
        if (levelNameFontSize_ <= 0.f) levelNameFontSize_ = levelNameText->fontSize;
        levelNameText->text = level.levelName;
        fitOnOneLine(*levelNameText, levelNameFontSize_, levelNameFontSize_ * 0.6f);
    }
    if (levelDifficultyText) levelDifficultyText->text = level.levelDifficulty;
    if (Device::isAndroid()) {
        if (levelNameText) levelNameText->fontStyle = FontStyle::Normal;
        if (levelDifficultyText) levelDifficultyText->fontStyle = FontStyle::Normal;
    }
    // The details open for a locked level too; only the start button is withheld.
    show(startGameButton, isPlayable(level, totalMedalScore));
    if (levelBestScoreText)
        levelBestScoreText->text = replacePlaceholder(ApplicationState::getLocalizedString("level_best_score"),
                                                      std::to_string(level.highScore));
    if (levelMedalsText)
        levelMedalsText->text = replacePlaceholder(ApplicationState::getLocalizedString("level_medals_earned"),
                                                   std::to_string(medalsForScore(level.highScore)));
    if (levelEggsText) {
        std::vector<std::string> eggs = levelEggIds(level.sceneNameIdentifier);
        int found = 0;
        // Counts only eggs listed for this scene, so the line reads like "2 / 5". A level without
        // eggs gets a sentence of its own rather than "0 / 0".
        for (const std::string& id : eggs)
            if (EasterEggController::getEggIsFound(id)) ++found;
        levelEggsText->text = eggs.empty() ? ApplicationState::getLocalizedString("level_no_eggs")
                                           : replacePlaceholder(ApplicationState::getLocalizedString("level_eggs_found"),
                                                                std::to_string(found) + " / " +
                                                                    std::to_string(eggs.size()));
    }
    show(selectedLevelPanel, true);
    // The detail card uses the same option component as the page slots and gets the same level and
    // total, so both judge it by equal values.
    if (selectedLevelPanel)
        if (auto* panel = selectedLevelPanel->getComponentInChildren<SingleLevelOption>())
            panel->updateSingleLevelOptionState(level, totalMedalScore);
}

// ----------------------------------------------------------------------------------- playing

void MainMenu::startGame() {
    // Also covers an empty list, where the initial index 0 refers to nothing.
    if (currentlySelectedLevel < 0 || currentlySelectedLevel >= static_cast<int>(levels.size())) return;
    startGame(levels[static_cast<size_t>(currentlySelectedLevel)].sceneNameIdentifier);
}

// The id is taken by value so that the routine owns it. startGame() may pass a string that lives
// in levels, and a reference could outlive it once the routine is suspended.
Routine MainMenu::tellServerSelectedLevel(std::string id) {
    // Having no sender is a normal case: it is logged and the routine ends, while the level starts
    // all the same.
    if (!playStatisticsSender) {
        Log::warning("No web client: the play statistics for '" + id + "' are not sent");
        co_return;
    }
    co_await playStatisticsSender(id);
}

void MainMenu::startGame(const std::string& id) {
    // The identifier is set before the load is requested, so it is already in place for the new
    // scene. The statistics routine is started but not awaited, so the level does not wait for an
    // answer.
    ApplicationState::selectedLevelIdentifier = id;
    startRoutine(tellServerSelectedLevel(id));
    SceneManager::loadScene(id);
}

TOV_COMPONENT(MainMenu, "the main menu: panels, settings, the level catalogue");
// Ties text names to members. A name here must keep its spelling, including "taget", wherever it
// is referred to by text. startGame is overloaded, so the cast selects the version without
// arguments, and Escape's action is listed through backOnePanel, which returns nothing. Members
// such as audioSource and levels are left out because awake() and start() fill them.
void MainMenu::describe(ComponentDescription<MainMenu>& d) {
    d.field("buttonPressSound", &MainMenu::buttonPressSound)
        .field("mainMenuBackgroundMusic", &MainMenu::mainMenuBackgroundMusic)
        .field("mainLogo", &MainMenu::mainLogo)
        .field("mainLogoNOAR", &MainMenu::mainLogoNOAR)
        .field("gamesListPanel", &MainMenu::gamesListPanel)
        .field("gameListContent", &MainMenu::gameListContent)
        .field("gameCellTemplate", &MainMenu::gameCellTemplate)
        .field("NetworkManagerPrefab", &MainMenu::NetworkManagerPrefab)
        .field("networkHelpPanel", &MainMenu::networkHelpPanel)
        .field("clientsListPanel", &MainMenu::clientsListPanel)
        .field("clientsListContent", &MainMenu::clientsListContent)
        .field("waitForHostToStartGamePanel", &MainMenu::waitForHostToStartGamePanel)
        .field("waitForHostToSetupARPanel", &MainMenu::waitForHostToSetupARPanel)
        .field("versionText", &MainMenu::versionText)
        .field("hostStartBlockerPanel", &MainMenu::hostStartBlockerPanel)
        .field("clientConnectErrorPanel", &MainMenu::clientConnectErrorPanel)
        .field("startMenuPanel", &MainMenu::startMenuPanel)
        .field("gameTypePanel", &MainMenu::gameTypePanel)
        .field("settingsPanel", &MainMenu::settingsPanel)
        .field("levelMenuPanel", &MainMenu::levelMenuPanel)
        .field("impressumPanel", &MainMenu::impressumPanel)
        .field("volumeOnButton", &MainMenu::volumeOnButton)
        .field("volumeOffButton", &MainMenu::volumeOffButton)
        .field("musicOnButton", &MainMenu::musicOnButton)
        .field("musicOffButton", &MainMenu::musicOffButton)
        .field("controlModeAimButton", &MainMenu::controlModeAimButton)
        .field("controlModeTapButton", &MainMenu::controlModeTapButton)
        .field("playerNameInputField", &MainMenu::playerNameInputField)
        .field("AROnButton", &MainMenu::AROnButton)
        .field("AROffButton", &MainMenu::AROffButton)
        .field("ARNotAvailableText", &MainMenu::ARNotAvailableText)
        .field("selectedLevelPanel", &MainMenu::selectedLevelPanel)
        .field("levelNameText", &MainMenu::levelNameText)
        .field("levelDifficultyText", &MainMenu::levelDifficultyText)
        .field("startGameButton", &MainMenu::startGameButton)
        .field("levelSelectForwardButton", &MainMenu::levelSelectForwardButton)
        .field("levelSelectPreviousButton", &MainMenu::levelSelectPreviousButton)
        .field("firstOption", &MainMenu::firstOption)
        .field("secondOption", &MainMenu::secondOption)
        .field("thirdOption", &MainMenu::thirdOption)
        .field("fourthOption", &MainMenu::fourthOption)
        .field("fifthOption", &MainMenu::fifthOption)
        .field("sixthOption", &MainMenu::sixthOption)
        .field("totalMedalScoreText", &MainMenu::totalMedalScoreText)
        .field("tagetAmount5Button", &MainMenu::tagetAmount5Button)
        .field("tagetAmount10Button", &MainMenu::tagetAmount10Button)
        .field("tagetAmount15Button", &MainMenu::tagetAmount15Button)
        .field("tagetAmount20Button", &MainMenu::tagetAmount20Button)
        .field("adConsentDialog", &MainMenu::adConsentDialog)
        .field("levelBestScoreText", &MainMenu::levelBestScoreText)
        .field("levelMedalsText", &MainMenu::levelMedalsText)
        .field("levelEggsText", &MainMenu::levelEggsText)
        .field("levelPageDots", &MainMenu::levelPageDots)
        .field("quitButton", &MainMenu::quitButton)
        .field("quitQuestionPanel", &MainMenu::quitQuestionPanel)
        .field("creditsPanel", &MainMenu::creditsPanel)
        .field("accessibilityPanel", &MainMenu::accessibilityPanel)
        .field("eggResetQuestionPanel", &MainMenu::eggResetQuestionPanel)
        .field("eggResetQuestionText", &MainMenu::eggResetQuestionText)
        .field("hostAddressText", &MainMenu::hostAddressText, "the host's addresses, for joiners to type")
        .field("joinAddressInputField", &MainMenu::joinAddressInputField, "the join-by-address field")
        .method("backToStartMenu", &MainMenu::backToStartMenu)
        .method("showGameTypeMenu", &MainMenu::showGameTypeMenu)
        .method("showSettingsMenu", &MainMenu::showSettingsMenu)
        .method("closeSettingsMenu", &MainMenu::closeSettingsMenu)
        .method("showImpressumPage", &MainMenu::showImpressumPage)
        .method("privacyButtonClicked", &MainMenu::privacyButtonClicked)
        .method("toggleNetworkHelpPanel", &MainMenu::toggleNetworkHelpPanel)
        .method("OnSinglePlayerTapped", &MainMenu::OnSinglePlayerTapped)
        .method("OnLevelSelectFromMultiplayerTapped", &MainMenu::OnLevelSelectFromMultiplayerTapped)
        .method("showLevelSelectionMenu", &MainMenu::showLevelSelectionMenu)
        .method("selectLevelForward", &MainMenu::selectLevelForward)
        .method("selectLevelPrevious", &MainMenu::selectLevelPrevious)
        .method("backFromLevelSelectionPanel", &MainMenu::backFromLevelSelectionPanel)
        .method("closeSelectedLevel", &MainMenu::closeSelectedLevel)
        .method("startGame", static_cast<void (MainMenu::*)()>(&MainMenu::startGame))
        .method("setName", &MainMenu::setName)
        .method("toggleVolumeButton", &MainMenu::toggleVolumeButton)
        .method("toggleMusicButton", &MainMenu::toggleMusicButton)
        .method("toggleControlModeButton", &MainMenu::toggleControlModeButton)
        .method("toggleARModeButton", &MainMenu::toggleARModeButton)
        .method("resetEggHunt", &MainMenu::resetEggHunt)
        .method("askResetEggHunt", &MainMenu::askResetEggHunt)
        .method("closeEggResetQuestion", &MainMenu::closeEggResetQuestion)
        .method("showCreditsPage", &MainMenu::showCreditsPage)
        .method("showAccessibilityPanel", &MainMenu::showAccessibilityPanel)
        .method("askToQuit", &MainMenu::askToQuit)
        .method("closeQuitQuestion", &MainMenu::closeQuitQuestion)
        .method("quitGame", &MainMenu::quitGame)
        .method("backOnePanel", &MainMenu::backOnePanel)
        .method("OnHostGameTapped", &MainMenu::OnHostGameTapped)
        .method("OnJoinGameTapped", &MainMenu::OnJoinGameTapped)
        .method("showClientListPanel", &MainMenu::showClientListPanel)
        .method("showGameListPanel", &MainMenu::showGameListPanel)
        .method("showWaitForHostToStartGame", &MainMenu::showWaitForHostToStartGame)
        .method("showWaitForHostToSetupAR", &MainMenu::showWaitForHostToSetupAR)
        .method("backToGamesType", &MainMenu::backToGamesType)
        .method("addGame", &MainMenu::addGame)
        .method("clearGamesList", &MainMenu::clearGamesList)
        .method("addClient", &MainMenu::addClient)
        .method("clearClientsList", &MainMenu::clearClientsList)
        .method("joinGame", &MainMenu::joinGame)
        .method("joinTypedAddress", &MainMenu::joinTypedAddress)
        .method("tagetAmountSetNewValue", &MainMenu::tagetAmountSetNewValue)
        .method("updateTargetAmountButtons", &MainMenu::updateTargetAmountButtons)
        .method("closeConnectionError", &MainMenu::closeConnectionError);
}

} // namespace tov
