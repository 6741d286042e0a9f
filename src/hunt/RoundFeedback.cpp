/*
 * Turns the events of a round into what the player sees and hears: hints in three steps, the marks
 * of finds and misses, the clock's warning, the pad's focus and the level help. The hooks look up
 * the one living instance and do nothing without it. A find takes two calls: noteFind records the
 * object and the point, then findShown or lastFindShown starts the show, which update ages until
 * release puts the object back as it was. The deadlines for hints, misses and the held result card
 * are points on now_, a clock that update sums from the frame times. Positions on screen are kept
 * in canvas units, which are pixels divided by canvasScale.
 */
#include "hunt/RoundFeedback.h"

#include "hunt/LevelManager.h"
#include "hunt/RoundReport.h"
#include "hunt/UIHandler.h"
#include "placement/Utility.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Gamepad.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiNavigation.h"
#include "state/Accessibility.h"
#include "state/ApplicationState.h"
#include "state/KeyBindings.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kGlowSize = 560.f;      // canvas units
constexpr float kGlowSeconds = 8.f;
constexpr float kRingFrom = 720.f, kRingTo = 170.f;
constexpr float kRingCloseSeconds = 1.6f;
constexpr float kRingSeconds = 7.f;
constexpr float kFlightSeconds = 1.1f;
constexpr float kPopSeconds = 0.45f;
constexpr float kSparkleSeconds = 0.7f;
constexpr float kCopySeconds = 0.9f;
constexpr float kReleaseAfter = 1.9f;   // before the next target comes (2 s after a find)
constexpr float kMarkSeconds = 0.8f;
constexpr float kLastFindBannerSeconds = 1.5f;
constexpr float kClockWarnBelow = 30.f;
constexpr int kTickFrom = 10;
const Color kClockWhite{1.f, 1.f, 1.f, 1.f};
const Color kClockRed{1.f, 0.32f, 0.26f, 1.f};

// Accepts an empty reference and leaves an object already in the wanted state alone, so the
// per-frame updates can call it without switching anything again.
void setActive(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->setActive(on);
}
// Clamps first, so callers may pass a ratio of times that has run past 1. The curve is flat at
// both ends: 0.25 gives 0.0625 * 2.5 = 0.156, 0.5 gives 0.5, and anything from 1 on stays at 1.
float smooth(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return u * u * (3.f - 2.f * u);
}
// Where the copy of a found object stands: far below every level and out of the main camera's
// reach, on the layer only the preview camera draws.
const Vec3 kCopyPlace{0.f, -600.f, 0.f};

/// The look of `src` and its active children (their meshes, nothing else) as new objects.
GameObject* copyLook(GameObject& src, Transform* parent) {
    GameObject* go = GameObject::create(src.name + " (found)", parent);
    go->layer = Layers::kTarget;
    Transform& t = go->transform();
    // Local values keep each child in its place relative to its copied parent. For the topmost
    // copy they do not last: it has no parent, so onFind overwrites them with the world rotation
    // and scale of the original.
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    if (auto* mr = src.getComponent<MeshRenderer>(); mr && mr->enabled()) {
        auto* c = go->addComponent<MeshRenderer>();
        c->mesh = mr->mesh;
        c->color = mr->color;
        c->texture = mr->texture;
        c->smooth = mr->smooth;
        c->castShadows = false;
        c->receiveShadows = false;
    }
    for (Transform* child : src.transform().children())
        if (child->gameObject().activeSelf()) copyLook(child->gameObject(), &t);
    return go;
}

// Climbs from the object to the top of its hierarchy, so a hit on a child's collider counts for
// the whole target, and the root counts as part of itself.
bool isPartOf(const GameObject& object, const GameObject& root) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}
std::string keyLabel(Key k) {
    switch (k) {
    case Key::LeftArrow: return "\xe2\x86\x90";   // ←
    case Key::RightArrow: return "\xe2\x86\x92";  // →
    case Key::UpArrow: return "\xe2\x86\x91";     // ↑
    case Key::DownArrow: return "\xe2\x86\x93";   // ↓
    default: return Input::keyName(k);
    }
}
} // namespace

// ----------------------------------------------------------------------------------- hooks

void RoundFeedback::roundStarted() {
    if (RoundFeedback* f = instance.get()) {
        // Comes first, because an object still in its pop must get its own scale back and its copy
        // must go before the new round begins.
        f->release();
        f->hintsUsed = 0;
        f->hintLayer = 0;
        f->hideHint();
        // A time of 0 or more means that onFind has switched the card off and update has not yet
        // switched it on again. Cancelling the deadline alone would leave the card hidden at the
        // next result.
        if (f->gameOverCardAt_ >= 0.f)  // a restart while the result card was held back
            if (UIHandler* ui = UIHandler::singleton.get(); ui && ui->gameOverPanel)
                if (Transform* card = ui->gameOverPanel->transform().find("Card")) card->gameObject().setActive(true);
        f->gameOverCardAt_ = -1.f;
        setActive(f->lastFindBanner, false);
        f->lastTickSecond_ = -1;
    }
}

