#pragma once
// The round logic of the hunt: draws the targets of each round, marks the current one for the
// preview, decides whether a pick found it, runs the round clock (the single-player score),
// applies the skip penalty and ends the round. Its input side (where a pick's screen point comes
// from, and the view gestures and keys without AR) lives here too.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/input/Gestures.h"
#include "platform/render/Camera.h"

#include "platform/Input.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class LevelManager : public Component {
public:
    /// How far a pick reaches from the camera, in world units.
    static constexpr float kPickDistance = 200.f;
    /// A target counts as visible when at least this many of its pixels show unhidden at
    /// 1280 x 720 (scaled by the area of other screen sizes), where a tap picks it.
    static constexpr float kVisibleTargetPixels = 300.f;
    static float visiblePixelsNeeded(float screenWidth, float screenHeight) {
        return kVisibleTargetPixels * screenWidth * screenHeight / (1280.f * 720.f);
    }

    Ref<GameObject> currentTarget;
    Ref<GameObject> switchToTarget;  // debugging: set from outside, taken the next frame
    std::vector<int> remainingTargets;
    Ref<Camera> scaledCamera;
    Ref<GameObject> fallBackCam;
    bool useAllTargets = false;
    Vec3 debugFallbackCameraOffset{0.f, 0.f, 0.f};
    float singlePlayerCountdown = 0.f;
private:
    Ref<GameObject> MovingObjectsRoot;
    Ref<GameObject> levelRootObject;
public:
    Bounds levelRootBounds;
private:
    bool levelStarted = false;
public:
    bool isGameActive = false;
    int idxChosen = 0;
    int numberOfTargetsToFindPerRound = 5;
    std::vector<Ref<GameObject>> targetList;
    std::vector<int> notSelectedTargets;
private:
    std::vector<int> alreadySelectedTargets;
    bool allTargetsWereHunted = true;
    int targetsOriginalLayer = 0;
public:
    static inline Ref<LevelManager> singleton;
    Ref<GameObject> fbCamTarget;
private:
    std::shared_ptr<RotateGesture> rotateGesture;
    std::shared_ptr<PanGesture> panGesture;
    std::shared_ptr<PanGesture> panGesture2;
    std::shared_ptr<TapGesture> tapGesture;
    std::shared_ptr<ScaleGesture> scaleGesture;

public:
    // Counted for the round report (not part of the round rules).
    int foundThisRound = 0;
    int skippedThisRound = 0;

    // --- round logic ---
    void prepareForStart();
    void restartLevel();
    void findNext();
    void punishSinglePlayerSkip();
    /// A pick at a screen point (pixels from the bottom left, z = 0).
    void lookForObjectAtPosition(Vec3 position);
    void reInitTargets();
    bool selectNewTarget();
    void initTarget(int remainingTargetsCount);
    void setupCurrentTarget();
    void removeCurrentTarget();
    void showTargetFound();
    void hideTargetFound();
    void showOtherPlayerFoundTarget(const std::string& othersName);
    /// End of a multiplayer round: hide the level, wait 2 s, rank the players.
    Routine showGameOver();

    // --- input and view ---
    void setupGestures();
    void PanGestureCallback(Gesture& gesture);
    void PanGestureCallback2(Gesture& gesture);
    void ScaleGestureCallback(Gesture& gesture);
    void RotateGestureCallback(Gesture& gesture);
    void TapGestureCallback(Gesture& gesture);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// A question, the result or the help is open: the pad works the interface, not the view.
    bool padBlockedByInterface() const;

    static void describe(ComponentDescription<LevelManager>& d);

private:
    Camera* fallbackCamera() const;
    Camera* pickCamera() const;
    void handleInput();
    void keyboardViewControls();
    void padViewControls();
    bool pointerBelongsToInterface(std::optional<int> fingerId) const;
    void pickAt(Vec3 screenPoint);
    void pickAtCentre();
    /// Moves the pivot to `q`, or leaves it where it was when the view line through `q` misses
    /// the level's bounds.
    void movePivotChecked(Vec3 q);
    void setMovingObjectsEnabled(bool on);
    float levelTop() const { return levelRootBounds.max().y; }
    Ref<TouchGestureRecognizer> recognizer_;  // where the view gestures were added; may go first at teardown
    std::vector<Ref<Component>> frozenMovers_;  // switched off by the freeze, on again at the first target
    std::array<Key, 10> keys_{Key::W, Key::S, Key::A, Key::D, Key::LeftArrow, Key::RightArrow,
                              Key::UpArrow, Key::DownArrow, Key::Space, Key::H};  // the view keys, by KeyAction
};

/// Starts a round at once, without the countdown (bound to a control or an animation event).
class LevelOver : public Component {
public:
    void startOver();

    static void describe(ComponentDescription<LevelOver>& d);
};

} // namespace tov
