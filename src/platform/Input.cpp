/*
 * Turns SDL events and scripted calls into input state that the getters poll once per frame. Both
 * sources append to one queue, and nothing in it reaches the getters until beginFrame. That call
 * clears the last frame's edges, then replays the queue in order until apply refuses an event; the
 * refused one and all behind it stay for the next frame. A press and release that arrive together
 * are thus seen in two successive frames. The state is one shared static object, while controller
 * events skip the queue and go straight to Gamepad.
 */
#include "platform/Input.h"

#include "platform/Device.h"
#include "platform/Screen.h"
#include "platform/input/Gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <vector>

namespace tov {
namespace {

// Sizes the per-key arrays and the name table, so Count has to stay the last entry of Key.
constexpr int kKeyCount = static_cast<int>(Key::Count);
constexpr int kButtonCount = 5;

/// One queued change, from SDL or from a script.
struct PendingEvent {
    enum Kind { Move, Button, Scroll, KeyChange, Text, Finger } kind = Move;
    // Window position for Move and Finger, but an amount to add for Scroll.
    Vec2 position{0.f};
    int index = 0;     // mouse button, or finger id
    bool down = false;
    Key key = Key::None;
    TouchPhase phase = TouchPhase::Began;
    std::string text;
};

struct InputState {
    std::deque<PendingEvent> queue;

    // Held lasts across frames; Down and Up are edges that beginFrame clears. apply allows one
    // change per key per frame, so Down and Up are never both set for the same key.
    std::array<bool, kKeyCount> keyHeld{}, keyDown{}, keyUp{};
    std::array<bool, kButtonCount> buttonHeld{}, buttonDown{}, buttonUp{};
    Vec2 mouse{0.f};
    Vec2 scroll{0.f};
    bool mouseSeen = false;
    std::vector<Touch> touches;
    std::vector<int> fingersChanged;  // went down or up this frame
    std::string text;
    // Set by the press of an editing key; text that follows then waits a frame.
    bool editKeyThisFrame = false;