void RoundFeedback::noteFind(GameObject& target, Vec3 screenPoint) {
    RoundFeedback* f = instance.get();
    if (!f) return;
    // Must run before the scale is read below: if the same object is still in its pop, its swollen
    // scale would otherwise be stored as the one to return to. It also destroys the earlier copy
    // while found_ still refers to it.
    f->release();
    f->found_ = Found{};
    f->found_.object = &target;
    f->found_.scale = target.transform().localScale();
    f->found_.point = Vec2(screenPoint) / f->canvasScale();
    // Anything above 90 makes updateFound wait, so the find is only noted until onFind sets the
    // age to 0.
    f->found_.age = 99.f;  // starts when it is shown
}

void RoundFeedback::findShown() {
    if (RoundFeedback* f = instance.get()) f->onFind(false);
}

void RoundFeedback::lastFindShown() {
    if (RoundFeedback* f = instance.get()) f->onFind(true);
}

void RoundFeedback::missedPick(Vec3 screenPoint) {
    if (RoundFeedback* f = instance.get()) f->onMiss(screenPoint);
}

void RoundFeedback::releaseFound() {
    if (RoundFeedback* f = instance.get()) f->release();
}

void RoundFeedback::gameOverShown(RoundResult& result) {
    RoundFeedback* f = instance.get();
    if (!f) return;
    result.hints = f->hintsUsed;
    if (f->hintsUsedText)
        f->hintsUsedText->text =
            replacePlaceholder(ApplicationState::getLocalizedString("game_result_hints"), std::to_string(f->hintsUsed));
    f->hideHint();
    // Stops a hint's flight where it is, so the view no longer moves behind the result. The camera
    // keeps the place it had reached.
    f->flight_.active = false;
}

// ----------------------------------------------------------------------------------- life

void RoundFeedback::awake() {
    // A second instance leaves the first in charge and collects no marks. The check in onDestroy
    // matches this: the spare one must not clear the reference to the first when it goes.
    if (instance && instance.get() != this) {
        Log::error("RoundFeedback already exists!");
        return;
    }
    instance = this;
    // The age of 99 is past kMarkSeconds, so each cross starts as a finished one and updateMarks
    // hides it on its first pass.
    if (missMarks)
        for (Transform* c : missMarks->transform().children()) marks_.push_back({&c->gameObject(), 99.f});
}

void RoundFeedback::start() {
    // Both settings are read here and not in update, so the sprites chosen below and the motion
    // used later agree with each other.
    reducedMotion_ = Accessibility::reducedMotion();
    highContrast_ = Accessibility::highContrast();
    if (hintGlow) hintGlow->setSprite(highContrast_ ? "hint_glow_contrast" : "hint_glow");
    if (hintRing) hintRing->setSprite(highContrast_ ? "hint_ring_contrast" : "hint_ring");
    for (Mark& m : marks_)
        if (m.object)
            if (auto* img = m.object->getComponent<UiImage>()) img->setSprite(highContrast_ ? "miss_cross_contrast" : "miss_cross");
    hideHint();
    if (foundMark) setActive(Ref<GameObject>(&foundMark->gameObject()), false);
    setActive(foundCopy, false);
    setActive(foundCard, false);
    setActive(sparkles, false);
    setActive(lastFindBanner, false);
    setActive(levelHelpPanel, false);
    if (helpControlsText) helpControlsText->text = controlsText();
}

void RoundFeedback::onDestroy() {
    // The copy of a found object has no parent and would not go with this object, so it is
    // destroyed here, and a target caught in its pop gets its scale back.
    release();
    if (instance.get() == this) instance.reset();
}

void RoundFeedback::update() {
    const float dt = Time::deltaTime();
    now_ += dt;
    LevelManager* lm = LevelManager::singleton.get();
    GameObject* current = lm ? lm->currentTarget.get() : nullptr;
    // Each new target starts again from the first hint. This stands before the key and pad checks,
    // so a hint asked for in the frame of the change counts for the new target.
    if (current != watched_.get()) {
        watched_ = current;
        hintLayer = 0;
        hideHint();
    }
    // Letters typed into a text field must not spend a hint. The pad's button needs no such check,
    // as it types nothing.
    bool typing = EventSystem::focusedInputField() != nullptr;
    if (!typing && KeyBindings::pressed(KeyAction::HINT)) hintTapped();
    if (Gamepad::getButtonDown(PadButton::Y)) hintTapped();

    // The flight moves the camera before the hint visuals are projected. The other way round, the
    // ring would trail the target by one frame during the flight.
    updateFlight(dt);
    updateHintVisuals(dt);
    updateHintButton();
    updateFound(dt);
    updateMarks(dt);
    updateClock();
    updatePadCrosshair();
    updatePadNavigation();

    if (gameOverCardAt_ >= 0.f && now_ >= gameOverCardAt_) {
        // Cleared at once, so the card is switched on a single time and a later change to it is
        // not undone in the next frame.
        gameOverCardAt_ = -1.f;
        setActive(lastFindBanner, false);
        if (UIHandler* ui = UIHandler::singleton.get())
            if (ui->gameOverPanel)
                if (Transform* card = ui->gameOverPanel->transform().find("Card")) card->gameObject().setActive(true);
    }
}

