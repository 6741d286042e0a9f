#pragma once
// The interface system: input, pointer handling and the draw list, hooked into the engine's frame.
//
// Where it runs in a frame (see Engine.h for the engine's own order):
//
//   frame-start hook (before anything else of the frame)
//     1. Input::beginFrame()             the queued SDL and scripted events become this frame's state
//     2. SafeArea components fit their rectangles; input fields show their text / placeholder
//     3. EventSystem::processFrame()     hover, press (selects; a press elsewhere ends an edit),
//                                        release over the pressed button = click: onClick runs here
//     4. the edited InputField takes this frame's typing, Backspace, Return / Escape (onEndEdit)
//   ... start(), fixedUpdate(), update(), routines, lateUpdate() of the game: they see this
//       frame's input and the results of this frame's clicks ...
//   frame-end hook (before the renderer's hook when installUi was called first)
//     5. SafeArea and input fields again (the game may have changed them)
//     6. every root Canvas is laid out and the draw list is built (uiDrawList())
//
// Everything here works without a window or GL: the draw list is plain data.

#include "platform/ui/UiDraw.h"

namespace tov {

class Engine;

/// Installs the interface system's frame-start and frame-end hooks on `engine` (once per engine;
/// a second call on the same engine adds nothing that runs twice).
void installUi(Engine& engine);
/// The draw list built at the end of the last frame (empty before the first).
const UiDrawList& uiDrawList();
/// Builds the draw list of the interface as it is now (the frame-end hook uses it; tests too).
UiDrawList buildUiDrawList();

} // namespace tov
