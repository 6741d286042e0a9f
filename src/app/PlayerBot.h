#pragma once
// The built-in player for --autoplay: it plays a round through the real input path. For each
// target it waits a human-like moment, then looks for it as the fairness check does: the target
// counts as visible when enough of its pixels show unhidden (LevelManager::kVisibleTargetPixels at
// 1280 x 720, outside the interface) and a tap there picks it through the seen-only pick; then
// it clicks there (with AR, where the level is table-sized, one such pixel will do). Until then
// it uses the view keys (Space brings the view to the target, the
// arrows zoom out, turn once round and come closer, stage by stage) and looks again; when no
// view shows the target it skips it through the skip question and logs why.
//
// With AR (the simulated phones) it first holds the phone up in the simulated room: it looks over
// the room until the table's plane appears and has grown, clicks the table's centre to place the
// level, and then plays by walking the phone around the table instead of using the view keys.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

#include <optional>
#include <string>

namespace tov {

class Camera;

class PlayerBot : public Component {
public:
    float minThinkSeconds = 0.6f;  // the pause before acting on a new target
    float maxThinkSeconds = 1.4f;

    void update() override;

    /// A pixel (from the bottom left) where `target` can be clicked with `camera`, if it is
    /// visible (LevelManager::kVisibleTargetPixels at this screen's size, unhidden, outside the
    /// interface, and a seen-only pick there reaches it).
    static std::optional<Vec2> findClickPoint(Camera& camera, GameObject& target);
    /// The same with at least `minPixels` screen pixels of it showing.
    static std::optional<Vec2> findClickPoint(Camera& camera, GameObject& target, float minPixels);

    static void describe(ComponentDescription<PlayerBot>& d);

private:
    enum class Phase { Waiting, Thinking, Searching, Clicking, Skipping };
    /// The AR placement, while it waits for a tap: moves the phone and taps the table. True while
    /// the bot is busy with it.
    bool placeWithAr();
    /// Moves the phone around the table while looking for the target (AR); `step` counts frames.
    void orbitPhone(int step);
    float arStartedAt_ = -1.f;
    Vec3 standAt_{0.f, 1.4f, 0.6f};  // where the phone was when the bot took it up
    float planeSeenAt_ = -1.f;
    int arTapStage_ = 0;
    Vec2 arTapPoint_{0.f};
    void pressKey(int key, bool down);
    void releaseKeys();
    bool clickButtonNamed(const std::string& objectName);

    Phase phase_ = Phase::Waiting;
    Ref<GameObject> target_;
    float readyAt_ = 0.f;
    int searchFrames_ = 0;
    int lookFrames_ = 0;  // search frames spent turning and zooming
    int heldKey_ = -1;
    Vec2 clickPoint_{0.f};
    int clickStage_ = 0;
    int skipStage_ = 0;
    float skipAt_ = 0.f;
    float acceptAt_ = -1.f;  // when to accept another player's skip vote
};

} // namespace tov
