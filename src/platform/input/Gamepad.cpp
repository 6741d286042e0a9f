/*
 * Merges all connected game controllers, and a scripted one, into a single pad whose state changes
 * once per frame. SDL events and the simulate calls only append to a queue; beginFrame() clears
 * last frame's presses and releases and applies queued changes in order, and the getters read the
 * result. A button changes at most once per frame, so a quick tap is spread over two frames
 * instead of being lost. All of it works on one shared PadState without a lock, so the calls
 * belong on one thread, with beginFrame() ahead of the frame's queries.
 */
#include "platform/input/Gamepad.h"

#include "platform/Log.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>

namespace tov {
namespace {

// `Count` serves both as the array size and as the "no such button" value, so it has to stay
// behind the real buttons.
constexpr int kButtons = static_cast<int>(PadButton::Count);
constexpr int kAxes = static_cast<int>(PadAxis::Count);
constexpr int kScripted = -1;  // the source id of the scripted pad

// `index` is a PadButton or PadAxis value depending on `kind`; `down` matters for buttons and
// `value` for axes.
struct PadEvent {
    enum Kind { Added, Removed, Button, Axis } kind = Button;
    int source = kScripted;
    int index = 0;
    bool down = false;
    float value = 0.f;
};

// Buttons are kept per pad so that letting go on one pad doesn't release a button another pad
// still holds.
struct Source {
    std::array<bool, kButtons> held{};
};

struct PadState {
    std::deque<PadEvent> queue;
    std::map<int, Source> sources;  // connected pads by SDL instance id (kScripted for the script)
    // `held` is the merged state of all sources; `down` and `up` are its changes in the current
    // frame.
    std::array<bool, kButtons> held{}, down{}, up{};
    // Shared by all pads: the latest movement of an axis wins, whichever pad it came from.
    std::array<float, kAxes> raw{};
    // Changes as soon as SDL reports a pad, while `sources` follows when the queued event is
    // applied.
    std::map<int, SDL_GameController*> open;  // the SDL pads we opened, by instance id
};

PadState& pads() {
    static PadState s;
    return s;
}

bool anyHeld(const PadState& s, int b) {
    for (const auto& [id, src] : s.sources)
        if (src.held[static_cast<size_t>(b)]) return true;
    return false;
}

/// Applies one change; false when it must wait for the next frame.
bool apply(PadState& s, const PadEvent& e) {
    switch (e.kind) {
    case PadEvent::Added:
        // A repeated "added" leaves the buttons already held by that source as they are.
        s.sources.try_emplace(e.source);
        return true;
    case PadEvent::Removed: {
        auto it = s.sources.find(e.source);
        if (it == s.sources.end()) return true;
        // Tested for every button before anything is changed, so a removal that has to wait leaves
        // no half-applied state behind.
        for (int b = 0; b < kButtons; ++b)
            if (it->second.held[static_cast<size_t>(b)] && (s.down[static_cast<size_t>(b)] || s.up[static_cast<size_t>(b)]))
                return false;  // its release would be the second change of that button this frame
        s.sources.erase(it);
        // Buttons that no remaining pad holds are released, so pulling out a pad gives a normal
        // `up` for what was pressed on it.
        for (int b = 0; b < kButtons; ++b) {
            bool now = anyHeld(s, b);
            if (s.held[static_cast<size_t>(b)] && !now) s.up[static_cast<size_t>(b)] = true;
            s.held[static_cast<size_t>(b)] = now;
        }
        // Axis values aren't kept per pad, so they return to rest when the last source is gone.
        if (s.sources.empty()) s.raw.fill(0.f);
        return true;
    }
    case PadEvent::Button: {
        // Returning true drops the event; false would leave it at the head of the queue.
        if (e.index < 0 || e.index >= kButtons) return true;
        auto it = s.sources.find(e.source);
        if (it == s.sources.end()) it = s.sources.try_emplace(e.source).first;  // a button before its "added"
        auto b = static_cast<size_t>(e.index);
        if (it->second.held[b] == e.down) return true;
        bool before = s.held[b];
        it->second.held[b] = e.down;
        bool after = anyHeld(s, e.index);
        // If another pad holds the same button, the merged state doesn't change and there is no
        // press or release to report.
        if (before != after) {
            // The button already changed this frame. For down and up arriving together, the down
            // is applied now and the up next frame, so both are seen.
            if (s.down[b] || s.up[b]) {
                it->second.held[b] = !e.down;  // undo: the change waits for the next frame
                return false;
            }
            (after ? s.down : s.up)[b] = true;
            s.held[b] = after;
        }
        return true;
    }
    case PadEvent::Axis:
        if (e.index < 0 || e.index >= kAxes) return true;
        // Axes have no press or release, so several movements in one frame are all applied and the
        // last one stays.
        s.sources.try_emplace(e.source);
        s.raw[static_cast<size_t>(e.index)] = e.value;
        return true;
    }
    return true;
}

// Buttons without a counterpart become `Count`, which processEvent() drops.
PadButton fromSdlButton(int b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
    default: return PadButton::Count;
    }
}

PadAxis fromSdlAxis(int a) {
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return PadAxis::Count;
    }
}

