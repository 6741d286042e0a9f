#include "platform/input/Gestures.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace tov {

const char* gestureStateName(GestureState s) {
    switch (s) {
    case GestureState::Possible: return "Possible";
    case GestureState::Began: return "Began";
    case GestureState::Executing: return "Executing";
    case GestureState::Ended: return "Ended";
    case GestureState::Failed: return "Failed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "?";
}

// Calls the handler even when the state stays the same, which is how Executing reports every
// further step. reset() writes state_ directly, so going back to Possible is silent.
void Gesture::setState(GestureState s) {
    state_ = s;
    if (stateUpdated) stateUpdated(*this);
}

namespace {
// An empty list gives the zero vector instead of a division by zero.
Vec2 centroid(const std::vector<const GesturePoint*>& pts) {
    Vec2 c(0.f);
    for (auto* p : pts) c += p->position;
    return pts.empty() ? c : c / static_cast<float>(pts.size());
}
// The pointers refer into the caller's vector, so they are good only while that vector is left
// unchanged.
std::vector<const GesturePoint*> down(const std::vector<GesturePoint>& points) {
    std::vector<const GesturePoint*> out;
    for (auto& p : points)
        if (!p.ended) out.push_back(&p);
    return out;
}
// One hit without the tag is enough, even when a click-through element is hit as well.
bool startsOnInterface(Vec2 p) {
    for (GameObject* hit : EventSystem::raycastAll(p))
        if (hit->tag != "ClickThrough") return true;
    return false;
}
// Brings an angle difference into -pi..pi, so a small turn across the atan2 seam stays small: from
// 3.1 to -3.1 the raw difference is -6.2, which becomes about +0.083.
float wrapAngle(float a) {
    constexpr float pi = 3.14159265358979f;
    while (a > pi) a -= 2.f * pi;
    while (a < -pi) a += 2.f * pi;
    return a;
}
} // namespace

// ----------------------------------------------------------------------------------- tap

void TapGesture::process(const std::vector<GesturePoint>& points, float now) {
    auto active = down(points);
    if (!tracking_) {
        // Only a lone finger that came down this frame starts a tap; one left over from another
        // gesture has began false and is passed by.
        if (active.size() == 1 && active[0]->began) {
            tracking_ = true;
            spoiled_ = false;
            id_ = active[0]->id;
            start_ = active[0]->position;
            startTime_ = now;
        }
        // Ended lasts until the next call, then the state goes back to Possible, even if a new
        // press was picked up just above.
        if (state_ == GestureState::Ended) reset();
        return;
    }
    // A spoiled tap stays tracked until its finger lifts. It then ends without a callback.
    if (active.size() > 1) spoiled_ = true;
    const GesturePoint* mine = nullptr;
    for (auto& p : points)
        if (p.id == id_) mine = &p;
    // The finger vanished without an ended entry, as happens when the recogniser passes an empty
    // list, so the attempt is dropped.
    if (!mine) {
        tracking_ = false;
        return;
    }
    // Checked on every frame, not just at the lift: a finger that strays 25 pixels and comes back
    // is no tap under the default limit of 20.
    if (glm::distance(mine->position, start_) > maximumMovement) spoiled_ = true;
    if (mine->ended) {
        tracking_ = false;
        if (!spoiled_ && now - startTime_ <= maximumDuration) {
            focus_ = mine->position;
            setState(GestureState::Ended);
        }
    }
}

// ----------------------------------------------------------------------------------- pan

void PanGesture::process(const std::vector<GesturePoint>& points, float) {
    auto active = down(points);
    bool enough = static_cast<int>(active.size()) >= minimumNumberOfTouches &&
                  static_cast<int>(active.size()) <= maximumNumberOfTouches;
    if (!enough) {
        if (state_ == GestureState::Began || state_ == GestureState::Executing) {
            // The last movement was already reported, so it is cleared before Ended; a handler
            // that adds up deltas would otherwise count it twice.
            deltaX = deltaY = 0.f;
            setState(GestureState::Ended);
        }
        tracking_ = false;
        reset();
        return;
    }
    Vec2 c = centroid(active);
    focus_ = c;
    if (!tracking_ || active.size() != count_) {
        // A finger more or less moves the centroid: start measuring from here.
        tracking_ = true;
        count_ = active.size();
        // The threshold origin moves only while the pan has not begun. last_ is always replaced,
        // so a change of fingers never shows up as a jump in the deltas.
        if (state_ == GestureState::Possible) start_ = c;
        last_ = c;
        return;
    }
    Vec2 d = c - last_;
    last_ = c;
    if (state_ == GestureState::Possible) {
        // The distance is taken from the start, but last_ has already moved on, so the first delta
        // holds one frame's step only. With a threshold of 2, moves of 1.5 and 1.5 pixels begin
        // the pan on the second one, with a delta of 1.5 and not 3.
        if (glm::distance(c, start_) < threshold) return;
        deltaX = d.x;
        deltaY = d.y;
        setState(GestureState::Began);
        // Began is followed at once by Executing with the same deltas, so a handler that applies
        // movement in both states would apply this step twice.
        setState(GestureState::Executing);
        return;
    }
    if (d.x == 0.f && d.y == 0.f) return;
    deltaX = d.x;
    deltaY = d.y;
    setState(GestureState::Executing);
}

// ----------------------------------------------------------------------------------- scale

void ScaleGesture::process(const std::vector<GesturePoint>& points, float) {
    auto active = down(points);
    if (active.size() != 2) {
        if (state_ == GestureState::Began || state_ == GestureState::Executing) {
            scaleMultiplier = 1.f;
            setState(GestureState::Ended);
        }
        tracking_ = false;
        reset();
        return;
    }
    float dist = glm::distance(active[0]->position, active[1]->position);
    focus_ = centroid(active);
    if (!tracking_) {
        tracking_ = true;
        startDistance_ = lastDistance_ = dist;
        return;
    }
    if (state_ == GestureState::Possible) {
        // lastDistance_ is left alone below the threshold, so the first multiplier covers the
        // whole change since the start: 100, 105, then 112 pixels begins with 1.12.
        if (std::abs(dist - startDistance_) < threshold) return;
        scaleMultiplier = lastDistance_ > 0.f ? dist / lastDistance_ : 1.f;
        lastDistance_ = dist;
        setState(GestureState::Began);
        setState(GestureState::Executing);
        return;
    }
    if (dist == lastDistance_) return;
    // Two fingers on the same spot give a distance of 0; the multiplier is then 1 instead of a
    // division by zero.
    scaleMultiplier = lastDistance_ > 0.f ? dist / lastDistance_ : 1.f;
    lastDistance_ = dist;
    setState(GestureState::Executing);
}

// ----------------------------------------------------------------------------------- rotate

void RotateGesture::process(const std::vector<GesturePoint>& points, float) {
    auto active = down(points);
    if (active.size() != 2) {
        if (state_ == GestureState::Began || state_ == GestureState::Executing) {
            rotationRadians = 0.f;
            setState(GestureState::Ended);
        }
        tracking_ = false;
        reset();
        return;
    }
    Vec2 d = active[1]->position - active[0]->position;
    float angle = std::atan2(d.y, d.x);
    focus_ = centroid(active);
    if (!tracking_) {
        tracking_ = true;
        startAngle_ = lastAngle_ = angle;
        return;
    }
    if (state_ == GestureState::Possible) {
        // As with scale, lastAngle_ waits until the threshold is passed, so the first rotation
        // includes the turn made up to then.
        if (std::abs(wrapAngle(angle - startAngle_)) < threshold) return;
        rotationRadians = wrapAngle(angle - lastAngle_);
        lastAngle_ = angle;
        setState(GestureState::Began);
        setState(GestureState::Executing);
        return;
    }
    float delta = wrapAngle(angle - lastAngle_);
    if (delta == 0.f) return;
    rotationRadians = delta;
    lastAngle_ = angle;
    setState(GestureState::Executing);
}

// ----------------------------------------------------------------------------------- recogniser

void TouchGestureRecognizer::addGesture(std::shared_ptr<Gesture> gesture) {
    // Null and already registered gestures are ignored; a duplicate would be processed twice per
    // frame.
    if (gesture && std::find(gestures_.begin(), gestures_.end(), gesture) == gestures_.end())
        gestures_.push_back(std::move(gesture));
}

void TouchGestureRecognizer::removeGesture(const std::shared_ptr<Gesture>& gesture) {
    gestures_.erase(std::remove(gestures_.begin(), gestures_.end(), gesture), gestures_.end());
}

void TouchGestureRecognizer::update() {
    float now = Time::time();
    if (Input::touchCount() == 0 && mouseEmulation) {
        runMouse(now);
        return;
    }
    std::vector<GesturePoint> points;
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::getTouch(i);
        auto onUi = std::find(interfaceFingers_.begin(), interfaceFingers_.end(), t.fingerId);
        bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // The interface is asked only when the finger comes down. One that starts elsewhere and
        // slides over an element keeps driving gestures, and one that starts on an element stays
        // ignored wherever it goes.
        if (t.phase == TouchPhase::Began && startsOnInterface(t.position)) {
            if (onUi == interfaceFingers_.end()) interfaceFingers_.push_back(t.fingerId);
            continue;
        }
        if (onUi != interfaceFingers_.end()) {
            if (lifted) interfaceFingers_.erase(onUi);
            continue;
        }
        GesturePoint p;
        p.id = t.fingerId;
        p.position = t.position;
        p.began = t.phase == TouchPhase::Began;
        p.ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        points.push_back(p);
    }
    auto copy = gestures_;  // a handler may add or remove gestures
    for (auto& g : copy) g->process(points, now);
}