void RoundFeedback::play(const AudioClipRef& clip) {
    UIHandler* ui = UIHandler::singleton.get();
    if (ui && ui->audioSource && clip) ui->audioSource->playOneShot(clip.clip, ui->soundEffectVolume);
}

// ----------------------------------------------------------------------------------- geometry

Camera* RoundFeedback::viewCamera() const {
    LevelManager* lm = LevelManager::singleton.get();
    if (lm && lm->scaledCamera && !ApplicationState::NO_AR) return lm->scaledCamera.get();
    return Camera::main();
}

float RoundFeedback::canvasScale() const {
    auto* canvas = gameObject().getComponent<Canvas>();
    float s = canvas ? canvas->scaleFactor() : 1.f;
    // Callers divide by this value, so a missing canvas or a scale of 0 counts as 1. With a scale
    // of 2, the pixel (800, 400) becomes the canvas point (400, 200).
    return s > 0.f ? s : 1.f;
}

Vec2 RoundFeedback::canvasSize() const {
    return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / canvasScale();
}

// Gives the canvas point of a world position, held at least 60 units inside the edges so that a
// hint for something out of view still shows at the border. The result tells whether the position
// lies in front of the camera.
bool RoundFeedback::canvasPoint(Vec3 world, Vec2& out) const {
    Camera* cam = viewCamera();
    if (!cam) return false;
    Vec3 sp = cam->worldToScreenPoint(world);
    Vec2 size = canvasSize();
    Vec2 p = Vec2(sp) / canvasScale();
    bool inFront = sp.z > 0.f;
    // The projection of a point behind the camera comes out mirrored, so it is turned back through
    // the centre. On a 1280 x 720 canvas, a mirrored point turned to (740, 360) gives d = (100, 0)
    // and k = 580 / 100 = 5.8, which puts the mark at (1220, 360), on the right margin.
    if (!inFront) p = size - p;  // behind: towards the opposite side, then onto the edge
    const float margin = 60.f;
    Vec2 clamped = glm::clamp(p, Vec2(margin), size - Vec2(margin));
    if (!inFront) {
        Vec2 c = size * 0.5f, d = p - c;
        // Straight behind the camera there is no direction to follow, so the mark goes to the
        // lower margin. The tiny divisors below likewise keep a zero component from dividing by
        // zero, and the other axis then decides k.
        if (glm::length(d) < 1.f) d = Vec2(0.f, -1.f);
        float k = std::min(std::abs((size.x * 0.5f - margin) / (d.x == 0.f ? 1e-6f : d.x)),
                           std::abs((size.y * 0.5f - margin) / (d.y == 0.f ? 1e-6f : d.y)));
        clamped = c + d * k;
    }
    out = clamped;
    return inFront;
}

void RoundFeedback::place(GameObject& ui, Vec2 canvasPoint, float size) {
    if (auto* rt = ui.getComponent<RectTransform>()) {
        // With both anchors on one corner, anchoredPosition counts in canvas units from the
        // parent's lower left and sizeDelta is the plain width and height. Other anchors would add
        // a share of the parent's size to both.
        rt->anchorMin = rt->anchorMax = Vec2(0.f);
        rt->pivot = Vec2(0.5f);
        rt->anchoredPosition = canvasPoint;
        rt->sizeDelta = Vec2(size);
    }
}

Vec3 RoundFeedback::targetCentre(GameObject& target) const {
    Bounds b = Utility::GetRenderBounds(target);
    // An object's own position may lie at its foot or beside its mesh, so the middle of what is
    // drawn is preferred. Without any render bounds the position has to do.
    return b.isEmpty() ? target.transform().position() : b.center;
}

// ----------------------------------------------------------------------------------- hints

float RoundFeedback::hintSecondsLeft() const { return std::max(0.f, hintReadyAt_ - now_); }

bool RoundFeedback::hintReady() const {
    LevelManager* lm = LevelManager::singleton.get();
    // A running flight blocks the next hint, so a flight is never started from halfway through
    // another. hintTapped relies on the target check here when it dereferences currentTarget.
    return hintSecondsLeft() <= 0.f && lm && lm->currentTarget && lm->isGameActive && !flight_.active;
}

