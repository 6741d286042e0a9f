#pragma once
// The touch-gesture recogniser: tap, pan (with a minimum number of touches), scale and rotate,
// each reporting its state (began, executing, ended) to a callback. It is fed by the touches of
// the current frame and, where there are none, by the mouse:
//
//   left drag            one-finger pan
//   shift + left drag,
//   or middle drag       two-finger pan
//   right drag           rotate (1 pixel = 0.01 radians)
//   mouse wheel          scale (one notch = x1.1 away from the player, /1.1 towards)
//   left click           tap (released within 0.5 s and 20 pixels)
//
// A finger or mouse press that begins on an interface element (one not tagged "ClickThrough")
// belongs to the interface: the recogniser ignores it until it is lifted.

#include "platform/Component.h"
#include "platform/Math.h"

#include <functional>
#include <memory>
#include <vector>

namespace tov {

enum class GestureState { Possible, Began, Executing, Ended, Failed };
/// "Possible", "Began", "Executing", "Ended" or "Failed".
const char* gestureStateName(GestureState s);

/// One finger (or the mouse standing in for one) as the recogniser sees it this frame.
struct GesturePoint {
    int id = 0;
    Vec2 position{0.f};  // pixels from the bottom left
    bool began = false;  // came down this frame
    bool ended = false;  // lifted this frame (still listed once)
};

class Gesture {
public:
    virtual ~Gesture() = default;
    GestureState state() const { return state_; }
    /// Called on every state change and on every update while executing.
    std::function<void(Gesture&)> stateUpdated;
    /// Where the gesture happens: the centroid of its touches (pixels from the bottom left).
    Vec2 focus() const { return focus_; }

protected:
    friend class TouchGestureRecognizer;
    /// Looks at this frame's points; `mouse` carries the desktop mapping.
    virtual void process(const std::vector<GesturePoint>& points, float now) = 0;
    void setState(GestureState s);
    void reset() { state_ = GestureState::Possible; }
    GestureState state_ = GestureState::Possible;
    Vec2 focus_{0.f};
};

class TapGesture : public Gesture {
public:
    float maximumDuration = 0.5f;  // seconds between down and up
    float maximumMovement = 20.f;  // pixels the finger may wander

protected:
    void process(const std::vector<GesturePoint>& points, float now) override;

private:
    bool tracking_ = false;
    int id_ = -1;
    Vec2 start_{0.f};
    float startTime_ = 0.f;
    bool spoiled_ = false;
};

class PanGesture : public Gesture {
public:
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 10;
    float threshold = 2.f;  // pixels before the pan begins
    /// Movement of the touches' centroid since the last update, in pixels.
    float deltaX = 0.f;
    float deltaY = 0.f;

protected:
    void process(const std::vector<GesturePoint>& points, float now) override;

private:
    bool tracking_ = false;
    Vec2 start_{0.f};
    Vec2 last_{0.f};
    size_t count_ = 0;
};

class ScaleGesture : public Gesture {
public:
    float threshold = 10.f;  // pixels the finger distance must change before it begins
    /// The finger distance now over the distance at the last update (1 = no change).
    float scaleMultiplier = 1.f;

protected:
    void process(const std::vector<GesturePoint>& points, float now) override;

private:
    bool tracking_ = false;
    float startDistance_ = 0.f;
    float lastDistance_ = 0.f;
};

class RotateGesture : public Gesture {
public:
    float threshold = 0.05f;  // radians before it begins
    /// Turn of the line between the two fingers since the last update, radians (counter-clockwise +).
    float rotationRadians = 0.f;

protected:
    void process(const std::vector<GesturePoint>& points, float now) override;

private:
    bool tracking_ = false;
    float startAngle_ = 0.f;
    float lastAngle_ = 0.f;
};

/// Runs the registered gestures every frame while enabled.
class TouchGestureRecognizer : public Component {
public:
    bool mouseEmulation = true;  // drive gestures from the mouse when no finger touches the screen

    void addGesture(std::shared_ptr<Gesture> gesture);
    void removeGesture(const std::shared_ptr<Gesture>& gesture);
    void removeAllGestures() { gestures_.clear(); }
    const std::vector<std::shared_ptr<Gesture>>& gestures() const { return gestures_; }

    void update() override;
    void onDisable() override;

    static void describe(ComponentDescription<TouchGestureRecognizer>& d);

private:
    void runMouse(float now);
    std::vector<std::shared_ptr<Gesture>> gestures_;
    std::vector<int> interfaceFingers_;  // fingers that came down on the interface
    bool mouseOnInterface_ = false;
    // desktop mapping state
    int mouseMode_ = 0;  // 0 none, 1 one-finger, 2 two-finger pan, 3 rotate
    Vec2 mouseLast_{0.f};   // the mouse position of the last frame
    float mouseAngle_ = 0.f;
    Vec2 mousePress_{0.f};  // where the right drag began: the twist turns about it
};

} // namespace tov
