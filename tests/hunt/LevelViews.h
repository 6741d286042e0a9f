#pragma once
// For the checks that draw levels: every catalogue level, an off-screen OpenGL context shared by
// the test program, the views a player reaches with the view keys, and what an object-id picture
// shows of a target.
//
// The views: Space brings the pivot to the current target (the camera keeps its offset from the
// pivot), the arrows zoom out as far as the level lets them, turn the camera round the pivot and
// bring it closer in steps of 7 units (14 presses) while it is more than sqrt(20) away, down to
// the closest view. These
// are the views the built-in player goes through while it looks for a target.

#include "HuntFixture.h"

#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Transform.h"
#include "platform/Window.h"
#include "platform/render/Camera.h"
#include "platform/render/IdPass.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Occlusion.h"
#include "platform/ui/EventSystem.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tov::test {

inline const std::vector<std::string>& catalogueLevels() {
    static const std::vector<std::string> levels = {
        "House", "Eat Pray Hunt", "Plimsa_1", "Big Map", "North_Pole", "com.quillfen.tovalinn.westernsmall",
        "PirateBay", "com.quillfen.tovalinn.tortuga", "com.quillfen.tovalinn.rubyvillage",
        "com.quillfen.tovalinn.samurailevel", "com.quillfen.tovalinn.westerncity", "CloudsNeighborhood",
        "Christmas free", "Christmas", "Graveyard Party", "Trick or Treats"};
    return levels;
}

/// A test name made of a scene name.
inline std::string sceneTestName(const std::string& scene) {
    std::string n;
    for (char c : scene) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

/// An off-screen OpenGL context for the whole test program, made on first use; nullptr (and the
/// reason in `error`) where none can be made.
inline Window* offscreenContext(std::string& error) {
    static std::string why;
    static std::unique_ptr<Window> window = [] {
        const char* before = std::getenv("SDL_VIDEODRIVER");
        const std::string saved = before ? before : "";
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        wo.width = 640;  // room for the screen-sized pictures the checks draw with the renderer
        wo.height = 360;
        wo.vsync = false;
        auto w = Window::open(wo, why);
        if (before) ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
        else ::unsetenv("SDL_VIDEODRIVER");
        return w;
    }();
    error = why;
    return window.get();
}

/// A camera pose a player reaches: the pivot where Space put it, the camera's world position
/// (it looks at the pivot).
struct PlayerView {
    Vec3 pivot{0.f};
    Vec3 camera{0.f};
    int heading = 0;  // eighths of a turn from the level's opening view
    int stage = 0;    // 0: zoomed all the way out, then 7 units closer each
};

/// The views round `pivot` in the level of `lm`, from the camera's offset the level opens with
/// (`openingOffset`: camera position minus pivot position at the start).
inline std::vector<PlayerView> reachableViews(const LevelManager& lm, Vec3 pivot, Vec3 openingOffset, int stages = 5) {
    std::vector<PlayerView> out;
    const float limit = std::max(lm.levelRootBounds.max().y + 20.f, 20.f);
    const Vec3 dir = glm::normalize(openingOffset);
    // zooming out: the Down arrow moves 0.5 away while the camera is lower than the limit
    float d = glm::length(openingOffset);
    for (int i = 0; i < 56 && pivot.y + dir.y * d < limit; ++i) d += 0.5f;
    for (int s = 0; s < stages; ++s) {
        for (int h = 0; h < 8; ++h) {
            const Quat turn = glm::angleAxis(glm::radians(45.f * static_cast<float>(h)), Vec3(0.f, 1.f, 0.f));
            out.push_back({pivot, pivot + turn * dir * d, h, s});
        }
        // the Up arrow moves 0.5 closer while the squared distance is above 20; the last stage
        // is as close as it goes
        for (int i = 0; i < (s + 2 < stages ? 14 : 80) && d * d > 20.f; ++i) d -= 0.5f;
    }
    return out;
}

/// Puts the fallback camera (a child of the pivot) at `view`.
inline void takeView(LevelManager& lm, Camera& cam, const PlayerView& view) {
    lm.fbCamTarget->transform().setPosition(view.pivot);
    cam.transform().setPosition(view.camera);
    cam.transform().lookAt(view.pivot);
}

/// What an id picture shows of `object` (itself and what is below it).
struct Showing {
    int pixels = 0;           // picture pixels of it not under the interface
    Vec2 deepest{0.f};        // the picture pixel farthest inside what shows of it
    int depth = 0;            // how far inside (pixels to the nearest other pixel, capped)
};

/// `scale`: screen pixels per picture pixel (the picture is drawn smaller than the screen).
inline Showing showingOf(const IdPicture& pic, GameObject& object, float scale) {
    Showing s;
    std::vector<char> ofIt(pic.renderers.size() + 1, 0);
    for (size_t i = 0; i < pic.renderers.size(); ++i)
        ofIt[i + 1] = isSameOrBelow(pic.renderers[i]->gameObject(), object) ? 1 : 0;
    std::vector<int> mask(pic.ids.size(), 0);
    for (size_t i = 0; i < pic.ids.size(); ++i) {
        if (!ofIt[pic.ids[i]]) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(pic.width)), y = static_cast<int>(i / static_cast<size_t>(pic.width));
        const Vec2 screen((static_cast<float>(x) + 0.5f) * scale, (static_cast<float>(y) + 0.5f) * scale);
        if (!EventSystem::raycastAll(screen).empty()) continue;  // the interface covers it
        mask[i] = 1;
        ++s.pixels;
    }
    // the distance inwards of every pixel (two chamfer sweeps, capped): the tap goes where a
    // small error in the pick can't slip off
    const int w = pic.width, h = pic.height, cap = 8;
    std::vector<int> dist(mask.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            if (!mask[i]) continue;
            int v = cap;
            if (x > 0) v = std::min(v, dist[i - 1] + 1); else v = 1;
            if (y > 0) v = std::min(v, dist[i - static_cast<size_t>(w)] + 1); else v = 1;
            dist[i] = v;
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            if (!mask[i]) continue;
            int v = dist[i];
            if (x < w - 1) v = std::min(v, dist[i + 1] + 1); else v = 1;
            if (y < h - 1) v = std::min(v, dist[i + static_cast<size_t>(w)] + 1); else v = 1;
            dist[i] = v;
            if (v > s.depth) {
                s.depth = v;
                s.deepest = Vec2(static_cast<float>(x), static_cast<float>(y));
            }
        }
    return s;
}

