#pragma once
// The in-level interface: heads-up texts, the target preview, overlays, the countdown, waiting
// panels, questions, the side menu switches, the game-over panels and the tear-down on leaving.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {

class ARCameraManager;
namespace ar {
class WorldMap;
}

class UIHandler : public Component {
public:
    // Set in start and not in awake, so code running earlier finds it empty and should test get()
    // first.
    static inline Ref<UIHandler> singleton;
    Ref<GameObject> setupARHintPanel;
    Ref<GameObject> waitForClientsPanel;
    Ref<GameObject> waitForOtherClientsPanel;
    Ref<GameObject> bigFollowCamPreviewPanel;
    Ref<GameObject> clientsListContent;
    // The two cell templates differ by readiness; CmdUpdateClientList copies one of them per
    // player.
    Template clientsCellTemplate;
    Template clientReadyCellTemplate;
    Ref<GameObject> helpARScanPanel;
    Ref<GameObject> sideMenuExpanded;
    Ref<GameObject> sideMenuCollapsed;
    Ref<GameObject> followMePanel;
    Ref<GameObject> confirmSkipPanel;
    Ref<GameObject> confirmExitPanel;
    Ref<GameObject> gameOverPanel;
    // Found on this object in start. Its runCountdown flag is what the countdown routine raises
    // and clears.
    Ref<Animator> countdownAnimator;
    Ref<GameObject> acceptSkipVotePanel;
    Ref<GameObject> crosshairOverlay;
    Ref<GameObject> resetARSetupButton;
    Ref<GameObject> musicOnButton;
    Ref<GameObject> musicOffButton;
    Ref<GameObject> soundOnButton;
    Ref<GameObject> soundOffButton;
    Ref<GameObject> controlModeTapButton;
    Ref<GameObject> controlModeAimButton;
    AudioClipRef buttonPressSound;
    AudioClipRef targetFoundSound;
    AudioClipRef gameOverSound;
    // Taken from the LevelSettings on the level root in awake, and handed to the audio source in
    // start.
    AudioClipRef levelBackgroundMusic;
    Ref<AudioSource> audioSource;
    // Scales one-shot effects only; the sound switch sets it to 0 or 1.
    float soundEffectVolume = 1.f;
    Ref<UiImage> singlePlayerMedalPanel;
    // The numbers are the score thresholds at which each medal unlocks.
    Ref<UiImage> medal100, medal200, medal300, medal350, medal400, medal450, medal470;
    Ref<TextLabel> finalScoreText;
    Ref<TextLabel> highestScoreText;
    Ref<GameObject> networkErrorPanel;
    Ref<GameObject> multiplayerMedalPanel;
    Ref<UiImage> finalRankingMedal;
    Ref<TextLabel> finalRankingText;
    Ref<TextLabel> timeFinalMultiplayerText;
    Ref<TextLabel> foundObjectsText;
    Ref<GameObject> FoundItUI;
    Ref<GameObject> OtherPlayerFasterUI;
    Ref<Camera> followCam;
    Ref<TextLabel> scoreText;
    Ref<TextLabel> targetCountdownText;
    Ref<GameObject> ARWorldShareMainPanel;
    Ref<GameObject> ARWorldShareButton;
    Ref<UiImage> ARWorldShareToggleYes;
    Ref<UiImage> ARWorldShareToggleNo;
    Ref<GameObject> foundEggPanel;
    Ref<GameObject> eggsLeftImage;
    Ref<TextLabel> eggsLeftText;
    Ref<GameObject> foundAllEggsPanel;
    Ref<TextLabel> allEggsFound;
    Ref<GameObject> restartLevelButton;
    // The object tagged LevelRoot, or null if the scene has none.
    Ref<GameObject> levelRootObject;
    // Optional source of the AR configuration used when a world map is loaded.
    Ref<ARCameraManager> _arCameraManager;
    Ref<GameObject> androidToastPanel;  // the short notice the Android toasts show in
    Ref<TextLabel> androidToastText;

    // --- called by the round logic, the placement and the session ---
    void setupARDone();
    /// A client restarts its AR session with the host's world map.
    void LoadWorldMapData(const std::vector<std::uint8_t>& serializedWorldMap);
    /// The host's answer to its world-map request: the map goes to the clients with the placement,
    /// or, without one, the ready marker.
    void OnWorldMapReceived(std::shared_ptr<const ar::WorldMap> worldMap, const std::string& error);
    void startLevel();
    Routine runCountdownAnimation();
    void hidePanels();
    void showLevel();
    void hideLevel();
    void showWaitForClientsToBeReady();
    void showWaitForOthers();
    void CmdUpdateClientList();
    void playFoundItTune();
    void showGameOverSinglePlayer(float finalScore);
    void showGameOverMultiPlayer(int foundObjects, float time, int finalRanking);
    void showAcceptSkipVotePanel();
    void hideAcceptSkipVotePanel();
    void showNetworkError();
    void destroyGame();
    void enableSetupARButton();
    void disableSetupARButton();

    // --- bound to controls ---
    void toggleSideMenu();
    void toggleMusicState();
    void toggleSoundState();
    void toggleControlModeButton();
    void toggleConfirmExitPanel();
    void toggleHelpARScanPanel();
    void toggleBigFollowCamPreviewPanel();
    void toggleARWorldSharePanel();
    // True selects sharing through the AR world map; the choice is stored through Utility and
    // shown by the two check marks.
    void ARWorldShareNewStatus(bool newState);
    void resetWorldMapping();
    void cancelSetupARWorld();
    void skipButtonPressed();
    void confirmSkip();
    void cancelSkip();
    void voteForSkip();
    void acceptSkipVote();
    void restartLevelTapped();
    void quitGame();

    void awake() override;
    void start() override;
    /// Escape (or the pad's B) goes back one step: see backOneStep.
    void update() override;
    /// Closes the panel on top (questions, the help, the big preview, the side menu); with none
    /// open, opens the exit question.
    void backOneStep();

    static void describe(ComponentDescription<UIHandler>& d);

private:
    void playClick();
    void playEffect(const AudioClipRef& clip);
    std::vector<GameObject*> setupARButtons(bool includeInactive) const;
    void showAndroidToasts();
    /// Shrinks the opened big preview on a narrow screen so that it stays clear of the small
    /// preview card (still pressable beside it); never larger than designed.
    void fitBigPreview();
    float bigPreviewSide_ = 0.f;  // the designed side, read the first time it opens
    /// Host: asks the AR session for its world map (answered in OnWorldMapReceived).
    void requestWorldMap();
    /// Host: the 5-byte ready marker instead of a world map.
    void sendReadyMarker();
};

/// The countdown state's behaviour: when the countdown animation leaves its state, the round starts.
class TriggerGameStart : public StateMachineBehaviour {
public:
    // Does nothing if no handler is registered at that moment.
    void onStateExit(Animator&) override;
};

} // namespace tov
