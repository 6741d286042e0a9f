#pragma once
// The controller of the menu scene: restores the stored settings, picks the language, builds the
// level catalogue and switches between the menu's panels; it starts a level by loading its scene.

#include "menu/AdConsentDialog.h"
#include "menu/LevelCatalogue.h"
#include "menu/SingleLevelOption.h"
#include "net/MyNetworkDiscovery.h"
#include "net/MyNetworkManager.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace tov {

class MainMenu : public Component {
public:
    static inline Ref<MainMenu> singleton;

    AudioClipRef buttonPressSound;
    AudioClipRef mainMenuBackgroundMusic;
    Ref<AudioSource> audioSource;
    float soundEffectVolume = 1.f;
    Ref<GameObject> mainLogo;
    Ref<GameObject> mainLogoNOAR;
    Ref<GameObject> gamesListPanel;
    Ref<GameObject> gameListContent;
    Template gameCellTemplate;
    Template NetworkManagerPrefab;
    Ref<GameObject> networkHelpPanel;
    Ref<GameObject> clientsListPanel;
    Ref<GameObject> clientsListContent;
    Ref<GameObject> waitForHostToStartGamePanel;
    Ref<GameObject> waitForHostToSetupARPanel;
    Ref<TextLabel> versionText;
    Ref<GameObject> hostStartBlockerPanel;
    Ref<GameObject> clientConnectErrorPanel;
    Ref<GameObject> startMenuPanel;
    Ref<GameObject> gameTypePanel;
    Ref<GameObject> settingsPanel;
    Ref<GameObject> levelMenuPanel;
    Ref<GameObject> impressumPanel;
    Ref<GameObject> volumeOnButton;
    Ref<GameObject> volumeOffButton;
    Ref<GameObject> musicOnButton;
    Ref<GameObject> musicOffButton;
    Ref<GameObject> controlModeAimButton;
    Ref<GameObject> controlModeTapButton;
    Ref<InputField> playerNameInputField;
    Ref<GameObject> AROnButton;
    Ref<GameObject> AROffButton;
    Ref<GameObject> ARNotAvailableText;
    Ref<GameObject> selectedLevelPanel;
    Ref<TextLabel> levelNameText;
    Ref<TextLabel> levelDifficultyText;
    Ref<GameObject> startGameButton;
    Ref<GameObject> levelSelectForwardButton;
    Ref<GameObject> levelSelectPreviousButton;
    Ref<SingleLevelOption> firstOption, secondOption, thirdOption, fourthOption, fifthOption, sixthOption;
    Ref<TextLabel> totalMedalScoreText;
    int totalMedalScore = 0;
    int targetAmountValue = 5;
    Ref<GameObject> tagetAmount5Button, tagetAmount10Button, tagetAmount15Button, tagetAmount20Button;
    Ref<AdConsentDialog> adConsentDialog;
    std::vector<Level> levels;
    int currentlySelectedLevel = 0;
    int levelSelectPage = 0;
    Ref<GameObject> networkManagerObject;
    Ref<MyNetworkManager> networkManager;
    Ref<MyNetworkDiscovery> networkDiscovery;
    // the lobby beyond the broadcasts (often blocked on real Wi-Fi): a host shows its addresses,
    // a joiner can type one
    Ref<TextLabel> hostAddressText;
    Ref<InputField> joinAddressInputField;

    // --- more than the basic menu: level details, page dots, quitting, credits, questions ---
    Ref<TextLabel> levelBestScoreText;     // selected level: best score
    Ref<TextLabel> levelMedalsText;        // selected level: medals earned of seven
    Ref<TextLabel> levelEggsText;          // selected level: eggs found of those hidden there
    Ref<GameObject> levelPageDots;         // one dot per page, the page shown dark
    Ref<GameObject> quitButton;            // desktop only
    Ref<GameObject> quitQuestionPanel;
    Ref<GameObject> creditsPanel;
    Ref<GameObject> accessibilityPanel;
    Ref<GameObject> eggResetQuestionPanel;
    Ref<TextLabel> eggResetQuestionText;

