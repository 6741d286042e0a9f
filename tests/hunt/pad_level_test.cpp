// A round on "House" played with a virtual SDL game controller, its events pumped by the window as
// a plugged-in pad's are: the stick slides the view, Y asks for a hint, A selects the target under
// the crosshair, B opens and closes the exit question.

#include "HuntFixture.h"
#include "VirtualPad.h"

#include "hunt/RoundFeedback.h"
#include "platform/Window.h"
#include "platform/input/Gamepad.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <SDL.h>

#include <cstdlib>

namespace tov {
namespace {

class PadLevel : public test::HuntFixture, protected test::VirtualPad {
protected:
    void SetUp() override {
        HuntFixture::SetUp();
        plugIn(640, 480);
    }
    void TearDown() override {
        unplug();
        engine.reset();
        window.reset();
        HuntFixture::TearDown();
    }
    /// One game frame: the window's events into the input, then the engine's step.
    void frame() {
        window->pumpEvents(*engine);
        engine->step(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void button(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick, b, 1);
        frame();
        SDL_JoystickSetVirtualButton(joystick, b, 0);
        frame();
    }
};

TEST_F(PadLevel, AVirtualControllerPlaysThroughTheWindowsEvents) {
    startLevel("House");
    frames(3);
    ASSERT_TRUE(Gamepad::connected());
    EXPECT_TRUE(ui().crosshairOverlay->activeSelf());

    // the left stick pushed away from the player slides the view forward
    Transform& pivot = lm().fbCamTarget->transform();
    Transform& cam = lm().fallBackCam->transform();
    Vec3 p0 = pivot.position();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    frames(20);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(2);
    Vec3 f = cam.forward();
    f.y = 0.f;
    EXPECT_GT(glm::dot(pivot.position() - p0, f), 1.f);

    // Y: a hint
    button(SDL_CONTROLLER_BUTTON_Y);
    ASSERT_TRUE(RoundFeedback::instance);
    EXPECT_EQ(RoundFeedback::instance->hintsUsed, 1);
    EXPECT_EQ(RoundFeedback::instance->hintLayer, 1);

    // B: the exit question, and B again closes it
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(ui().confirmExitPanel->activeSelf());
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(ui().confirmExitPanel->activeSelf());

    // A: selects what the crosshair shows
    GameObject* target = lm().currentTarget.get();
    Camera* c = Camera::main();
    pivot.setPosition(target->transform().position());
    Vec3 centre(static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height() / 2), 0.f);
    bool aimed = false;
    for (int i = 0; i < 24 && !aimed; ++i) {
        cam.rotateAround(pivot.position(), vecUp(), 15.f);
        cam.lookAt(pivot, vecUp());
        RaycastHit hit;
        aimed = Physics::raycast(c->screenPointToRay(centre), hit, 200.f) && &hit.collider->gameObject() == target;
    }
    ASSERT_TRUE(aimed) << "no side shows " << target->name << " at the centre";
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(lm().currentTarget);
    EXPECT_EQ(lm().foundThisRound, 1);
    EXPECT_TRUE(ui().FoundItUI->activeSelf());
}

} // namespace
} // namespace tov