void RoundFeedback::hintTapped() {
    if (!hintReady()) return;
    LevelManager* lm = LevelManager::singleton.get();
    GameObject& target = *lm->currentTarget;
    // Marks the target as already watched. Otherwise the next update could take it for a new one
    // and set the layer raised here back to 0.
    watched_ = &target;
    // Layer 1 is the glow, 2 the closing ring, 3 the ring at its final size plus the flight. It
    // stops at 3, so a fourth hint for the same target gives min(4, 3) = 3 and repeats the last
    // step, counted and recharged like the others.
    hintLayer = std::min(hintLayer + 1, 3);
    layerAge_ = 0.f;
    ++hintsUsed;
    hintReadyAt_ = now_ + hintRechargeSeconds;
    Log::info("Hint " + std::to_string(hintLayer) + " for " + target.name + " (" + std::to_string(hintsUsed) + " this round)");
    play(hintSound);
    if (hintLayer == 3) startFlight(target);
}

void RoundFeedback::hideHint() {
    if (hintGlow) setActive(Ref<GameObject>(&hintGlow->gameObject()), false);
    if (hintRing) setActive(Ref<GameObject>(&hintRing->gameObject()), false);
}

void RoundFeedback::updateHintVisuals(float dt) {
    layerAge_ += dt;
    GameObject* target = watched_.get();
    if (!target || hintLayer == 0) {
        hideHint();
        return;
    }
    Vec2 p;
    // Projected anew in each frame, so the glow or ring stays with the target while the player
    // turns the view.
    canvasPoint(targetCentre(*target), p);
    if (hintGlow) {
        bool show = hintLayer == 1 && layerAge_ < kGlowSeconds;
        setActive(Ref<GameObject>(&hintGlow->gameObject()), show);
        if (show) {
            // over the region, not on the spot: the centre is moved off the target by a fixed
            // amount in a direction of its own
            float a = static_cast<float>(LevelManager::singleton ? LevelManager::singleton->idxChosen : 0) * 2.39996f;
            // The shift is 560 * 0.22 = 123 units, less than the glow's half width of 280, so the
            // target stays under the glow though not at its middle. The angle depends on the
            // chosen index alone, so the glow does not jump between frames.
            Vec2 off = Vec2(std::cos(a), std::sin(a)) * (kGlowSize * 0.22f);
            place(hintGlow->gameObject(), p + off, kGlowSize);
            float fade = std::clamp((kGlowSeconds - layerAge_) / 1.f, 0.f, 1.f);
            hintGlow->color.a = fade;
        }
    }
    if (hintRing) {
        bool show = hintLayer >= 2 && layerAge_ < kRingSeconds;
        setActive(Ref<GameObject>(&hintRing->gameObject()), show);
        if (show) {
            float size = kRingTo;
            if (hintLayer == 2 && !reducedMotion_) {
                // Closes from 720 to 170 units: after 0.8 s, smooth(0.5) = 0.5 and the size is
                // 445. From 1.6 s on it pulses once a second by 6 percent, between about 160 and
                // 180. With reduced motion, or at layer 3, it keeps 170 throughout.
                float u = smooth(layerAge_ / kRingCloseSeconds);
                size = kRingFrom + (kRingTo - kRingFrom) * u;
                if (layerAge_ > kRingCloseSeconds) size = kRingTo * (1.f + 0.06f * std::sin((layerAge_ - kRingCloseSeconds) * 2.f * kPi));
            }
            place(hintRing->gameObject(), p, size);
            hintRing->color.a = std::clamp((kRingSeconds - layerAge_) / 1.f, 0.f, 1.f);
        }
    }
}

void RoundFeedback::updateHintButton() {
    LevelManager* lm = LevelManager::singleton.get();
    bool hunting = lm && lm->currentTarget && lm->isGameActive;
    float left = hintSecondsLeft();
    // The share already recharged: with 5 of 20 seconds left it is 0.75. A recharge time of 0
    // counts as full instead of dividing by zero. The text rounds the seconds up, so it does not
    // show 0 while there is still time to wait.
    float charge = hintRechargeSeconds > 0.f ? 1.f - left / hintRechargeSeconds : 1.f;
    bool ready = hintReady();
    if (hintButtonText) {
        std::string t = left > 0.f ? replacePlaceholder(ApplicationState::getLocalizedString("hint_recharging"),
                                                        std::to_string(static_cast<int>(std::ceil(left))))
                                   : ApplicationState::getLocalizedString("hint_button");
        if (hintButtonText->text != t) hintButtonText->text = t;
    }
    if (hintButtonImage) {
        const float g = ready ? 1.f : 0.55f;
        hintButtonImage->color = Color{g, g, g, ready || !hunting ? 1.f : 0.85f};
    }
    if (hintBarFill)
        if (auto* rt = hintBarFill->getComponent<RectTransform>()) {
            // The right anchor alone sets the bar's width as a share of its parent. A sizeDelta
            // other than 0 would be added to that and falsify the charge shown.
            rt->anchorMax.x = std::clamp(charge, 0.f, 1.f);
            rt->sizeDelta.x = 0.f;
        }
}

