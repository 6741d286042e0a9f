// The view controls without AR: gestures from scripted touches and the held keys.

#include "HuntFixture.h"

#include <cmath>

namespace tov {
namespace {

class ViewControls : public test::HuntFixture {
protected:
    Transform& pivot() { return lm().fbCamTarget->transform(); }
    Transform& cam() { return lm().fallBackCam->transform(); }
    void touches(std::initializer_list<std::pair<int, Vec2>> fingers, TouchPhase phase) {
        for (auto& [id, p] : fingers) Input::simulateTouch(id, phase, p);
        engine->step(kDt);
    }
    void holdKey(Key k, int frames) {
        Input::simulateKey(k, true);
        for (int i = 0; i < frames; ++i) engine->step(kDt);
        Input::simulateKey(k, false);
        engine->step(kDt);
    }
    // A quiet corner of the screen where no interface element sits.
    static constexpr Vec2 kSpot{700.f, 420.f};
};

TEST_F(ViewControls, OneFingerPanOfFiftyPixelsMovesThePivotAboutOnePointFourOne) {
    startLevel("House");
    Vec3 before = pivot().position();
    Vec3 forwardFlat = cam().forward();
    forwardFlat.y = 0.f;
    EXPECT_NEAR(glm::length(forwardFlat), 0.7071f, 1e-3f);  // the camera looks 45 degrees down
    touches({{1, kSpot}}, TouchPhase::Began);
    touches({{1, kSpot + Vec2(0.f, 50.f)}}, TouchPhase::Moved);
    touches({{1, kSpot + Vec2(0.f, 50.f)}}, TouchPhase::Ended);
    Vec3 moved = pivot().position() - before;
    EXPECT_NEAR(glm::length(moved), 1.414f, 0.01f);
    EXPECT_NEAR(glm::dot(glm::normalize(moved), -glm::normalize(forwardFlat)), 1.f, 1e-3f);  // towards the camera
}

TEST_F(ViewControls, TwoFingerPanHeightLimitsRefuseTheWholeMove) {
    startLevel("House");
    auto drag = [&](float dy) {
        Vec2 a(500.f, 300.f), b(700.f, 300.f);
        touches({{1, a}, {2, b}}, TouchPhase::Began);
        touches({{1, a + Vec2(0.f, dy)}, {2, b + Vec2(0.f, dy)}}, TouchPhase::Moved);
        touches({{1, a + Vec2(0.f, dy)}, {2, b + Vec2(0.f, dy)}}, TouchPhase::Ended);
    };
    const float maxY = lm().levelRootBounds.max().y;
    const float upper = std::max(maxY + 20.f, 40.f);
    Vec3 p = cam().position();
    cam().setPosition(Vec3(p.x, 4.f, p.z));
    drag(50.f);  // 4 - 2 = 2: below the floor of 3, ignored as a whole
    EXPECT_NEAR(cam().position().y, 4.f, 1e-4f);
    drag(20.f);  // 4 - 0.8 = 3.2: allowed
    EXPECT_NEAR(cam().position().y, 3.2f, 1e-3f);
    cam().setPosition(Vec3(p.x, upper - 1.f, p.z));
    drag(-50.f);  // would go 1 above the ceiling: ignored
    EXPECT_NEAR(cam().position().y, upper - 1.f, 1e-3f);
    drag(-20.f);  // 0.8 up stays below it
    EXPECT_NEAR(cam().position().y, upper - 0.2f, 1e-3f);
}

TEST_F(ViewControls, UpArrowStopsAtASquaredDistanceOfTwenty) {
    startLevel("House");
    holdKey(Key::UpArrow, 200);
    Vec3 d = cam().position() - pivot().position();
    float sq = glm::dot(d, d);
    EXPECT_LE(sq, 20.f);
    EXPECT_GT(sq, 14.f);  // one step of 0.5 past the limit at most
    holdKey(Key::UpArrow, 20);
    Vec3 d2 = cam().position() - pivot().position();
    EXPECT_NEAR(glm::dot(d2, d2), sq, 1e-4f);
}

TEST_F(ViewControls, PivotMovesAreRefusedOnceTheViewLineMissesTheLevel) {
    startLevel("House");
    Bounds b = lm().levelRootBounds;
    holdKey(Key::S, 400);  // towards the camera, far past the level's front edge
    Vec3 stop = pivot().position();
    // The last accepted position still sees the level along the view line; the next step does not.
    Vec3 dir = glm::normalize(stop - cam().position());
    EXPECT_TRUE(rayIntersectsBounds(Ray{stop, dir}, b));
    holdKey(Key::S, 30);
    EXPECT_NEAR(glm::distance(pivot().position(), stop), 0.f, 1e-4f);
    // Turning with the arrows orbits about the pivot at a fixed distance.
    float r0 = glm::distance(cam().position(), pivot().position());
    holdKey(Key::LeftArrow, 30);
    EXPECT_NEAR(glm::distance(cam().position(), pivot().position()), r0, 1e-3f);
}

TEST_F(ViewControls, RightDragTurnsByItsLengthAndHoldingStillTurnsNothing) {
    startLevel("House");
    // The camera's heading about the pivot, in degrees.
    auto heading = [&] {
        Vec3 d = cam().position() - pivot().position();
        return std::atan2(d.z, d.x) * 57.29578f;
    };
    auto turnedSince = [&](float before) {
        float a = heading() - before;
        while (a > 180.f) a -= 360.f;
        while (a < -180.f) a += 360.f;
        return a;
    };
    // A right drag of N pixels in steps of 2 pixels a frame: 0.01 rad a pixel, 0.573 degrees.
    for (int pixels : {10, 30, 60}) {
        SCOPED_TRACE(pixels);
        Input::simulateMouseMove(kSpot);
        Input::simulateMouseButton(1, true);
        engine->step(kDt);
        float before = heading();
        for (int moved = 2; moved <= pixels; moved += 2) {
            Input::simulateMouseMove(kSpot + Vec2(static_cast<float>(moved), 0.f));
            engine->step(kDt);
        }
        EXPECT_NEAR(std::abs(turnedSince(before)), pixels * 0.5729578f, 0.05f);
        // Holding the mouse still with the button down adds nothing.
        float held = heading();
        for (int i = 0; i < 30; ++i) engine->step(kDt);
        EXPECT_NEAR(turnedSince(held), 0.f, 1e-3f);
        Input::simulateMouseButton(1, false);
        engine->step(kDt);
        EXPECT_NEAR(turnedSince(held), 0.f, 1e-3f);
    }
}

TEST_F(ViewControls, SpaceBringsThePivotToTheCurrentTarget) {
    startLevel("House");
    holdKey(Key::Space, 1);
    EXPECT_NEAR(glm::distance(pivot().position(), lm().currentTarget->transform().position()), 0.f, 1e-4f);
}

} // namespace
} // namespace tov
