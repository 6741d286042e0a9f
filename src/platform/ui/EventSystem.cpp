/*
 * Turns mouse and touch input into hover, presses, clicks, selection and text focus for the
 * interface. Each frame processFrame feeds pointer events to press and release, which find the
 * topmost element under the point and climb from it to the Button or InputField that handles it. A
 * press is remembered per pointer until its release, and a click needs both to resolve to the same
 * object. The static queries go through existing() and create nothing, while current() makes an
 * instance when none is found.
 */
#include "platform/ui/EventSystem.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace tov {

namespace {
Ref<EventSystem> g_cached;

/// The topmost element under `p` that catches the pointer, or nullptr.
GameObject* topHit(Vec2 p) {
    std::vector<uitree::Element> elements = uitree::collectElements();
    // Walks backwards because the last element collected counts as the topmost.
    for (size_t i = elements.size(); i-- > 0;)
        if (elements[i].raycastTarget && uitree::hits(elements[i], p)) return elements[i].object;
    return nullptr;
}

// An enabled Button decides alone; an InputField on the same object is asked only when there is no
// such button.
bool handlerInteractable(GameObject* handler) {
    if (!handler) return false;
    if (auto* b = handler->getComponent<Button>(); b && b->isActiveAndEnabled()) return b->isInteractable();
    if (auto* f = handler->getComponent<InputField>(); f && f->isActiveAndEnabled()) return f->isInteractable();
    return false;
}
} // namespace

// Climbs from the hit element to the nearest object with an enabled Button or InputField, so a hit
// on a button's label reaches the button. Only enabled() is tested: a button that is not
// interactable still ends the climb, and the press does not pass through to a handler further up.
GameObject* uiPointerHandler(GameObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (auto* b = go.getComponent<Button>(); b && b->enabled()) return &go;
        if (auto* f = go.getComponent<InputField>(); f && f->enabled()) return &go;
    }
    return nullptr;
}

// ----------------------------------------------------------------------------------- access

EventSystem* EventSystem::existing() {
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    // The cached instance counts only while it belongs to the current engine and is active;
    // otherwise the engine is searched again.
    if (EventSystem* es = g_cached.get(); es && &es->gameObject().engine() == engine && es->isActiveAndEnabled())
        return es;
    EventSystem* found = engine->findObjectOfType<EventSystem>();
    g_cached.reset(found);
    return found;
}

EventSystem& EventSystem::current() {
    if (EventSystem* es = existing()) return *es;
    Engine& engine = Engine::instance();
    GameObject* go = engine.createObject("EventSystem");
    auto* es = go->addComponent<EventSystem>();
    dontDestroyOnLoad(go);
    g_cached.reset(es);
    return *es;
}

// ----------------------------------------------------------------------------------- queries

bool EventSystem::isPointerOverGameObject() {
    if (!Input::mousePresent()) return false;
    Vec3 m = Input::mousePosition();
    return topHit({m.x, m.y}) != nullptr;
}

bool EventSystem::isPointerOverGameObject(int fingerId) {
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::getTouch(i);
        if (t.fingerId == fingerId) return topHit(t.position) != nullptr;
    }
    return false;
}

GameObject* EventSystem::currentSelectedGameObject() {
    EventSystem* es = existing();
    return es ? es->selected_.get() : nullptr;
}

void EventSystem::setSelectedGameObject(GameObject* object) { current().select(object); }

// Lists the hit objects topmost first. Only neighbouring repeats are merged: hits collected as A,
// A, B give B, A.
std::vector<GameObject*> EventSystem::raycastAll(Vec2 screenPos) {
    std::vector<uitree::Element> elements = uitree::collectElements();
    std::vector<GameObject*> out;
    for (size_t i = elements.size(); i-- > 0;) {
        const auto& e = elements[i];
        if (!e.raycastTarget || !uitree::hits(e, screenPos)) continue;
        if (out.empty() || out.back() != e.object) out.push_back(e.object);
    }
    return out;
}

bool EventSystem::hasCanvasRenderer(const GameObject& object) {
    return object.getComponent<UiImage>() || object.getComponent<RawImage>() || object.getComponent<TextLabel>();
}