void RoundFeedback::startFlight(GameObject& target) {
    LevelManager* lm = LevelManager::singleton.get();
    if (!ApplicationState::NO_AR || !lm || !lm->fbCamTarget || !lm->fallBackCam) return;  // with AR the view is the phone
    Transform& pivot = lm->fbCamTarget->transform();
    Transform& cam = lm->fallBackCam->transform();
    Vec3 goal = target.transform().position();
    Vec3 centre = targetCentre(target);
    Vec3 offset = cam.position() - pivot.position();
    float len = glm::length(offset);
    // With the camera on the pivot there is no direction to scale, and dividing by the length
    // would fail, so a slanting view from above stands in.
    if (len < 1e-3f) offset = Vec3(0.f, 10.f, 10.f), len = glm::length(offset);
    // Closer in, and from the first side (in steps of 45 degrees around the target) from which
    // the target is in plain sight rather than behind a wall.
    float want = std::clamp(len, 9.f, 16.f);
    // Keeps the present direction and brings the distance into 9 to 16 units: an offset of (0, 30,
    // 40) is 50 long and becomes (0, 9.6, 12.8).
    Vec3 base = offset / len * want;
    Vec3 chosen = base;
    for (int k = 0; k < 8; ++k) {
        float a = glm::radians(45.f * static_cast<float>(k));
        // Turns the offset about the vertical axis and keeps its height. k = 0 is the present
        // side, so the view does not swing round when the target already shows from there. If none
        // of the eight sides has a clear line, base remains.
        Vec3 o(base.x * std::cos(a) - base.z * std::sin(a), base.y, base.x * std::sin(a) + base.z * std::cos(a));
        Vec3 from = goal + o;
        Vec3 dir = centre - from;
        float d = glm::length(dir);
        RaycastHit hit;
        // The ray reaches one unit past the centre, so a collider lying slightly behind it is
        // still met. A hit on anything outside the target means that this side is blocked.
        if (d > 1e-3f && Physics::raycast(Ray{from, dir / d}, hit, d + 1.f, Layers::defaultRaycastMask()) && hit.collider &&
            isPartOf(hit.collider->gameObject(), target)) {
            chosen = o;
            break;
        }
    }
    flight_.pivotFrom = pivot.position();
    flight_.pivotTo = goal;
    flight_.offsetFrom = offset;
    flight_.offsetTo = chosen;
    flight_.t = 0.f;
    flight_.duration = reducedMotion_ ? 0.f : kFlightSeconds;
    flight_.active = true;
    // With reduced motion the duration is 0, and this call takes the view to its goal at once and
    // ends the flight. Otherwise it sets the view at the start, and update carries it on.
    updateFlight(0.f);
}

void RoundFeedback::updateFlight(float dt) {
    if (!flight_.active) return;
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm || !lm->fbCamTarget || !lm->fallBackCam) {
        flight_.active = false;
        return;
    }
    flight_.t += dt;
    float u = flight_.duration <= 0.f ? 1.f : smooth(flight_.t / flight_.duration);
    Transform& pivot = lm->fbCamTarget->transform();
    Transform& cam = lm->fallBackCam->transform();
    // The pivot moves first, because the camera is placed relative to it and then turned to look
    // at it.
    pivot.setPosition(flight_.pivotFrom + (flight_.pivotTo - flight_.pivotFrom) * u);
    // the offset turns and shortens on the way (its direction by a plain blend, then re-lengthened)
    float l0 = glm::length(flight_.offsetFrom), l1 = glm::length(flight_.offsetTo);
    Vec3 dir = flight_.offsetFrom / std::max(l0, 1e-4f) * (1.f - u) + flight_.offsetTo / std::max(l1, 1e-4f) * u;
    // Opposite directions cancel out halfway: (0, 0, 1) and (0, 0, -1) blend to zero at u = 0.5,
    // which cannot be normalized. The final direction is used there.
    if (glm::length(dir) < 1e-4f) dir = flight_.offsetTo / std::max(l1, 1e-4f);
    // The length is blended apart from the direction, since a blend of two turned vectors is
    // shorter than either. From 30 to 16 units, halfway is 23.
    cam.setPosition(pivot.position() + glm::normalize(dir) * (l0 + (l1 - l0) * u));
    cam.lookAt(pivot, vecUp());
    if (u >= 1.f) flight_.active = false;
}

// ----------------------------------------------------------------------------------- finds

