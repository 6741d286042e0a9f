// The input snapshot: SDL events and scripted ones through the same queue, one change per key,
// button or finger per frame, bottom-left pixel positions, touches' phases, typed text.

#include "platform/Input.h"
#include "platform/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tov {
namespace {

// Puts SDL events and scripted changes into the input queue, opens frames by hand with
// beginFrame(), and checks what each frame shows. No engine runs here, so nothing queued becomes
// visible until a test calls beginFrame(), and changes that cannot share a frame wait for a later
// call. Input and Screen are used through static calls and keep their state between tests, so it
// is reset before and after each one. Expected positions are worked out from the 800 x 600 screen
// set here.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::reset();
        Screen::setSize(800, 600);
    }
    void TearDown() override {
        Input::reset();
        Screen::setSize(1280, 720);
    }
};

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL sends the pointer position with the button event itself, so a press can move the pointer
// without a motion event before it.
SDL_Event mouseButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// SDL repeats the key-down event while a key is held and marks the copies with this flag.
SDL_Event keyEvent(SDL_Keycode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST_F(InputTest, SdlKeycodesMapToKeys) {
    struct Case {
        SDL_Keycode code;
        Key key;
    };
    // Keypad keys have their own values, apart from those of the main keyboard. Caps Lock stands
    // for a key without a mapping, which must give Key::None.
    const Case cases[] = {{SDLK_a, Key::A},           {SDLK_z, Key::Z},          {SDLK_0, Key::Digit0},
                          {SDLK_9, Key::Digit9},      {SDLK_LEFT, Key::LeftArrow}, {SDLK_UP, Key::UpArrow},
                          {SDLK_RETURN, Key::Return}, {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace},
                          {SDLK_LSHIFT, Key::LeftShift}, {SDLK_RCTRL, Key::RightCtrl}, {SDLK_PAGEDOWN, Key::PageDown},
                          {SDLK_PLUS, Key::Plus},     {SDLK_KP_MINUS, Key::KeypadMinus}, {SDLK_EQUALS, Key::Equals},
                          {SDLK_F1, Key::F1},         {SDLK_F12, Key::F12},      {SDLK_CAPSLOCK, Key::None}};
    for (const Case& c : cases) EXPECT_EQ(Input::keyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
}

TEST_F(InputTest, KeyPressAndReleaseInOneFrameAreSeenInTwo) {
    // Both sources must produce the same frames. The reset keeps the first pass from affecting the
    // second.
    for (bool fromSdl : {false, true}) {
        Input::reset();
        if (fromSdl) {
            Input::processEvent(keyEvent(SDLK_SPACE, true));
            Input::processEvent(keyEvent(SDLK_SPACE, true, /*repeat*/ true));  // held: ignored
            Input::processEvent(keyEvent(SDLK_SPACE, false));
        } else {
            Input::simulateKey(Key::Space, true);
            Input::simulateKey(Key::Space, false);
        }
        EXPECT_FALSE(Input::getKey(Key::Space)) << "nothing shows before the frame starts";
        struct Frame {
            bool held, down, up;
        };
        // Down and up each last for one frame, while held follows the key. If the repeated
        // key-down counted as a change, the release would no longer arrive in the second frame.
        const Frame frames[] = {{true, true, false}, {false, false, true}, {false, false, false}};
        for (const Frame& f : frames) {
            Input::beginFrame();
            EXPECT_EQ(Input::getKey(Key::Space), f.held);
            EXPECT_EQ(Input::getKeyDown(Key::Space), f.down);
            EXPECT_EQ(Input::getKeyUp(Key::Space), f.up);
        }
    }
}

TEST_F(InputTest, MouseFromSdlInBottomLeftPixels) {
    Input::processEvent(mouseMotion(100, 50));
    Input::beginFrame();
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 600 - 1 - 50, 0));  // top row is y = 599

    // press at one place, release at another, in one pump: two frames, each at its own place
    Input::processEvent(mouseButton(SDL_BUTTON_RIGHT, true, 10, 0));
    Input::processEvent(mouseButton(SDL_BUTTON_RIGHT, false, 700, 599));
    Input::beginFrame();
    // SDL's right button is index 1 here and the left one is index 0, so SDL's own numbers cannot
    // be passed to these calls.
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(10, 599, 0));
    Input::beginFrame();
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_FALSE(Input::getMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), Vec3(700, 0, 0));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    Input::processEvent(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way round
    wheel.wheel.y = -2;
    Input::processEvent(wheel);
    Input::beginFrame();
    // Wheel movement within a frame is added up and not spread over several. The flipped event's
    // -2 counts as +2, so the sum is 1 + 2 = 3. The next frame starts from zero again.
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 3));
    Input::beginFrame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 0));
    EXPECT_TRUE(Input::mousePresent());
}

