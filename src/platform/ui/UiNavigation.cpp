/*
 * Keeps a pick among the pressable elements on the screen, and moves or presses it from pad, stick
 * and key input. On each update a pointer press first hides the frame, then the steps are
 * collected and run through move(), and submit or back comes last, so a press in the same frame
 * acts on the element just reached. The remembered element may have gone stale, so focused()
 * checks it against candidates(), which rebuilds the reachable list from the drawn elements on
 * each call.
 */
#include "platform/ui/UiNavigation.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/input/Gamepad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {
// An enabled Button decides alone: a non-interactable one makes the object unpressable even with
// an InputField beside it.
bool pressable(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    if (auto* b = go->getComponent<Button>(); b && b->enabled()) return b->isInteractable();
    if (auto* f = go->getComponent<InputField>(); f && f->enabled()) return f->isInteractable();
    return false;
}
Vec2 centre(const GameObject& go) {
    PixelRect r = uiScreenRect(go);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}
} // namespace

UiNavigation* UiNavigation::current() {
    // only root canvases are looked at: no search through a level's thousands of objects per frame
    for (Canvas* canvas : uitree::rootCanvases())
        if (auto* nav = canvas->gameObject().getComponent<UiNavigation>(); nav && nav->isActiveAndEnabled()) return nav;
    return nullptr;
}

std::vector<GameObject*> UiNavigation::candidates() {
    const std::vector<uitree::Element> elements = uitree::collectElements();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Ends one past the last full-screen pointer catcher, so that layer and everything drawn
    // before it are left out. With catchers at 0 and 7 among 12 elements, only 8 to 11 remain. The
    // half pixel of slack still counts a layer that misses the edge by rounding.
    size_t from = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const PixelRect& r = elements[i].screen;
        if (elements[i].raycastTarget && r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= w - 0.5f &&
            r.y + r.height >= h - 0.5f)
            from = i + 1;
    }
    std::vector<GameObject*> out;
    for (size_t i = from; i < elements.size(); ++i) {
        if (!elements[i].raycastTarget) continue;
        GameObject* handler = uiPointerHandler(elements[i].object);
        if (!pressable(handler) || std::find(out.begin(), out.end(), handler) != out.end()) continue;
        PixelRect r = uiScreenRect(*handler);
        if (r.width <= 0.f || r.height <= 0.f) continue;
        out.push_back(handler);
    }
    return out;
}

// Costs a walk of the drawn elements per call. An unreachable pick gives nullptr but is not
// forgotten: if a layer covers it and later goes away, the same element is returned again, unless
// another was picked meanwhile.
GameObject* UiNavigation::focused() const {
    GameObject* f = focused_.get();
    if (!pressable(f)) return nullptr;
    std::vector<GameObject*> reachable = candidates();
    return std::find(reachable.begin(), reachable.end(), f) != reachable.end() ? f : nullptr;
}

void UiNavigation::focus(GameObject* element) {
    focused_.reset(element);
    shown_ = element != nullptr;
}

bool UiNavigation::move(Direction direction) {
    std::vector<GameObject*> all = candidates();
    if (all.empty()) {
        shown_ = false;
        return false;
    }
    GameObject* from = focused();
    if (!from || !shown_) {
        // the first step shows where the frame is (the element nearest the middle when none yet)
        if (!from) {
            const Vec2 middle{Screen::width() * 0.5f, Screen::height() * 0.5f};
            float best = 1e30f;
            for (GameObject* c : all) {
                Vec2 d = centre(*c) - middle;
                float dist = d.x * d.x + d.y * d.y;
                if (dist < best) {
                    best = dist;
                    from = c;
                }
            }
        }
        focus(from);
        return true;
    }
    const Vec2 here = centre(*from);
    // Screen rectangles count from the bottom left, so up is positive y.
    const Vec2 dir = direction == Direction::Up     ? Vec2{0.f, 1.f}
                     : direction == Direction::Down ? Vec2{0.f, -1.f}
                     : direction == Direction::Left ? Vec2{-1.f, 0.f}
                                                    : Vec2{1.f, 0.f};
    // Within 45 degrees of the direction first (the nearest, sideways distance counting double);
    // only when nothing lies there, whatever is nearest on that side.
    GameObject* best = nullptr;
    bool bestInCone = false;
    float bestScore = 1e30f;
    for (GameObject* c : all) {
        if (c == from) continue;
        Vec2 d = centre(*c) - here;
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.f) continue;
        // Since dir has length 1, the dot product above is the distance ahead and this cross
        // product the distance sideways.
        float across = std::abs(d.x * dir.y - d.y * dir.x);
        bool inCone = across <= along;
        float score = along + 2.f * across;
        // An element in the cone replaces one outside it whatever the scores, and never the other
        // way round. Going right, offset (100, 30) scores 100 + 60 = 160 in the cone and beats
        // (40, 50), which scores 140 but lies outside, as 50 > 40.
        if ((inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            bestScore = score;
            bestInCone = inCone;
            best = c;
        }
    }
    if (best) focus(best);
    return true;
}