void RoundFeedback::onFind(bool last) {
    GameObject* object = found_.object.get();
    // Without a find noted before, or if its object has gone since, there is nothing to show.
    if (!object) return;
    found_.age = 0.f;
    found_.last = last;
    hintLayer = 0;
    hideHint();
    // a small copy flies into the card: the found object's look is copied far below the level,
    // and the preview camera, free since the target was unmarked, keeps framing it from where it was
    if (!last) {
        GameObject* copy = copyLook(*object, nullptr);
        Transform& ct = copy->transform();
        ct.setPosition(kCopyPlace);
        // The original may sit under turned or scaled parents, which the copy lacks, so its world
        // rotation and scale are taken over to make it look the same.
        ct.setRotation(object->transform().rotation());
        ct.setLocalScale(object->transform().lossyScale());
        found_.copy = copy;
        found_.parked = true;
        if (UIHandler* ui = UIHandler::singleton.get())
            if (ui->followCam) {
                Transform& cam = ui->followCam->transform();
                // The camera shifts by the same vector as the object does to its copy, so the
                // framing is unchanged. With the object at (3, 1, 2) and the camera at (3, 2, 6),
                // the camera goes to (0, -599, 4), still (0, 1, 4) from the copy.
                cam.setPosition(cam.position() + (kCopyPlace - object->transform().position()));
            }
        setActive(foundCard, true);
        setActive(foundCopy, !reducedMotion_);
    }
    if (sparkles) {
        setActive(sparkles, true);
        place(*sparkles, found_.point, 10.f);
    }
    if (foundMark && highContrast_) {
        setActive(Ref<GameObject>(&foundMark->gameObject()), true);
        place(foundMark->gameObject(), found_.point, 220.f);
    }
    if (last) {
        setActive(lastFindBanner, true);
        if (UIHandler* ui = UIHandler::singleton.get())
            if (ui->gameOverPanel)
                if (Transform* card = ui->gameOverPanel->transform().find("Card")) card->gameObject().setActive(false);
        // Holds the result card back while the banner shows. update switches the card on when this
        // time comes, and roundStarted does so if a new round comes first.
        gameOverCardAt_ = now_ + kLastFindBannerSeconds;
    }
}

void RoundFeedback::updateFound(float dt) {
    // A parked copy keeps this running even when the found object itself has been destroyed, so
    // that the copy still reaches its release below.
    if (!found_.object && !found_.parked) {
        setActive(sparkles, false);
        return;
    }
    if (found_.age > 90.f) return;  // noted, not shown yet
    found_.age += dt;
    const float age = found_.age;
    if (GameObject* o = found_.object.get()) {
        float f = 1.f;
        if (!reducedMotion_ && age < kPopSeconds) {
            float u = age / kPopSeconds;
            // Swells and returns: halfway the factor is 1 + 0.35 * 0.8 = 1.28, and at the end the
            // sine is 0 again. Afterwards f stays 1, which writes the stored scale back exactly.
            f = 1.f + 0.35f * std::sin(kPi * u) * (1.f - 0.4f * u);
        }
        o->transform().setLocalScale(found_.scale * f);
    }
    if (sparkles) {
        bool show = age < kSparkleSeconds;
        setActive(sparkles, show);
        if (show) {
            const auto& stars = sparkles->transform().children();
            float u = age / kSparkleSeconds;
            for (size_t i = 0; i < stars.size(); ++i) {
                float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(stars.size()) + 0.3f;
                // The stars stand evenly around the find and move out from 40 to 200 units as they
                // shrink and fade. With reduced motion they keep a radius of 90 and one size, and
                // only fade.
                float r = reducedMotion_ ? 90.f : 40.f + 160.f * smooth(u);
                if (auto* rt = stars[i]->gameObject().getComponent<RectTransform>()) {
                    rt->anchoredPosition = Vec2(std::cos(a), std::sin(a)) * r;
                    rt->sizeDelta = Vec2(reducedMotion_ ? 56.f : 70.f * (1.f - 0.5f * u));
                }
                if (auto* img = stars[i]->gameObject().getComponent<UiImage>()) img->color.a = 1.f - u * u;
            }
        }
    }
    if (foundMark) {
        bool show = highContrast_ && age < 1.2f;
        setActive(Ref<GameObject>(&foundMark->gameObject()), show);
    }
    if (found_.parked) {
        // the copy starts small where the find was and lands in the card's picture
        UIHandler* ui = UIHandler::singleton.get();
        Vec2 cardCentre(32.f + 200.f, 32.f + 200.f);
        if (ui && ui->followMePanel)
            if (auto* rt = ui->followMePanel->getComponent<RectTransform>()) cardCentre.x += rt->offsetMin().x;
        if (foundCopy && !reducedMotion_) {
            float u = smooth(age / kCopySeconds);
            bool show = age < kCopySeconds;
            setActive(foundCopy, show);
            float arc = std::sin(kPi * u) * 120.f;  // a little hop on the way
            // The arc is 0 at both ends, so the picture starts on the find and lands on the card's
            // centre. Halfway it is 120 units above the straight line and 110 + 111 = 221 units
            // wide.
            place(*foundCopy, found_.point + (cardCentre - found_.point) * u + Vec2(0.f, arc), 110.f + 222.f * u);
        }
        // Age ends a find only when a copy is parked. After the last find of a round there is
        // none, and the object stays noted until another call to release.
        if (age >= kReleaseAfter) release();
    }
}