Vec2 deadZoned(float x, float y) {
    Vec2 v(std::clamp(x, -1.f, 1.f), std::clamp(y, -1.f, 1.f));
    float len = glm::length(v);
    if (len <= Gamepad::kDeadZone) return Vec2(0.f);
    float scaled = std::min(1.f, (len - Gamepad::kDeadZone) / (1.f - Gamepad::kDeadZone));
    return v / len * scaled;
}

// Indexed by the PadButton value, so the order must match the enum.
const char* const kButtonNames[kButtons] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick",
                                            "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};

void push(PadEvent e) { pads().queue.push_back(e); }

} // namespace

void Gamepad::processEvent(const SDL_Event& ev) {
    auto& s = pads();
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is the device index here; the pad's events carry its instance id.
        SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
        if (!pad) {
            Log::warning(std::string("A game controller could not be opened: ") + SDL_GetError());
            break;
        }
        // The instance id identifies the pad in its later events, so it is the key from here on.
        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (s.open.count(id)) {
            SDL_GameControllerClose(pad);  // opened twice (added events can repeat): keep one reference
            break;
        }
        s.open[id] = pad;
        const char* name = SDL_GameControllerName(pad);
        Log::info(std::string("Game controller connected: ") + (name ? name : "(no name)"));
        push({PadEvent::Added, id, 0, false, 0.f});
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        int id = ev.cdevice.which;
        if (auto it = s.open.find(id); it != s.open.end()) {
            SDL_GameControllerClose(it->second);
            s.open.erase(it);
            Log::info("Game controller disconnected");
        }
        // Queued even for a pad that wasn't open; apply() ignores the removal of an unknown
        // source.
        push({PadEvent::Removed, id, 0, false, 0.f});
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadButton b = fromSdlButton(ev.cbutton.button);
        // Events of a pad that isn't open are ignored, so they can't bring back a source after its
        // removal.
        if (b == PadButton::Count || !s.open.count(ev.cbutton.which)) break;
        push({PadEvent::Button, ev.cbutton.which, static_cast<int>(b), ev.type == SDL_CONTROLLERBUTTONDOWN, 0.f});
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        PadAxis a = fromSdlAxis(ev.caxis.axis);
        if (a == PadAxis::Count || !s.open.count(ev.caxis.which)) break;
        // SDL's range is -32768 to 32767, so the lowest value comes out just below -1 and is
        // clamped when pushed.
        float v = static_cast<float>(ev.caxis.value) / 32767.f;
        if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;  // SDL's y grows downwards
        push({PadEvent::Axis, ev.caxis.which, static_cast<int>(a), false, std::clamp(v, -1.f, 1.f)});
        break;
    }
    default:
        break;
    }
}

