#pragma once
// The interface system: pointer handling, clicks and typing, and the draw list, as a system of the
// engine (engine.add<UiSystem>(), after the InputSystem).
//
// Where it runs in a frame (see Engine.h for the engine's own order):
//
//   frame-start phase (after InputSystem: Input::beginFrame() made the queued events this frame's)
//     1. SafeArea components fit their rectangles; input fields show their text / placeholder
//     2. EventSystem::processFrame()     hover, press (selects; a press elsewhere ends an edit),
//                                        release over the pressed button = click: onClick runs here
//     3. the edited InputField takes this frame's typing, Backspace, Return / Escape (onEndEdit)
//   ... start(), fixedUpdate(), update(), routines, lateUpdate() of the game: they see this
//       frame's input and the results of this frame's clicks ...
//   late-update phase (after every component's lateUpdate, before the render phase draws it)
//     4. SafeArea and input fields again (the game may have changed them)
//     5. every root Canvas is laid out and the draw list is built (drawList())
//
// Everything here works without a window or GL: the draw list is plain data.

#include "platform/System.h"
#include "platform/ui/UiDraw.h"

namespace tov {

class UiSystem : public System {
public:
    /// Throws std::logic_error when `engine` has no InputSystem yet: input must come first.
    explicit UiSystem(Engine& engine);
    void frameStart() override;
    void lateUpdate() override;

    /// The draw list built in the late-update phase of the last frame (empty before the first).
    const UiDrawList& drawList() const { return drawList_; }

private:
    UiDrawList drawList_;
};

/// The draw list of the current engine's interface system (empty without one).
const UiDrawList& uiDrawList();
/// Builds the draw list of the interface as it is now (the interface system uses it; tests too).
UiDrawList buildUiDrawList();

} // namespace tov