// Can be called repeatedly, as the references are emptied and a second call finds nothing to
// restore. The scale must be written back before the object's reference is dropped. The sparkles
// are not hidden here: updateFound does that once it finds neither object nor copy.
void RoundFeedback::release() {
    if (found_.copy) destroy(found_.copy.get());
    found_.copy.reset();
    found_.parked = false;
    if (GameObject* o = found_.object.get()) o->transform().setLocalScale(found_.scale);
    found_.object.reset();
    setActive(foundCopy, false);
    setActive(foundCard, false);
    if (foundMark) setActive(Ref<GameObject>(&foundMark->gameObject()), false);
}

// ----------------------------------------------------------------------------------- misses

void RoundFeedback::onMiss(Vec3 screenPoint) {
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm || !lm->currentTarget || !lm->isGameActive) return;
    Vec2 p = Vec2(screenPoint) / canvasScale();
    // a click reaches the round twice (the press, then the tap it makes): one cross for both
    if (now_ - lastMissAt_ < 0.6f && glm::length(p - lastMissPoint_) < 30.f) return;
    lastMissAt_ = now_;
    lastMissPoint_ = p;
    play(missSound);
    if (marks_.empty()) return;
    // The crosses are used in turn, so with three of them the fourth miss takes the first again,
    // even if it is still fading. The check for an empty list above also keeps the remainder from
    // dividing by zero.
    Mark& m = marks_[nextMark_ % marks_.size()];
    ++nextMark_;
    m.age = 0.f;
    if (m.object) {
        m.object->setActive(true);
        place(*m.object, p, highContrast_ ? 84.f : 64.f);
    }
}

void RoundFeedback::updateMarks(float dt) {
    for (Mark& m : marks_) {
        if (!m.object || m.age > kMarkSeconds) {
            if (m.object && m.object->activeSelf()) m.object->setActive(false);
            continue;
        }
        m.age += dt;
        // held for a moment, then fading out
        float u = m.age / kMarkSeconds;
        // Full strength for the first half, then down evenly: at u = 0.75 the alpha is 0.5, at 1
        // it is 0. The object is switched off in the same pass in which its time runs out.
        if (auto* img = m.object->getComponent<UiImage>()) img->color.a = u < 0.5f ? 1.f : std::clamp(2.f * (1.f - u), 0.f, 1.f);
        if (m.age > kMarkSeconds) m.object->setActive(false);
    }
}

// ----------------------------------------------------------------------------------- clock

void RoundFeedback::updateClock() {
    LevelManager* lm = LevelManager::singleton.get();
    UIHandler* ui = UIHandler::singleton.get();
    bool roundOver = ui && ui->gameOverPanel && ui->gameOverPanel->activeSelf();
    bool warn = lm && lm->isGameActive && !roundOver && ApplicationState::mode == ApplicationMode::SINGLE_PLAYER &&
                lm->singlePlayerCountdown < kClockWarnBelow;
    if (scoreText) scoreText->color = warn ? kClockRed : kClockWhite;
    if (scorePanel) {
        float f = 1.f;
        if (warn && !reducedMotion_) f = 1.f + 0.08f * std::abs(std::sin(now_ * kPi));
        scorePanel->transform().setLocalScale(Vec3(f, f, 1.f));
    }
    if (!warn) {
        // Forgets the last second, so a warning that starts anew can tick on its first second,
        // even if that is the one it stopped at.
        lastTickSecond_ = -1;
        return;
    }
    // Reached only with a warning on, which implies that lm is set. Rounded up, 9.2 seconds left
    // counts as 10, so the sound comes once as the clock passes into each second from 10 down to
    // 1, not in every frame.
    int second = static_cast<int>(std::ceil(lm->singlePlayerCountdown));
    if (second >= 1 && second <= kTickFrom && second != lastTickSecond_) play(tickSound);
    lastTickSecond_ = second;
}

// ----------------------------------------------------------------------------------- pad, help

void RoundFeedback::updatePadCrosshair() {
    // A pad selects at the screen centre: the crosshair shows where, whatever the control type.
    UIHandler* ui = UIHandler::singleton.get();
    if (!ui || !ui->crosshairOverlay) return;
    bool pad = Gamepad::connected();
    if (pad && !ui->crosshairOverlay->activeSelf()) {
        ui->crosshairOverlay->setActive(true);
        // Remembers that the crosshair was switched on for the pad. One that was already showing
        // is not claimed, so unplugging the pad leaves it alone. It also stays if the control type
        // has become AIM in the meantime.
        padCrosshair_ = true;
    } else if (!pad && padCrosshair_) {
        padCrosshair_ = false;
        if (ApplicationState::controlType != ControlType::AIM) ui->crosshairOverlay->setActive(false);
    }
}

bool RoundFeedback::padWorksTheInterface() {
    RoundFeedback* f = instance.get();
    Engine* e = Engine::current();
    // 0 means that no panel has been open yet. Without this test the first frames could pass the
    // comparison below.
    if (!f || !e || f->padInterfaceFrame_ == 0) return false;
    return e->frameCount() <= f->padInterfaceFrame_;  // this frame or the one before
}