InputField* EventSystem::focusedInputField() {
    EventSystem* es = existing();
    InputField* f = es ? es->focused_.get() : nullptr;
    // focused_ may still point to a field that has stopped being edited, so the field itself is
    // asked too.
    return f && f->isFocused() ? f : nullptr;
}

// ----------------------------------------------------------------------------------- selection

void EventSystem::select(GameObject* object) {
    // Selecting the object already being edited leaves its field active; any other object, or
    // null, ends the editing.
    if (InputField* f = focused_.get(); f && (!object || &f->gameObject() != object)) f->deactivate();
    selected_.reset(object);
    if (object)
        if (auto* f = object->getComponent<InputField>(); f && f->isInteractable()) focusField(f);
}

void EventSystem::focusField(InputField* field) {
    // Keeps the caret and focus time when the field being edited is pressed again.
    if (focused_.get() == field && field->focused_) return;
    if (InputField* old = focused_.get(); old && old != field) old->deactivate();
    focused_.reset(field);
    field->focused_ = true;
    field->caret_ = utf8Length(field->text);
    Engine* e = Engine::current();
    field->focusTime_ = e ? e->timeAsDouble() : 0.0;
    field->syncChildren();
}

// ----------------------------------------------------------------------------------- frames

void EventSystem::processFrame() {
    if (Input::mousePresent()) {
        updateHover();
        Vec3 m = Input::mousePosition();
        // The mouse uses pointer id -1, touches their finger id. Press comes before release, so a
        // button going down and up within one frame still clicks.
        if (Input::getMouseButtonDown(0)) press(-1, {m.x, m.y});
        if (Input::getMouseButtonUp(0)) release(-1, {m.x, m.y}, false);
    }
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::getTouch(i);
        if (t.phase == TouchPhase::Began) press(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Ended) release(t.fingerId, t.position, false);
        else if (t.phase == TouchPhase::Canceled) release(t.fingerId, t.position, true);
    }
    // Typing comes last, so it goes to the field that this frame's presses focused.
    if (InputField* f = focused_.get(); f && f->isFocused()) f->processTyping();
}

void EventSystem::updateHover() {
    Vec3 m = Input::mousePosition();
    GameObject* handler = uiPointerHandler(topHit({m.x, m.y}));
    if (hovered_.get() == handler) return;
    if (GameObject* old = hovered_.get())
        if (auto* b = old->getComponent<Button>()) b->highlighted_ = false;
    hovered_.reset(handler);
    if (handler)
        if (auto* b = handler->getComponent<Button>()) b->highlighted_ = true;
}

void EventSystem::press(int pointerId, Vec2 screenPos) {
    GameObject* handler = uiPointerHandler(topHit(screenPos));
    if (!handlerInteractable(handler)) handler = nullptr;
    Pointer& p = pointers_[pointerId];
    if (GameObject* old = p.pressed.get())  // a press we never saw end
        if (auto* b = old->getComponent<Button>()) b->pressed_ = false;
    p.pressed.reset(handler);
    // A press on empty space or on a handler that is not interactable arrives here as null, which
    // clears the selection and ends text editing.
    select(handler);
    if (handler)
        if (auto* b = handler->getComponent<Button>()) b->pressed_ = true;
}

void EventSystem::release(int pointerId, Vec2 screenPos, bool canceled) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    GameObject* pressed = it->second.pressed.get();
    // The entry goes before any early return or onClick, so the pointer is free again however the
    // press ends.
    pointers_.erase(it);
    if (!pressed) return;
    Button* button = pressed->getComponent<Button>();
    if (button) button->pressed_ = false;
    if (canceled || !button) return;
    // The handler is looked up afresh at the release point: sliding off and back on still clicks,
    // letting go elsewhere does not. Interactable is tested again because it may have changed
    // while held.
    if (uiPointerHandler(topHit(screenPos)) == pressed && button->isInteractable()) button->onClick.invoke();
}

TOV_COMPONENT(EventSystem, "pointer hover, presses, clicks, the selected element and the edited input field");

} // namespace tov