/// The id picture as colours, for looking at (TOVALINN_FAIRNESS_DIR): `object` red, the rest in
/// greys by id, nothing black.
inline void saveIdPicture(const IdPicture& pic, GameObject& object, const std::string& path) {
    Image img;
    img.width = pic.width;
    img.height = pic.height;
    img.rgba.assign(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) * 4, 255);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            std::uint8_t* p = img.pixel(x, pic.height - 1 - y);
            MeshRenderer* r = pic.at(x, y);
            const std::uint32_t id = pic.ids[static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)];
            if (!r) p[0] = p[1] = p[2] = 0;
            else if (isSameOrBelow(r->gameObject(), object)) p[0] = 255, p[1] = 30, p[2] = 30;
            else p[0] = p[1] = p[2] = static_cast<std::uint8_t>(60 + (id * 97u) % 160u);
        }
    img.savePng(path);
}

/// A level run that draws object-id pictures: the hunt fixture with the shared off-screen context
/// and an id pass; skips where no OpenGL context can be made. One fixture per level name.
class DrawnLevelFixture : public HuntFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        HuntFixture::SetUp();
        std::string error;
        if (!offscreenContext(error)) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
        Screen::setSize(1280, 720);
        idPass = IdPass::create(error);
        ASSERT_TRUE(idPass) << error;
    }
    void TearDown() override {
        idPass.reset();
        HuntFixture::TearDown();
    }

    /// Makes `t` the current target, as the round does.
    void makeCurrent(GameObject& t) {
        lm().removeCurrentTarget();
        lm().currentTarget = &t;
        lm().setupCurrentTarget();
    }

    std::unique_ptr<IdPass> idPass;
};

} // namespace tov::test
