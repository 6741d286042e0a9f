// Game controllers: the scripted pad's frames, the dead zone, several pads as one, and a virtual SDL
// controller read through the window's own event pump.

#include "VirtualPad.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/input/Gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tov {
namespace {

class PadEvents : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
};

TEST_F(PadEvents, APressAndReleaseInOneFrameAreSeenInTwoFrames) {
    EXPECT_FALSE(Gamepad::connected());
    Gamepad::simulateConnected(true);
    Gamepad::simulateButton(PadButton::A, true);
    Gamepad::simulateButton(PadButton::A, false);
    Input::beginFrame();
    EXPECT_TRUE(Gamepad::connected());
    EXPECT_TRUE(Gamepad::getButtonDown(PadButton::A));
    EXPECT_TRUE(Gamepad::getButton(PadButton::A));
    EXPECT_FALSE(Gamepad::getButtonUp(PadButton::A));
    Input::beginFrame();
    EXPECT_FALSE(Gamepad::getButtonDown(PadButton::A));
    EXPECT_TRUE(Gamepad::getButtonUp(PadButton::A));
    EXPECT_FALSE(Gamepad::getButton(PadButton::A));
    Input::beginFrame();
    EXPECT_FALSE(Gamepad::getButtonUp(PadButton::A));
}

TEST_F(PadEvents, SticksHaveADeadZoneAndGrowFromItsEdge) {
    struct Case {
        float x, y;
        Vec2 expected;
    } cases[] = {
        {0.15f, 0.f, {0.f, 0.f}},       // inside the dead zone
        {0.1f, -0.15f, {0.f, 0.f}},     // both axes together, still inside by length
        {0.6f, 0.f, {0.5f, 0.f}},       // (0.6 - 0.2) / 0.8
        {0.f, -1.f, {0.f, -1.f}},       // full down
        {1.f, 1.f, {0.7071f, 0.7071f}}, // the corner reads at most length 1
    };
    Gamepad::simulateConnected(true);
    for (const Case& c : cases) {
        Gamepad::simulateAxis(PadAxis::LeftX, c.x);
        Gamepad::simulateAxis(PadAxis::LeftY, c.y);
        Input::beginFrame();
        EXPECT_NEAR(Gamepad::leftStick().x, c.expected.x, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(Gamepad::leftStick().y, c.expected.y, 1e-3f) << c.x << "," << c.y;
        EXPECT_EQ(Gamepad::rightStick(), Vec2(0.f));
    }
    Gamepad::simulateAxis(PadAxis::RightTrigger, 0.6f);
    Input::beginFrame();
    EXPECT_NEAR(Gamepad::getAxis(PadAxis::RightTrigger), 0.5f, 1e-4f);
}

TEST_F(PadEvents, UnpluggingAPadReleasesItsButtons) {
    Gamepad::simulateConnected(true);
    Gamepad::simulateButton(PadButton::Y, true);
    Gamepad::simulateAxis(PadAxis::LeftX, 1.f);
    Input::beginFrame();
    ASSERT_TRUE(Gamepad::getButton(PadButton::Y));
    Gamepad::simulateConnected(false);
    Input::beginFrame();
    EXPECT_FALSE(Gamepad::connected());
    EXPECT_FALSE(Gamepad::getButton(PadButton::Y));
    EXPECT_TRUE(Gamepad::getButtonUp(PadButton::Y));
    EXPECT_EQ(Gamepad::leftStick(), Vec2(0.f));
}

// A virtual controller of SDL's own, through the window's pump: the same path a plugged-in pad takes.
class PadThroughSdl : public ::testing::Test, protected test::VirtualPad {
protected:
    void SetUp() override {
        Input::reset();
        plugIn(320, 240);
    }
    void TearDown() override {
        unplug();
        window.reset();
        Input::reset();
    }
    /// One frame as the game runs it: pump the window's events, then start the input frame.
    void frame() {
        window->pumpEvents(engine);
        Input::beginFrame();
    }
    Engine engine;
};

TEST_F(PadThroughSdl, AVirtualControllersButtonsAndSticksReachTheGame) {
    for (int i = 0; i < 5 && !Gamepad::connected(); ++i) frame();
    ASSERT_TRUE(Gamepad::connected());

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_TRUE(Gamepad::getButtonDown(PadButton::A));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    frame();
    EXPECT_TRUE(Gamepad::getButtonUp(PadButton::A));
    EXPECT_TRUE(Gamepad::getButtonDown(PadButton::Y));

    // SDL's y grows downwards; ours is up: pushing the left stick away from the player is +y.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    frame();
    EXPECT_NEAR(Gamepad::leftStick().y, 1.f, 1e-3f);
    EXPECT_NEAR(Gamepad::rightStick().x, 1.f, 1e-3f);

    SDL_JoystickDetachVirtual(deviceIndex);
    deviceIndex = -1;
    for (int i = 0; i < 5 && Gamepad::connected(); ++i) frame();
    EXPECT_FALSE(Gamepad::connected());
    EXPECT_FALSE(Gamepad::getButton(PadButton::Y));
}

} // namespace
} // namespace tov
