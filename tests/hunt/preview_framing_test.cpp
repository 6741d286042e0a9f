// The preview card of every target in every level, checked by drawing it: the preview camera as
// it draws into its card (its own layers, its texture's square shape), sampled round its orbit
// (or along the way of a moving target). In at least three of four samples the target must
// span at least 30 % of the card, fill at most 65 % of it and not be cut off by its edge; and
// the card must not light the target brighter than the scene does: drawn by the real renderer,
// the target's pixels in the card are no brighter than the same target seen from the same spot
// in the main view. With TOVALINN_PREVIEW_DIR set, the first card of each target and the scene
// from the same spot are saved there, for looking at.

#include "LevelViews.h"

#include "hunt/TargetScript.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Image.h"

#include <sstream>

namespace tov {
namespace {

constexpr int kCard = 192;  // drawn at half the texture's 384 pixels: the shares do not change
constexpr int kSamples = 8;
constexpr float kMinSpan = 0.30f, kMaxFill = 0.65f, kGoodShare = 0.75f;

struct Framing {
    float span = 0.f;  // the larger of the target's width and height over the card's
    float fill = 0.f;  // its pixels over the card's
    bool cut = false;  // it touches the card's edge
    bool good() const { return span >= kMinSpan && fill <= kMaxFill && !cut; }
};

Framing framingOf(const IdPicture& pic, GameObject& target) {
    Framing f;
    int x0 = pic.width, y0 = pic.height, x1 = -1, y1 = -1, n = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            MeshRenderer* r = pic.at(x, y);
            if (!r || !isSameOrBelow(r->gameObject(), target)) continue;
            ++n;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (n == 0) return f;
    f.span = std::max(static_cast<float>(x1 - x0 + 1) / pic.width, static_cast<float>(y1 - y0 + 1) / pic.height);
    f.fill = static_cast<float>(n) / static_cast<float>(pic.width * pic.height);
    f.cut = x0 == 0 || y0 == 0 || x1 == pic.width - 1 || y1 == pic.height - 1;
    return f;
}

/// Mean brightness (0..255, the channels' mean) of the pixels of `img` inside what `pic` shows
/// of `target`, leaving out its outline (blended with what lies around it); -1 when none.
float meanBrightness(const Image& img, const IdPicture& pic, GameObject& target) {
    auto of = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return false;
        MeshRenderer* r = pic.at(x, y);
        return r && isSameOrBelow(r->gameObject(), target);
    };
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            if (!of(x, y) || !of(x - 1, y) || !of(x + 1, y) || !of(x, y - 1) || !of(x, y + 1)) continue;
            const std::uint8_t* p = img.pixel(x, img.height - 1 - y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    return n ? static_cast<float>(sum / n) : -1.f;
}

class PreviewFraming : public test::DrawnLevelFixture {};

TEST_P(PreviewFraming, EveryTargetIsFramedWholeAndLitAsInTheScene) {
    startLevel(GetParam());
    Camera* preview = ui().followCam.get();
    ASSERT_TRUE(preview);
    std::vector<GameObject*> targets;
    for (auto& t : lm().targetList) targets.push_back(t.get());
    IdPicture pic;
    for (GameObject* t : targets) {
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->name);
        makeCurrent(*t);
        engine->step(kDt);  // the preview script starts
        auto* script = t->getComponent<TargetScript>();
        ASSERT_TRUE(script);
        int good = 0;
        std::ostringstream seen;
        for (int k = 0; k < kSamples; ++k) {
            // an eighth of the orbit further round, or a second further along the target's way
            const float turn = script->rotationSpeed > 0.f ? 6.2831855f / script->rotationSpeed : 8.f;
            if (k > 0) engine->advance(script->isStatic ? turn / kSamples : 1.f, 0.05f);
            engine->step(kDt);
            idPass->draw(*preview, kCard, kCard, pic);
            const Framing f = framingOf(pic, *t);
            good += f.good() ? 1 : 0;
            seen << " [span " << static_cast<int>(f.span * 100) << "% fill " << static_cast<int>(f.fill * 100) << "%"
                 << (f.cut ? " cut" : "") << "]";
        }
        EXPECT_GE(good, static_cast<int>(kGoodShare * kSamples + 0.5f))
            << (script->isStatic ? "orbit" : "ride-along") << " samples:" << seen.str();
        lm().removeCurrentTarget();
    }
}

TEST_P(PreviewFraming, TheCardLightsTheTargetNoBrighterThanTheScene) {
    startLevel(GetParam());
    Camera* preview = ui().followCam.get();
    Camera* main = Camera::main();
    ASSERT_TRUE(preview && main);
    // the renderer as the game draws (its default preset), at a screen the context holds
    constexpr int kW = 640, kH = 360;
    Screen::setSize(kW, kH);
    std::string error;
    auto renderer = GLRenderer::create(error);
    ASSERT_TRUE(renderer) << error;
    const Vec2 cardSize = preview->targetTextureSize;
    IdPicture mainIds, cardIds;
    Image shot, card;
    for (auto& ref : lm().targetList) {
        GameObject* t = ref.get();
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->name);
        lm().removeCurrentTarget();
        lm().currentTarget = t;
        lm().setupCurrentTarget();
        engine->step(kDt);
        auto* script = t->getComponent<TargetScript>();
        ASSERT_TRUE(script);
        double cardSum = 0.0, sceneSum = 0.0;
        int samples = 0;
        for (int k = 0; k < 4; ++k) {
            const float turn = script->rotationSpeed > 0.f ? 6.2831855f / script->rotationSpeed : 8.f;
            if (k > 0) engine->advance(script->isStatic ? turn / 4.f : 1.f, 0.05f);
            engine->step(kDt);
            // the main view from the preview camera's spot, looking the same way
            main->transform().setPosition(preview->transform().position());
            main->transform().setRotation(preview->transform().rotation());
            renderer->render(nullptr);
            ASSERT_TRUE(renderer->capture(shot));
            ASSERT_TRUE(renderer->captureCamera(preview, card));
            idPass->draw(*main, kW, kH, mainIds);
            idPass->draw(*preview, static_cast<int>(cardSize.x), static_cast<int>(cardSize.y), cardIds);
            const float inScene = meanBrightness(shot, mainIds, *t), inCard = meanBrightness(card, cardIds, *t);
            if (const char* keep = std::getenv("TOVALINN_PREVIEW_DIR"); keep && k == 0) {
                const std::string base = std::string(keep) + "/" + test::sceneTestName(GetParam()) + "-" + test::sceneTestName(t->name);
                card.savePng(base + "-card.png");
                shot.savePng(base + "-scene.png");
            }
            if (inScene < 0.f || inCard < 0.f) continue;  // hidden from there in the scene, or too small
            sceneSum += inScene;
            cardSum += inCard;
            ++samples;
        }
        if (samples == 0) continue;
        const double scene = sceneSum / samples, inCard = cardSum / samples;
        EXPECT_LE(inCard, scene * 1.06 + 4.0) << "card " << inCard << " against the scene's " << scene;
        lm().removeCurrentTarget();
    }
    renderer.reset();
    Screen::setSize(1280, 720);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PreviewFraming, ::testing::ValuesIn(test::catalogueLevels()),
                         [](const auto& info) { return test::sceneTestName(info.param); });

} // namespace
} // namespace tov