void Gamepad::beginFrame() {
    auto& s = pads();
    // Cleared before the queue is applied, because apply() uses these flags to tell whether a
    // button has already changed this frame.
    s.down.fill(false);
    s.up.fill(false);
    while (!s.queue.empty()) {
        // The first change that must wait holds back everything behind it, which keeps the order.
        // A down, A up, B down gives A down in this frame, then A up and B down in the next.
        if (!apply(s, s.queue.front())) break;
        s.queue.pop_front();
    }
}

// Takes effect at once, without reporting releases for buttons that were held. Changes still in
// the queue are dropped.
void Gamepad::reset() {
    auto& s = pads();
    s.queue.clear();
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.raw.fill(0.f);
    s.sources.clear();
    for (auto& [id, pad] : s.open) s.sources.try_emplace(id);  // real pads stay plugged in
}

// The SDL handles close now, but the removals go through the queue, so held buttons are released
// in a later beginFrame().
void Gamepad::closeDevices() {
    auto& s = pads();
    for (auto& [id, pad] : s.open) {
        SDL_GameControllerClose(pad);
        s.queue.push_back({PadEvent::Removed, id, 0, false, 0.f});
    }
    s.open.clear();
}

// Counts applied sources, the scripted pad included, so a new pad shows after the next
// beginFrame().
bool Gamepad::connected() { return !pads().sources.empty(); }

bool Gamepad::getButton(PadButton b) {
    int i = static_cast<int>(b);
    // The range check makes `Count` read as not held instead of reading past the array.
    return i >= 0 && i < kButtons && pads().held[static_cast<size_t>(i)];
}
bool Gamepad::getButtonDown(PadButton b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < kButtons && pads().down[static_cast<size_t>(i)];
}
bool Gamepad::getButtonUp(PadButton b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < kButtons && pads().up[static_cast<size_t>(i)];
}

Vec2 Gamepad::leftStick() {
    auto& r = pads().raw;
    return deadZoned(r[static_cast<size_t>(PadAxis::LeftX)], r[static_cast<size_t>(PadAxis::LeftY)]);
}
Vec2 Gamepad::rightStick() {
    auto& r = pads().raw;
    return deadZoned(r[static_cast<size_t>(PadAxis::RightX)], r[static_cast<size_t>(PadAxis::RightY)]);
}

// A stick axis goes through the dead zone of its whole stick, so a small x still counts while y is
// far out. Triggers stand alone: with a dead zone of 0.2, a raw 0.6 reads 0.5.
float Gamepad::getAxis(PadAxis a) {
    switch (a) {
    case PadAxis::LeftX: return leftStick().x;
    case PadAxis::LeftY: return leftStick().y;
    case PadAxis::RightX: return rightStick().x;
    case PadAxis::RightY: return rightStick().y;
    case PadAxis::LeftTrigger:
    case PadAxis::RightTrigger: {
        float v = std::clamp(pads().raw[static_cast<size_t>(a)], 0.f, 1.f);
        return v <= kDeadZone ? 0.f : (v - kDeadZone) / (1.f - kDeadZone);
    }
    case PadAxis::Count: break;
    }
    return 0.f;
}

const char* Gamepad::buttonName(PadButton b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < kButtons ? kButtonNames[i] : "None";
}

// Scripted input takes the same queue as real pads, so it is seen after beginFrame() and follows
// the same one-change-per-frame rule.
void Gamepad::simulateConnected(bool on) { push({on ? PadEvent::Added : PadEvent::Removed, kScripted, 0, false, 0.f}); }

// No prior simulateConnected() is needed: applying a button adds the scripted source if it is
// absent.
void Gamepad::simulateButton(PadButton b, bool down) { push({PadEvent::Button, kScripted, static_cast<int>(b), down, 0.f}); }

void Gamepad::simulateAxis(PadAxis a, float value) {
    // std::clamp would let a NaN through, so a value that isn't finite is replaced by 0, the rest
    // position.
    push({PadEvent::Axis, kScripted, static_cast<int>(a), false, std::isfinite(value) ? std::clamp(value, -1.f, 1.f) : 0.f});
}

} // namespace tov