void RoundFeedback::updatePadNavigation() {
    // While a question, the result or the help is open, the pad moves a frame between its buttons
    // and A presses the one framed (the level's own navigation, switched on only then: otherwise
    // A selects in the level and the sticks move the view).
    LevelManager* lm = LevelManager::singleton.get();
    bool modal = lm && lm->padBlockedByInterface();
    Engine* e = Engine::current();
    // Reaches one frame ahead: with a panel open in frame 100 this holds 101, so
    // padWorksTheInterface still says yes in frame 101 to whoever asks, before or after this
    // update. The press on A that closes a panel can thus be kept from also picking in the level.
    if (modal && e) padInterfaceFrame_ = e->frameCount() + 1;
    auto* nav = gameObject().getComponent<UiNavigation>();
    if (!nav) return;
    bool want = modal && Gamepad::connected();
    if (want != nav->enabled()) {
        // Switched only on a change. Dropping the focus as well takes the frame off the last
        // button, and the next panel starts with a fresh choice.
        nav->setEnabled(want);
        if (!want) nav->focus(nullptr);
    }
    if (want && !nav->focused()) nav->move(UiNavigation::Direction::Down);  // the frame on the button nearest the centre
}

std::string RoundFeedback::controlsText() const {
    auto t = [](const char* key) { return ApplicationState::getLocalizedString(key); };
    std::string out = t("help_goal") + "\n\n" + t("help_rules") + "\n\n";
    // On a mobile device the mouse and key sections are left out. The keys are read from the
    // current bindings, each shown with its translated label, while Escape is named directly as it
    // is not taken from that list.
    if (!Device::isMobile()) {
        out += t("help_mouse") + "\n\n";
        out += t("help_keys") + ": ";
        bool first = true;
        for (const KeyActionInfo& a : KeyBindings::actions()) {
            out += (first ? "" : " \xc2\xb7 ") + keyLabel(KeyBindings::keyFor(a.action)) + " " + t(a.labelKey);
            first = false;
        }
        out += " \xc2\xb7 Escape " + t("help_key_escape") + "\n\n";
    }
    out += t("help_touch") + "\n\n";
    out += t("help_gamepad");
    return out;
}

void RoundFeedback::toggleLevelHelp() {
    if (!levelHelpPanel) return;
    bool open = !levelHelpPanel->activeSelf();
    // Built again at each opening, so keys rebound since start are shown as they are now.
    if (open && helpControlsText) helpControlsText->text = controlsText();
    levelHelpPanel->setActive(open);
}

bool RoundFeedback::closeLevelHelp() {
    // The result tells the caller whether there was an open panel to close, so one key press can
    // close the help and do nothing else.
    if (!levelHelpPanel || !levelHelpPanel->activeSelf()) return false;
    levelHelpPanel->setActive(false);
    return true;
}

TOV_COMPONENT(RoundFeedback, "hints, find and miss feedback, the clock's warning and the level help of a round");
// The members are listed under names written as strings, so renaming one in the code leaves its
// string as it was. hintTapped and toggleLevelHelp are offered as methods too, so they can be
// called by name.
void RoundFeedback::describe(ComponentDescription<RoundFeedback>& d) {
    d.field("hintButton", &RoundFeedback::hintButton)
        .field("hintButtonImage", &RoundFeedback::hintButtonImage)
        .field("hintButtonText", &RoundFeedback::hintButtonText)
        .field("hintBarFill", &RoundFeedback::hintBarFill)
        .field("hintGlow", &RoundFeedback::hintGlow)
        .field("hintRing", &RoundFeedback::hintRing)
        .field("missMarks", &RoundFeedback::missMarks)
        .field("sparkles", &RoundFeedback::sparkles)
        .field("foundMark", &RoundFeedback::foundMark)
        .field("foundCopy", &RoundFeedback::foundCopy)
        .field("foundCard", &RoundFeedback::foundCard)
        .field("lastFindBanner", &RoundFeedback::lastFindBanner)
        .field("levelHelpPanel", &RoundFeedback::levelHelpPanel)
        .field("helpControlsText", &RoundFeedback::helpControlsText)
        .field("hintsUsedText", &RoundFeedback::hintsUsedText)
        .field("scorePanel", &RoundFeedback::scorePanel)
        .field("scoreText", &RoundFeedback::scoreText)
        .field("missSound", &RoundFeedback::missSound)
        .field("tickSound", &RoundFeedback::tickSound)
        .field("hintSound", &RoundFeedback::hintSound)
        .field("hintRechargeSeconds", &RoundFeedback::hintRechargeSeconds, "seconds from one hint to the next")
        .method("hintTapped", &RoundFeedback::hintTapped)
        .method("toggleLevelHelp", &RoundFeedback::toggleLevelHelp);
}

} // namespace tov