void TouchGestureRecognizer::runMouse(float now) {
    Vec3 m3 = Input::mousePosition();
    Vec2 m(m3.x, m3.y);
    bool shift = Input::getKey(Key::LeftShift) || Input::getKey(Key::RightShift);

    // A press that starts on the interface is the interface's until the buttons are let go.
    bool anyButton = Input::getMouseButton(0) || Input::getMouseButton(1) || Input::getMouseButton(2);
    // Asked only while no mouse drag is running, so a drag may pass over the interface without
    // being lost to it.
    if (mouseMode_ == 0 && !mouseOnInterface_ && anyButton && startsOnInterface(m)) mouseOnInterface_ = true;
    if (mouseOnInterface_) {
        if (!anyButton) mouseOnInterface_ = false;
        return;
    }

    // Which stand-in the mouse plays this frame.
    int mode = 0;
    if (Input::getMouseButton(0)) mode = shift ? 2 : 1;
    else if (Input::getMouseButton(2)) mode = 2;
    else if (Input::getMouseButton(1)) mode = 3;
    // Pressing shift during a left drag asks for mode 2 while mode 1 runs, so this frame becomes 0
    // and ends the pan. The next frame finds mouseMode_ at 0 and begins the two-finger pan as a
    // fresh press.
    if (mouseMode_ != 0 && mode != mouseMode_) mode = 0;  // a drag ends before another kind begins

    std::vector<GesturePoint> points;
    bool began = mode != 0 && mouseMode_ == 0;
    bool ended = mode == 0 && mouseMode_ != 0;
    // On the ending frame the old mode is still shown, so its points go out once more with ended
    // set; tap depends on this.
    int shown = ended ? mouseMode_ : mode;
    if (began) {
        mouseAngle_ = 0.f;
        mousePress_ = m;
    }
    // The fingers turn by the mouse's movement since the last frame, so holding still turns nothing.
    if (shown == 3 && !began && !ended) mouseAngle_ += (m.x - mouseLast_.x) * 0.01f;
    switch (shown) {
    case 1: points.push_back({1, m, began, ended}); break;
    case 2:
        // Two fingers side by side that move together: a two-finger pan, never a pinch or twist.
        points.push_back({1, m - Vec2(40.f, 0.f), began, ended});
        points.push_back({2, m + Vec2(40.f, 0.f), began, ended});
        break;
    case 3: {
        // Two fingers held still at the press point, turning about it.
        Vec2 arm(std::cos(mouseAngle_) * 60.f, std::sin(mouseAngle_) * 60.f);
        points.push_back({1, mousePress_ - arm, began, ended});
        points.push_back({2, mousePress_ + arm, began, ended});
        break;
    }
    default: break;
    }
    mouseLast_ = m;
    mouseMode_ = mode;

    auto copy = gestures_;
    for (auto& g : copy) {
        // On the desktop each mouse action drives only its own kind of gesture.
        bool twoFingerPan = false;
        if (auto* pan = dynamic_cast<PanGesture*>(g.get())) twoFingerPan = pan->minimumNumberOfTouches >= 2;
        bool isPan = dynamic_cast<PanGesture*>(g.get()) != nullptr;
        bool isTap = dynamic_cast<TapGesture*>(g.get()) != nullptr;
        bool isRotate = dynamic_cast<RotateGesture*>(g.get()) != nullptr;
        bool isScale = dynamic_cast<ScaleGesture*>(g.get()) != nullptr;
        // Pans are told apart by their minimum touch count, so a plain left drag never moves a
        // two-finger pan.
        bool wanted = (shown == 1 && ((isPan && !twoFingerPan) || isTap)) || (shown == 2 && isPan && twoFingerPan) ||
                      (shown == 3 && isRotate);
        if (isScale) {
            float wheel = Input::mouseScrollDelta().y;
            if (wheel != 0.f) {
                auto* s = static_cast<ScaleGesture*>(g.get());
                s->focus_ = m;
                // Notches multiply up: 2 gives 1.21, and -1 gives about 0.909, so equal turns up
                // and down cancel out.
                s->scaleMultiplier = wheel > 0.f ? std::pow(1.1f, wheel) : 1.f / std::pow(1.1f, -wheel);
                // A wheel turn has no duration, so the whole gesture runs within one frame. The
                // multiplier is the same in all three callbacks, and is set back to 1 only
                // afterwards.
                s->setState(GestureState::Began);
                s->setState(GestureState::Executing);
                s->setState(GestureState::Ended);
                s->reset();
                s->scaleMultiplier = 1.f;
            }
            continue;
        }
        // A gesture that isn't wanted gets an empty list rather than being skipped, so one still
        // running reports Ended and resets.
        g->process(wanted ? points : std::vector<GesturePoint>{}, now);
    }
}

// Handlers are not told, as reset() is silent. With mouseMode_ at 0, a button still held when
// updates resume counts as a new press.
void TouchGestureRecognizer::onDisable() {
    for (auto& g : gestures_) g->reset();
    mouseMode_ = 0;
}

TOV_COMPONENT(TouchGestureRecognizer, "recognises tap, pan, scale and rotate gestures from touches and the mouse");
void TouchGestureRecognizer::describe(ComponentDescription<TouchGestureRecognizer>& d) {
    d.field("mouseEmulation", &TouchGestureRecognizer::mouseEmulation, "drive gestures from the mouse without touches");
}

} // namespace tov
