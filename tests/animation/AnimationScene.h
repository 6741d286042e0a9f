#pragma once
// Small scenes for the animation tests, built in code: paths of waypoints, followers, boxes in
// the way, and the level's animation controllers. Every frame is one physics step (0.02 s); the
// tests' engines have the physics world (the followers look ahead with ray casts).

#include "animation/MoveAlongPath.h"
#include "animation/Waypoint.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tov::test {

inline constexpr float kStep = 0.02f;

inline AnimatorControllerRef controller(const std::string& name) {
    std::string error;
    auto c = AnimatorControllers::get(name, error);
    EXPECT_TRUE(c) << error;
    return {name, c};
}

inline float squaredDistance(Vec3 a, Vec3 b) { return glm::dot(a - b, a - b); }

/// A path root with one child per point, each carrying a Waypoint.
inline GameObject* makePath(const std::vector<Vec3>& points, const std::string& name = "Path") {
    GameObject* root = GameObject::create(name);
    for (size_t i = 0; i < points.size(); ++i) {
        GameObject* w = GameObject::create(name + " WP " + std::to_string(i), &root->transform());
        w->transform().setPosition(points[i]);
        w->addComponent<Waypoint>();
    }
    return root;
}

inline Waypoint& waypointOf(GameObject* path, int index) {
    return *path->transform().getChild(index)->gameObject().getComponent<Waypoint>();
}

inline MoveAlongPath* makeFollower(const std::string& name, Vec3 at, GameObject* path, const std::string& tag = "Untagged") {
    GameObject* go = GameObject::create(name);
    go->tag = tag;
    go->transform().setPosition(at);
    auto* m = go->addComponent<MoveAlongPath>();
    m->path = path;
    return m;
}

/// A person-sized box with its feet at the object's position.
inline BoxCollider* addBody(GameObject* go, Vec3 size) {
    auto* box = go->addComponent<BoxCollider>();
    box->size = size;
    box->center = Vec3(0.f, size.y / 2.f, 0.f);
    return box;
}

/// Quiet log that the test can read.
class QuietLog {
public:
    QuietLog() { Log::setStderrEnabled(false); }
    ~QuietLog() { Log::setStderrEnabled(true); }
    LogCapture capture;
};

} // namespace tov::test