void UiNavigation::submit() {
    GameObject* f = focused();
    // While the frame is hidden nothing is pressed, so the user cannot trigger a pick they do not
    // see.
    if (!f || !shown_) return;
    if (auto* b = f->getComponent<Button>()) b->click();
    else if (auto* field = f->getComponent<InputField>()) field->activate();
}

// Released in frame 50, the keyboard counts again from frame 51, so the rest of frame 50 stays
// blocked even if update() runs after this call.
void UiNavigation::holdKeyboard(bool hold) {
    keyboardHeld_ = hold;
    if (!hold)
        if (Engine* e = Engine::current()) keyboardFrom_ = e->frameCount() + 1;
}

bool UiNavigation::keyboardActive() const {
    if (!keyboard || keyboardHeld_ || EventSystem::focusedInputField() || InputField::anyEndedByKeyThisFrame())
        return false;
    Engine* e = Engine::current();
    return !e || e->frameCount() >= keyboardFrom_;
}

void UiNavigation::update() {
    // a pointer in use: no frame until the next step
    if (Input::getMouseButtonDown(0)) shown_ = false;
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::getTouch(i).phase == TouchPhase::Began) shown_ = false;

    std::vector<Direction> steps;
    if (Gamepad::getButtonDown(PadButton::DPadUp)) steps.push_back(Direction::Up);
    if (Gamepad::getButtonDown(PadButton::DPadDown)) steps.push_back(Direction::Down);
    if (Gamepad::getButtonDown(PadButton::DPadLeft)) steps.push_back(Direction::Left);
    if (Gamepad::getButtonDown(PadButton::DPadRight)) steps.push_back(Direction::Right);

    // the left stick pushed over half way steps once, then again every repeatDelay while held
    const Vec2 stick = Gamepad::leftStick();
    const Engine* e = Engine::current();
    const double now = e ? e->timeAsDouble() : 0.0;
    if (std::max(std::abs(stick.x), std::abs(stick.y)) >= 0.5f) {
        const Direction d = std::abs(stick.x) > std::abs(stick.y) ? (stick.x > 0.f ? Direction::Right : Direction::Left)
                                                                  : (stick.y > 0.f ? Direction::Up : Direction::Down);
        // With repeatDelay 0.3, a push at 2.0 s steps at once and again from 2.3 s; a turn at 2.1
        // s steps immediately and moves the next repeat to 2.4 s. Letting go clears stickHeld_, so
        // a new push does not wait for nextRepeat_.
        if (!stickHeld_ || d != stickDirection_ || now >= nextRepeat_) {  // a new push, a turn, or a repeat
            steps.push_back(d);
            nextRepeat_ = now + repeatDelay;
        }
        stickHeld_ = true;
        stickDirection_ = d;
    } else {
        stickHeld_ = false;
    }

    const bool keys = keyboardActive();
    if (keys) {
        if (Input::getKeyDown(Key::UpArrow)) steps.push_back(Direction::Up);
        if (Input::getKeyDown(Key::DownArrow)) steps.push_back(Direction::Down);
        if (Input::getKeyDown(Key::LeftArrow)) steps.push_back(Direction::Left);
        if (Input::getKeyDown(Key::RightArrow)) steps.push_back(Direction::Right);
    }
    // Each step starts from where the one before ended; if the frame was hidden, the first is used
    // up by showing it.
    for (Direction d : steps) move(d);

    // Accept is tested first, so A and B pressed in the same frame only submit.
    if (Gamepad::getButtonDown(PadButton::A) ||
        (keys && (Input::getKeyDown(Key::Return) || Input::getKeyDown(Key::KeypadEnter)))) {
        submit();
    } else if (Gamepad::getButtonDown(PadButton::B)) {
        onBack.invoke();
    }
}

TOV_COMPONENT(UiNavigation, "moving between buttons with the gamepad or the arrow keys, with a frame on the picked one");
void UiNavigation::describe(ComponentDescription<UiNavigation>& d) {
    d.field("keyboard", &UiNavigation::keyboard, "the arrow keys and Return navigate too (true)")
        .field("onBack", &UiNavigation::onBack, "actions run by the pad's B button")
        .field("frameSprite", &UiNavigation::frameSprite, "the sliced picture of the frame (focus_frame)")
        .field("frameMargin", &UiNavigation::frameMargin, "how far the frame stands out, canvas units (10)")
        .field("repeatDelay", &UiNavigation::repeatDelay, "seconds between steps of a held stick (0.3)")
        .method("submit", &UiNavigation::submit);
}

} // namespace tov
