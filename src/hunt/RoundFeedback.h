#pragma once
// What a round shows and plays beyond its rules: the hint button and its three layers (a glow over
// the target's region, a ring closing in around it, the view flying to it), a find that pops and
// sparkles while a small copy flies into a double of the preview card, the cross and buzz of a wrong
// click, the clock turning red and ticking near zero, the level help, the pad's hint and crosshair.
// None of it changes a score, the clock, a find or a skip: the round logic only tells it what
// happened (the static hooks below, no-ops while no feedback lives in the scene).
//
// The player's accessibility choices apply here: reduced motion (no flights, no bounces, no pulse:
// things appear in place) and high contrast (outlined ring, glow, cross and find mark).

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov {

struct RoundResult;

class RoundFeedback : public Component {
public:
    static inline Ref<RoundFeedback> instance;

    // --- scene data ---
    Ref<GameObject> hintButton;
    Ref<UiImage> hintButtonImage;    // greyed while the hint recharges
    Ref<TextLabel> hintButtonText;   // "HINT", or the seconds left
    Ref<GameObject> hintBarFill;     // grows from left to right as the hint recharges
    Ref<UiImage> hintGlow;
    Ref<UiImage> hintRing;
    Ref<GameObject> missMarks;       // the crosses of wrong clicks (a small pool of images)
    Ref<GameObject> sparkles;        // the stars of a find
    Ref<UiImage> foundMark;          // the outlined ring around a find (high contrast)
    Ref<GameObject> foundCopy;       // the preview camera's picture, flying from the find into the card
    Ref<GameObject> foundCard;       // a double of the preview card, shown in the pause after a find
    Ref<GameObject> lastFindBanner;  // the found-it banner over the result of the last find
    Ref<GameObject> levelHelpPanel;
    Ref<TextLabel> helpControlsText;
    Ref<TextLabel> hintsUsedText;    // on the single-player result
    Ref<GameObject> scorePanel;      // the clock's panel: pulses in the last 30 s
    Ref<TextLabel> scoreText;
    AudioClipRef missSound;
    AudioClipRef tickSound;
    AudioClipRef hintSound;
    float hintRechargeSeconds = 60.f;

    // --- the round ---
    int hintsUsed = 0;   // this round's hints (single player: free, but counted on the result)
    int hintLayer = 0;   // layers shown for the current target: 0 none, 1 glow, 2 ring, 3 flight

    // --- bound to controls ---
    /// The hint button (and H, or the key bound to it, and the pad's Y): the next layer, when charged.
    void hintTapped();
    void toggleLevelHelp();

    /// Seconds until the hint can be used again (0: ready).
    float hintSecondsLeft() const;
    bool hintReady() const;
    /// Closes the level help if it is open; true when it was (Escape / the pad's B close it first).
    bool closeLevelHelp();
    /// True while the view flies to the target.
    bool flying() const { return flight_.active; }
    /// The help's list of controls for this platform, as shown (rebuilt when the help opens).
    std::string controlsText() const;

    // --- hooks of the round logic and the interface ---
    static void roundStarted();
    /// A pick found `target` at `screenPoint` (pixels from the bottom left).
    static void noteFind(GameObject& target, Vec3 screenPoint);
    /// The found-it overlay is shown (single player's pause, or the finder's device in a match).
    static void findShown();
    /// The last find ended the single-player round (the result is up).
    static void lastFindShown();
    /// A pick while a target is hunted that found nothing (no target, no egg).
    static void missedPick(Vec3 screenPoint);
    /// A target is about to be marked: the found object is let go first.
    static void releaseFound();
    /// The single-player result is shown: the hints count goes on it and into `result`.
    static void gameOverShown(RoundResult& result);
    /// True while (or the frame after) a question, the result or the help took the pad: its A then
    /// pressed a button and selects nothing in the level.
    static bool padWorksTheInterface();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<RoundFeedback>& d);

private:
    struct Flight {
        bool active = false;
        float t = 0.f, duration = 1.f;
        Vec3 pivotFrom{0.f}, pivotTo{0.f};
        Vec3 offsetFrom{0.f}, offsetTo{0.f};  // camera position minus pivot
    };
    struct Mark {
        Ref<GameObject> object;
        float age = 99.f;
    };
    struct Found {
        Ref<GameObject> object;
        Vec3 scale{1.f};
        Ref<GameObject> copy;  // its look, far below the level, where only the preview camera sees it
        bool parked = false;
        float age = 99.f;
        Vec2 point{0.f};  // canvas units
        bool last = false;
    };

    Camera* viewCamera() const;
    /// Where `world` is on the canvas (canvas units from the bottom left), kept inside the screen;
    /// false when it is behind the camera (the point is then on the edge towards it).
    bool canvasPoint(Vec3 world, Vec2& out) const;
    Vec2 canvasSize() const;
    float canvasScale() const;
    static void place(GameObject& ui, Vec2 canvasPoint, float size);
    Vec3 targetCentre(GameObject& target) const;
    void startFlight(GameObject& target);
    void updateFlight(float dt);
    void updateHintVisuals(float dt);
    void updateHintButton();
    void updateFound(float dt);
    void updateMarks(float dt);
    void updateClock();
    void updatePadCrosshair();
    void updatePadNavigation();
    void onFind(bool last);
    void onMiss(Vec3 screenPoint);
    void release();
    void play(const AudioClipRef& clip);
    void hideHint();

    float now_ = 0.f;
    float hintReadyAt_ = 0.f;
    float layerAge_ = 0.f;
    Ref<GameObject> watched_;  // the target the hint layers belong to
    Flight flight_;
    Found found_;
    std::vector<Mark> marks_;
    size_t nextMark_ = 0;
    float lastMissAt_ = -99.f;
    Vec2 lastMissPoint_{-999.f};
    int lastTickSecond_ = -1;
    bool clockWarned_ = false;
    bool padCrosshair_ = false;  // the crosshair is shown because a pad is plugged in
    std::uint64_t padInterfaceFrame_ = 0;  // the last frame a panel held the pad (+1; 0: never)
    float gameOverCardAt_ = -1.f;  // when the held-back result card comes up
    bool reducedMotion_ = false;
    bool highContrast_ = false;
};

} // namespace tov