    // SDL finger ids -> our small ids (lowest free first), kept from down to up
    std::map<SDL_FingerID, int> sdlFingers;
};

InputState& state() {
    static InputState s;
    return s;
}

bool validKey(Key k) { return k > Key::None && k < Key::Count; }
bool validButton(int b) { return b >= 0 && b < kButtonCount; }
// Keys whose order relative to typed text matters. A reader gets the frame's text as one string
// and the keys as separate flags, so it could not tell whether Backspace came before or after a
// character; apply keeps the two in different frames.
bool isEditingKey(Key k) {
    return k == Key::Backspace || k == Key::Delete || k == Key::Return || k == Key::KeypadEnter ||
           k == Key::Escape || k == Key::Tab || k == Key::LeftArrow || k == Key::RightArrow || k == Key::Home ||
           k == Key::End;
}

// The pointer goes into the touches vector, so it is good only until a touch is added or erased.
Touch* findTouch(InputState& s, int finger) {
    for (Touch& t : s.touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}
bool fingerChanged(const InputState& s, int finger) {
    return std::find(s.fingersChanged.begin(), s.fingersChanged.end(), finger) != s.fingersChanged.end();
}

/// Applies one event to the frame; false when it must wait for the next frame.
bool apply(InputState& s, const PendingEvent& e) {
    switch (e.kind) {
    case PendingEvent::Move:
        // Compares with all-false arrays, so a change of any button holds back the move, not just
        // one of the button being dragged.
        if (s.buttonDown != decltype(s.buttonDown){} || s.buttonUp != decltype(s.buttonUp){})
            return false;  // the press or release is seen where it happened
        s.mouse = e.position;
        s.mouseSeen = true;
        return true;
    case PendingEvent::Scroll:
        s.scroll += e.position;
        s.mouseSeen = true;
        return true;
    case PendingEvent::Button: {
        // An unusable event still returns true: false would leave it at the front of the queue and
        // block all input behind it for good.
        if (!validButton(e.index)) return true;
        s.mouseSeen = true;
        // Tested before the edge check, so a redundant press is swallowed at once instead of
        // costing a frame.
        if (s.buttonHeld[e.index] == e.down) return true;  // no change (a repeated press)
        if (s.buttonDown[e.index] || s.buttonUp[e.index]) return false;
        s.buttonHeld[e.index] = e.down;
        (e.down ? s.buttonDown : s.buttonUp)[e.index] = true;
        return true;
    }
    case PendingEvent::KeyChange: {
        if (!validKey(e.key)) return true;
        int k = static_cast<int>(e.key);
        if (s.keyHeld[k] == e.down) return true;
        if (s.keyDown[k] || s.keyUp[k]) return false;
        // With "ab", Backspace, "c" queued, the first frame gets "ab", the second the Backspace
        // press, the third "c". Releases and non-editing keys are not held back by text.
        if (e.down && isEditingKey(e.key) && !s.text.empty()) return false;
        s.keyHeld[k] = e.down;
        (e.down ? s.keyDown : s.keyUp)[k] = true;
        if (e.down && isEditingKey(e.key)) s.editKeyThisFrame = true;
        return true;
    }
    case PendingEvent::Text:
        if (s.editKeyThisFrame) return false;
        s.text += e.text;
        return true;
    case PendingEvent::Finger: {
        Touch* t = findTouch(s, e.index);
        bool changed = fingerChanged(s, e.index);
        switch (e.phase) {
        case TouchPhase::Began:
            // An ended touch stays in the list until the next beginFrame, so a new press with the
            // same id waits here until the old one has been removed.
            if (t && changed) return false;
            if (t) {  // already down: treat as a move
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                return true;
            }
            // Appended at the end, so getTouch indices follow the order of touching down and shift
            // when an earlier finger goes. Follow a finger by fingerId, not by index.
            s.touches.push_back({e.index, e.position, Vec2(0.f), TouchPhase::Began});
            s.fingersChanged.push_back(e.index);
            return true;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (!t) return true;
            if (changed) return false;  // went down (or up) this frame: seen where it happened
            // Deltas add up over the frame: moves from x 10 to 12 and then to 15 give 2 + 3 = 5.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // A finger that moves and comes back within one frame has a zero delta but keeps the
            // phase Moved from its first step.
            if (t->phase != TouchPhase::Began && t->deltaPosition != Vec2(0.f)) t->phase = TouchPhase::Moved;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!t) return true;
            // A tap whose down and up arrive together shows as Began in one frame and Ended in the
            // next.
            if (changed) return false;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // Only marked here, so game code can see the end for one frame; the next beginFrame
            // removes the touch.
            t->phase = e.phase;
            s.fingersChanged.push_back(e.index);
            return true;
        }
        return true;
    }
    }
    return true;
}

void push(PendingEvent e) { state().queue.push_back(std::move(e)); }

/// SDL window coordinates (top-left origin, window units) to our pixels (bottom-left origin).
Vec2 fromWindow(Uint32 windowId, float x, float y) {
    // Window units and pixels differ on high-density displays. With an 800x600 window and a
    // 1600x1200 screen both scales are 2, and (100, 50) becomes (200, 1200 - 1 - 100) = (200,
    // 1099). An unknown window or a zero size keeps the scale at 1.
    float sx = 1.f, sy = 1.f;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    return {x * sx, static_cast<float>(Screen::height()) - 1.f - y * sy};
}

// Right is 1 and middle is 2 here, whereas SDL numbers middle before right. Other buttons give -1
// and are dropped by the caller.
int sdlButtonIndex(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// Indexed by the Key value, so the order must match the enum exactly. Too few strings would still
// compile and leave null pointers at the end.
const char* const kKeyNames[kKeyCount] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "Space", "Return", "KeypadEnter", "Escape", "Backspace", "Delete", "Tab",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "Home", "End", "PageUp", "PageDown",
    "Plus", "Minus", "Equals", "KeypadPlus", "KeypadMinus",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

} // namespace

// ----------------------------------------------------------------------------------- feeding

void Input::processEvent(const SDL_Event& ev) {
    auto& s = state();
    switch (ev.type) {
    case SDL_MOUSEMOTION: {
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as touches already
        PendingEvent e;
        e.kind = PendingEvent::Move;
        e.position = fromWindow(ev.motion.windowID, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
        push(std::move(e));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = sdlButtonIndex(ev.button.button);
        if (b < 0 || ev.button.which == SDL_TOUCH_MOUSEID) break;
        // A move goes in ahead of the button so that mousePosition is the click point in the frame
        // of the press. It also means that two button events from SDL never share a frame, since
        // the second one's move waits.
        PendingEvent move;
        move.kind = PendingEvent::Move;
        move.position = fromWindow(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        push(std::move(move));
        PendingEvent e;
        e.kind = PendingEvent::Button;
        e.index = b;
        e.down = ev.type == SDL_MOUSEBUTTONDOWN;
        push(std::move(e));
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        PendingEvent e;
        e.kind = PendingEvent::Scroll;
        // SDL reports reversed values under a flipped direction; this turns them back.
        float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        e.position = Vec2(static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)) * flip;
        push(std::move(e));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key gives one getKeyDown, however long the system repeats it.
        if (ev.key.repeat) break;
        Key k = keyFromSdl(ev.key.keysym.sym);
        if (k == Key::None) break;
        PendingEvent e;
        e.kind = PendingEvent::KeyChange;
        e.key = k;
        e.down = ev.type == SDL_KEYDOWN;
        push(std::move(e));
        break;
    }
    case SDL_TEXTINPUT: {
        PendingEvent e;
        e.kind = PendingEvent::Text;
        e.text = ev.text.text;
        if (!e.text.empty()) push(std::move(e));
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int id = -1;
        if (auto it = s.sdlFingers.find(ev.tfinger.fingerId); it != s.sdlFingers.end()) {
            id = it->second;
        } else if (ev.type == SDL_FINGERDOWN) {
            // Takes the smallest free id: with 0 and 2 in use, the new finger gets 1.
            for (id = 0;; ++id) {
                bool used = false;
                for (auto& [sdl, ours] : s.sdlFingers) used = used || ours == id;
                if (!used) break;
            }
            s.sdlFingers[ev.tfinger.fingerId] = id;
        } else {
            break;  // a finger we never saw go down
        }
        // The id is freed on arrival, while the Ended event is still queued. A new finger may take
        // it at once; apply keeps the two touches in separate frames.
        if (ev.type == SDL_FINGERUP) s.sdlFingers.erase(ev.tfinger.fingerId);
        PendingEvent e;
        e.kind = PendingEvent::Finger;
        e.index = id;
        e.phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                  : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                            : TouchPhase::Moved;
        // SDL gives finger positions as 0 to 1 from the top left. On a 1000x500 screen (0.25, 0.2)
        // becomes (250, 400).
        e.position = {ev.tfinger.x * static_cast<float>(Screen::width()),
                      (1.f - ev.tfinger.y) * static_cast<float>(Screen::height())};
        push(std::move(e));
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        Gamepad::processEvent(ev);
        break;
    default:
        break;
    }
}

// Call once per frame before anything polls input; a second call would wipe edges nobody has read
// yet.
void Input::beginFrame() {
    auto& s = state();
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.scroll = Vec2(0.f);
    s.text.clear();
    s.editKeyThisFrame = false;
    s.fingersChanged.clear();
    // Must come before the loop below, which would turn ended touches into Stationary ones that
    // never leave.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.f);
    }
    // Stops at the first refusal rather than skipping it, which keeps the order across devices: a
    // key behind a waiting click waits too. Two fast SDL clicks in one batch take four frames:
    // down, up, down, up.
    while (!s.queue.empty()) {
        if (!apply(s, s.queue.front())) break;  // the rest waits for the next frame
        s.queue.pop_front();
    }
    Gamepad::beginFrame();
}

void Input::reset() {
    // Drops queued events, held keys and finger ids without reporting any release. A later key-up
    // counts as no change, and a finger still down is ignored until it touches down again.
    state() = InputState{};
    Gamepad::reset();
}

// ----------------------------------------------------------------------------------- keyboard

bool Input::getKey(Key key) { return validKey(key) && state().keyHeld[static_cast<int>(key)]; }
bool Input::getKeyDown(Key key) { return validKey(key) && state().keyDown[static_cast<int>(key)]; }
bool Input::getKeyUp(Key key) { return validKey(key) && state().keyUp[static_cast<int>(key)]; }
// Refers to the live buffer, which the next beginFrame clears and refills; copy it to keep it.
const std::string& Input::inputString() { return state().text; }

const char* Input::keyName(Key key) {
    int k = static_cast<int>(key);
    return k >= 0 && k < kKeyCount ? kKeyNames[k] : "None";
}

Key Input::keyFromSdl(int code) {
    // The three range mappings need A to Z, the digits and F1 to F12 to be consecutive in Key.
    // SDLK_c is 2 past SDLK_a, so it gives Key::A + 2, which is C.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_PLUS: return Key::Plus;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_KP_PLUS: return Key::KeypadPlus;
    case SDLK_KP_MINUS: return Key::KeypadMinus;
    default: return Key::None;
    }
}

// ----------------------------------------------------------------------------------- mouse

Vec3 Input::mousePosition() { return {state().mouse.x, state().mouse.y, 0.f}; }
bool Input::getMouseButton(int b) { return validButton(b) && state().buttonHeld[b]; }
bool Input::getMouseButtonDown(int b) { return validButton(b) && state().buttonDown[b]; }
bool Input::getMouseButtonUp(int b) { return validButton(b) && state().buttonUp[b]; }
Vec2 Input::mouseScrollDelta() { return state().scroll; }
// On mobile this turns true with the first applied mouse event, scripted ones included, and false
// again after reset.
bool Input::mousePresent() { return !Device::isMobile() || state().mouseSeen; }

// ----------------------------------------------------------------------------------- touches

int Input::touchCount() { return static_cast<int>(state().touches.size()); }
Touch Input::getTouch(int index) {
    auto& t = state().touches;
    // A bad index gives a default Touch, so compare with touchCount to tell it from a real one.
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

// ----------------------------------------------------------------------------------- scripted

void Input::simulateMouseMove(Vec2 screen) {
    PendingEvent e;
    e.kind = PendingEvent::Move;
    // Taken as it is: pixels from the bottom left, without the conversion SDL positions get.
    e.position = screen;
    push(std::move(e));
}

// Queues no move, so the press lands wherever the mouse is by then; call simulateMouseMove first
// to click at a point.
void Input::simulateMouseButton(int button, bool down) {
    PendingEvent e;
    e.kind = PendingEvent::Button;
    e.index = button;
    e.down = down;
    push(std::move(e));
}

void Input::simulateScroll(Vec2 delta) {
    PendingEvent e;
    e.kind = PendingEvent::Scroll;
    e.position = delta;
    push(std::move(e));
}

// Changes key state only; characters for inputString have to come from simulateText.
void Input::simulateKey(Key key, bool down) {
    PendingEvent e;
    e.kind = PendingEvent::KeyChange;
    e.key = key;
    e.down = down;
    push(std::move(e));
}

void Input::simulateText(std::string text) {
    // An empty event would add nothing, yet could hold up the queue for a frame behind an editing
    // key.
    if (text.empty()) return;
    PendingEvent e;
    e.kind = PendingEvent::Text;
    e.text = std::move(text);
    push(std::move(e));
}

// The id bypasses the SDL finger map but shares its number range, which real fingers fill from 0
// up; the same number means the same touch. Start with Began, as other phases for an unknown id
// are ignored.
void Input::simulateTouch(int fingerId, TouchPhase phase, Vec2 position) {
    PendingEvent e;
    e.kind = PendingEvent::Finger;
    e.index = fingerId;
    e.phase = phase;
    e.position = position;
    push(std::move(e));
}

} // namespace tov
