#pragma once
// Helpers for the interface tests: a headless engine with input, the interface and the render
// world (cameras for screen-space canvases) at a chosen screen size, and quick builders for
// canvases and rectangles.

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tov::test {

/// A fresh engine with the interface's systems on a screen of the given size.
class UiWorld {
public:
    UiWorld(int width, int height) {
        Input::reset();
        Screen::setSize(width, height);
        Screen::clearSafeArea();
        engine_ = std::make_unique<Engine>();
        engine_->add<InputSystem>();
        engine_->add<UiSystem>();
        engine_->add<RenderWorld>();
    }
    ~UiWorld() {
        engine_.reset();
        Input::reset();
        Screen::clearSafeArea();
        Screen::setSize(1280, 720);
    }
    Engine& engine() { return *engine_; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->step(1.f / 60.f);
    }

    /// A root canvas with the usual 1920 x 1080 reference.
    Canvas* canvas(const std::string& name = "Canvas", float match = 0.5f) {
        GameObject* go = GameObject::create(name);
        auto* c = go->addComponent<Canvas>();
        c->matchWidthOrHeight = match;
        return c;
    }

private:
    std::unique_ptr<Engine> engine_;
};

/// A child object with a RectTransform set from anchors, pivot, position and size.
inline RectTransform* rect(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                           Vec2 anchoredPosition, Vec2 sizeDelta) {
    GameObject* go = GameObject::create(name, &parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = anchoredPosition;
    rt->sizeDelta = sizeDelta;
    return rt;
}

/// A plain-colour picture on an object.
inline UiImage* paint(GameObject& go, Color color, bool raycastTarget = true) {
    auto* img = go.addComponent<UiImage>();
    img->color = color;
    img->raycastTarget = raycastTarget;
    return img;
}

/// Presses and releases the left mouse button through the scripted input, at `down` then `up`,
/// stepping frames until the queue has drained.
inline void mouseClick(UiWorld& world, Vec2 down, Vec2 up) {
    Input::simulateMouseMove(down);
    Input::simulateMouseButton(0, true);
    Input::simulateMouseMove(up);
    Input::simulateMouseButton(0, false);
    world.step(3);
}

inline void expectRectNear(const PixelRect& got, const PixelRect& want, float tol = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.width, want.width, tol);
    EXPECT_NEAR(got.height, want.height, tol);
}

} // namespace tov::test