    // --- navigation and settings ---
    void backToStartMenu();
    void showGameTypeMenu();
    void showSettingsMenu();
    /// The settings' back button: back to the host's player list when they were opened from it
    /// (the hosted game goes on meanwhile), otherwise to the start menu.
    void closeSettingsMenu();
    void showImpressumPage();
    void privacyButtonClicked();
    void toggleNetworkHelpPanel();
    void OnSinglePlayerTapped();
    void OnLevelSelectFromMultiplayerTapped();
    void showLevelSelectionMenu();
    void selectLevelForward();
    void selectLevelPrevious();
    void backFromLevelSelectionPanel();
    void closeSelectedLevel();
    /// The start button: plays the level at currentlySelectedLevel.
    void startGame();
    /// Plays the level scene `id` (also called by a joined player's session).
    void startGame(const std::string& id);
    void setName(const std::string& newName);
    void toggleVolumeButton();
    void toggleMusicButton();
    void toggleControlModeButton();
    void toggleARModeButton();
    void resetEggHunt();
    /// The egg reset button: asks first, saying what the reset forgets.
    void askResetEggHunt();
    void closeEggResetQuestion();
    void showCreditsPage();
    void showAccessibilityPanel();
    /// The quit button and Escape on the start menu: asks before quitting (never on iOS).
    void askToQuit();
    void closeQuitQuestion();
    /// Ends the game (the quit question's yes).
    void quitGame();
    /// Escape: presses the back, close or "no" button of the topmost open panel; on the start
    /// menu with nothing open over it, asks before quitting. Answers whether anything happened.
    bool goBackOnePanel();
    /// The same for a button or the pad's B.
    void backOnePanel() { goBackOnePanel(); }
    /// The click most buttons play (for the menu's other components).
    void playButtonClick() { playClick(); }

    // --- the multiplayer lobby (MainMenuLobby.cpp) ---
    void OnHostGameTapped();
    void OnJoinGameTapped();
    void showClientListPanel();
    void showGameListPanel();
    void showWaitForHostToStartGame();
    void showWaitForHostToSetupAR();
    void backToGamesType();
    void addGame(const std::string& name, const std::string& ip);
    void clearGamesList();
    void addClient(const std::string& name);
    void clearClientsList();
    /// Joins the host at `fromAddress` ("IP" or "IP:PORT"; without a port the game's port).
    void joinGame(const std::string& name, const std::string& fromAddress);
    /// The join-by-address button: joins the address typed into joinAddressInputField.
    void joinTypedAddress();
    void tagetAmountSetNewValue(int newValue);
    void updateTargetAmountButtons();
    void createNetworkManagerIfNeeded();
    void startNetworkDiscoveryServer();
    void startNetworkDiscoveryClient();
    void destroyNetworkManager();
    /// Shows clientConnectErrorPanel with the text of `messageKey`; a message already on screen
    /// stays (the first reason is the one that counts).
    void showConnectionError(const std::string& messageKey);
    /// The connection-error panel's button: hides it and goes back to the game types.
    void closeConnectionError();

    // --- the level catalogue ---
    void instantiateLevels();
    void updateSelectLevelOptions();
    void showSelectedLevel(int indexOfSelectedLevel);
    /// The statistics request for a level started from here.
    Routine tellServerSelectedLevel(std::string id);
    /// Sends the statistics request (the web client fills it in; without one nothing is sent).
    static inline std::function<Routine(const std::string&)> playStatisticsSender;

    void awake() override;
    void start() override;
    void update() override;

    static void describe(ComponentDescription<MainMenu>& d);

private:
    void playClick();
    bool settingsOpenedFromClientsList_ = false;
    float levelNameFontSize_ = 0.f;  // the selected level's title at its designed size
    std::vector<SingleLevelOption*> options() const;
};

} // namespace tov