TEST_F(InputTest, TouchPhasesOverFrames) {
    Input::simulateTouch(4, TouchPhase::Began, {100, 100});
    Input::simulateTouch(4, TouchPhase::Moved, {130, 90});  // waits: the finger just came down
    struct Frame {
        int count;
        TouchPhase phase;
        Vec2 position, delta;
    };
    std::vector<Frame> seen;
    // Opens one frame and stores its first touch. It also runs when no finger is left, and the
    // comparison below then looks at the count alone.
    auto record = [&] {
        Input::beginFrame();
        Touch t = Input::getTouch(0);
        seen.push_back({Input::touchCount(), t.phase, t.position, t.deltaPosition});
    };
    record();
    record();
    record();
    Input::simulateTouch(4, TouchPhase::Moved, {140, 95});
    Input::simulateTouch(4, TouchPhase::Ended, {150, 100});
    record();
    record();
    // Each delta is measured from the position in the previous frame. The last one goes from (130,
    // 90) to (150, 100), which is (20, 10), and the stop at (140, 95) does not show.
    const Frame expected[] = {
        {1, TouchPhase::Began, {100, 100}, {0, 0}},
        {1, TouchPhase::Moved, {130, 90}, {30, -10}},
        {1, TouchPhase::Stationary, {130, 90}, {0, 0}},
        {1, TouchPhase::Ended, {150, 100}, {20, 10}},  // a move and the lift fold into one frame
        {0, TouchPhase::Began, {0, 0}, {0, 0}},        // gone
    };
    // Must be fatal, because the loop uses the same index for both lists.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(seen[i].count, expected[i].count);
        if (expected[i].count == 0) continue;
        EXPECT_EQ(seen[i].phase, expected[i].phase);
        EXPECT_EQ(seen[i].position, expected[i].position);
        EXPECT_EQ(seen[i].delta, expected[i].delta);
    }
}

TEST_F(InputTest, SdlFingersGetSmallIdsAndPixelPositions) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    // SDL's finger ids can be large and arbitrary, so Input gives out small ones in order of
    // arrival. Positions arrive as fractions of the window: 0.25 x 800 = 200, and with y flipped
    // (1 - 0.25) x 600 = 450.
    e.tfinger.fingerId = 90210;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;  // SDL's y runs down
    Input::processEvent(e);
    e.tfinger.fingerId = 777;
    e.tfinger.x = 0.5f;
    // The event is reused, so the second finger keeps y = 0.25 and differs only in id and x.
    Input::processEvent(e);
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(200, 450));
    EXPECT_EQ(Input::getTouch(1).position, Vec2(400, 450));
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 90210;
    Input::processEvent(e);
    Input::beginFrame();
    // A lifted finger stays in the list for one frame so that its end can be seen, and is gone in
    // the next.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The remaining finger moves up to index 0 but keeps its id 1. Code that follows a finger over
    // frames must go by fingerId and not by index.
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
}

TEST_F(InputTest, TypedTextAndEditingKeysKeepTheirOrder) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text is UTF-8, so the last letter takes two bytes. snprintf keeps the copy within SDL's
    // fixed-size array.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Jo\xC3\xA3");  // "Joã"
    Input::processEvent(text);
    Input::simulateKey(Key::Backspace, true);
    Input::simulateKey(Key::Backspace, false);
    Input::simulateText("o");
    Input::simulateKey(Key::Return, true);
    struct Frame {
        std::string text;
        bool backspace, ret;
    };
    // Text and key presses that follow each other are split over frames, so a text field can apply
    // them in the order they were typed: the Backspace removes the last letter before "o" is
    // added. The third frame also takes the Backspace release, which does not count as a press.
    const Frame frames[] = {{"Jo\xC3\xA3", false, false}, {"", true, false}, {"o", false, false},
                            {"", false, true},            {"", false, false}};
    for (const Frame& f : frames) {
        Input::beginFrame();
        EXPECT_EQ(Input::inputString(), f.text);
        EXPECT_EQ(Input::getKeyDown(Key::Backspace), f.backspace);
        EXPECT_EQ(Input::getKeyDown(Key::Return), f.ret);
    }
}

} // namespace
} // namespace tov
