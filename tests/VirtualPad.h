#pragma once
// An offscreen window with a virtual SDL game controller plugged in: the pad's events take the path
// a real pad's take, through the window's own event pump.

#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tov::test {

class VirtualPad {
protected:
    /// Opens the window and plugs the pad in; skips the test where this machine has neither a
    /// window nor a game-controller layer. Call it last in SetUp.
    void plugIn(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        WindowOptions wo;
        wo.width = width;
        wo.height = height;
        wo.vsync = false;
        std::string error;
        window = Window::open(wo, error);
        if (!window) GTEST_SKIP() << "no window can be opened here: " << error;
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no game-controller layer here";
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    /// Pulls the pad out again (the window stays until the test lets it go).
    void unplug() {
        if (joystick) SDL_JoystickClose(joystick);
        joystick = nullptr;
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        deviceIndex = -1;
    }

    std::unique_ptr<Window> window;
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

} // namespace tov::test
