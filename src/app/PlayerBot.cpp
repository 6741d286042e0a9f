#include "app/PlayerBot.h"

#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "placement/LevelInitializer.h"
#include "platform/Device.h"
#include "platform/Random.h"
#include "platform/ar/ArBridgeSystem.h"
#include "state/ApplicationState.h"
#include "state/KeyBindings.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Occlusion.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace tov {

namespace {
constexpr int kSightRays = 192;  // rays per look at a target (a grid over its screen box)
// Looking for a target: the view is brought to it (Space), then turned once round at each of a
// few zoom stages (the arrows), coming back to it every few frames should it move away.
constexpr int kTurnFrames = 120;   // a full turn at 3 degrees a frame
constexpr int kZoomFrames = 14;    // closer by 7 units between turns
constexpr int kZoomStages = 5;   // the last one as close as the view goes
constexpr int kRecentreEvery = 20;
constexpr int kZoomOutFrames = 4 * kZoomFrames;  // from the closest view to the farthest
// the stages before the last two: a turn and a zoom each; then a turn, the view as close as it
// goes (the Up arrow stops by itself), and the last turn
constexpr int kSteadyFrames = (kZoomStages - 2) * (kTurnFrames + kZoomFrames);
constexpr int kLastZoomFrames = 4 * kZoomFrames;
constexpr int kLookFrames = kZoomOutFrames + kSteadyFrames + 2 * kTurnFrames + kLastZoomFrames;
constexpr int kArSearchFrames = 900; // walking once around the table takes longer than turning a view
constexpr float kPi = 3.14159265f;

// The simulated room's table; the bot maps the room from wherever the phone starts.
const Vec3 kTableCentre{0.f, 0.75f, -1.2f};
constexpr float kScanSeconds = 6.f;       // looking over the room (mapping) before aiming at the table
constexpr float kPlaneGrowSeconds = 2.f;  // the table's plane reaches the table's size meanwhile

ar::ArBridgeSystem* bridge() {
    Engine* engine = Engine::current();
    return engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
}

/// The table's plane in the game's frame (centre point), if the session found it.
std::optional<Vec3> tablePlaneCentre(ar::ArBridgeSystem& b) {
    const auto& surfaces = ar::ArSimulation::surfaces();
    for (const ar::SimPlane& p : b.simulation().planes()) {
        if (p.surface < 0 || surfaces[static_cast<size_t>(p.surface)].name != "table") continue;
        if (Device::isAndroid()) {
            for (const ar::DetectedPlane& d : b.arCore().planes())
                if (d.identifier == p.identifier) return d.centerPose.position;
        } else {
            for (const ar::ArPlaneAnchor& a : b.arKit().planeAnchors())
                if (a.identifier == p.identifier) return a.position + a.rotation * Vec3(a.center.x, a.center.y, -a.center.z);
        }
    }
    return std::nullopt;
}
}

std::optional<Vec2> PlayerBot::findClickPoint(Camera& camera, GameObject& target) {
    return findClickPoint(camera, target,
                          LevelManager::visiblePixelsNeeded(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
}

std::optional<Vec2> PlayerBot::findClickPoint(Camera& camera, GameObject& target, float minPixels) {
    auto* collider = target.getComponent<Collider>();
    if (!collider || !target.activeInHierarchy()) return std::nullopt;
    // Visible as the fairness check has it: enough of the target shows in the picture, unhidden,
    // outside the interface, and a tap there picks it.
    const Vec4 view = camera.pixelRect();
    const auto usable = [&](Vec2 px) {
        if (px.x < view.x + 2 || px.y < view.y + 2 || px.x > view.x + view.z - 2 || px.y > view.y + view.w - 2) return false;
        return EventSystem::raycastAll(px).empty();
    };
    const DrawnScene drawn(camera);
    const Sighting s = sightOf(drawn, camera, target, LevelManager::kPickDistance, kSightRays, usable);
    if (s.pixels < minPixels) return std::nullopt;
    return s.tapPoint;
}

void PlayerBot::pressKey(int key, bool down) { Input::simulateKey(static_cast<Key>(key), down); }

void PlayerBot::releaseKeys() {
    if (heldKey_ >= 0) pressKey(heldKey_, false);
    heldKey_ = -1;
}

bool PlayerBot::clickButtonNamed(const std::string& objectName) {
    GameObject* go = GameObject::find(objectName);
    if (!go) return false;
    auto* rect = go->getComponent<RectTransform>();
    if (!rect) return false;
    PixelRect r = rect->screenRect();
    Vec2 centre(r.x + r.width / 2.f, r.y + r.height / 2.f);
    Input::simulateMouseMove(centre);
    Input::simulateMouseButton(0, true);
    Input::simulateMouseButton(0, false);
    return true;
}

bool PlayerBot::placeWithAr() {
    LevelInitializer* placement = LevelInitializer::singleton.get();
    if (ApplicationState::NO_AR || !Device::isMobile() || !placement || placement->levelPlaced) return false;
    ar::ArBridgeSystem* b = bridge();
    if (!b) return false;
    const float now = Time::time();
    ar::ArSimulation& sim = b->simulation();
    if (arStartedAt_ < 0.f) {
        arStartedAt_ = now;
        standAt_ = sim.phonePose().position;
        Log::info("Bot: holding the phone up to the room");
    }
    if (arTapStage_ == 1) {
        Input::simulateMouseButton(0, false);
        arTapStage_ = 0;
        return true;
    }
    const float t = now - arStartedAt_;
    if (t < kScanSeconds) {
        // a slow look from the table across the floor and back: enough of the room for a map
        const float sway = std::sin(t / kScanSeconds * 2.f * kPi);
        Vec3 towards = kTableCentre - standAt_;
        towards.y = 0.f;
        const Vec3 side = glm::length(towards) > 1e-3f ? glm::normalize(Vec3(-towards.z, 0.f, towards.x)) : Vec3(1.f, 0.f, 0.f);
        sim.lookAt(standAt_ + side * (0.4f * sway), kTableCentre + side * (1.2f * sway) + Vec3(0.f, -0.3f * std::abs(sway), 0.f));
        return true;
    }
    sim.lookAt(standAt_, kTableCentre);
    const auto centre = tablePlaneCentre(*b);
    if (!centre) return true;
    if (planeSeenAt_ < 0.f) {
        planeSeenAt_ = now;
        Log::info("Bot: the table's plane is there");
    }
    if (now - planeSeenAt_ < kPlaneGrowSeconds || !placement->worldReady && Device::isIos()) return true;
    Camera* cam = Camera::main();
    if (!cam) return true;
    const Vec3 s = cam->worldToScreenPoint(*centre);
    if (s.z <= 0.f) return true;
    arTapPoint_ = Vec2(s.x, s.y);
    Log::info("Bot: tapping the table");
    Input::simulateMouseMove(arTapPoint_);
    Input::simulateMouseButton(0, true);
    arTapStage_ = 1;
    planeSeenAt_ = now;  // should the tap miss, wait a moment and tap again
    return true;
}

void PlayerBot::orbitPhone(int step) {
    ar::ArBridgeSystem* b = bridge();
    if (!b) return;
    // once around the table in 12 s at changing heights, looking at its centre
    const float angle = std::atan2(standAt_.x - kTableCentre.x, standAt_.z - kTableCentre.z) +
                        static_cast<float>(step) / 60.f * (2.f * kPi / 12.f);
    const float height = 1.1f + 0.35f * std::sin(angle * 1.5f);
    const float radius = 0.9f;
    const Vec3 at = kTableCentre + Vec3(radius * std::sin(angle), height - kTableCentre.y, radius * std::cos(angle));
    b->simulation().lookAt(at, kTableCentre);
}

void PlayerBot::update() {
    if (placeWithAr()) return;
    LevelManager* lm = LevelManager::singleton.get();
    if (!lm || !lm->isGameActive) return;
    GameObject* current = lm->currentTarget.get();
    float now = Time::time();

    // In a match, another player asks to skip: agree, after a moment's thought.
    UIHandler* ui = UIHandler::singleton.get();
    if (ui && ui->acceptSkipVotePanel && ui->acceptSkipVotePanel->activeInHierarchy()) {
        if (acceptAt_ < 0.f) acceptAt_ = now + minThinkSeconds;
        if (now >= acceptAt_) {
            clickButtonNamed("LevelUI/Accept Skip Vote Panel/Card/Yes Button");
            acceptAt_ = -1.f;
        }
        return;
    }
    acceptAt_ = -1.f;

    if (phase_ == Phase::Skipping) {
        // Step through the skip question: open it, then confirm.
        if (now < skipAt_) return;
        if (skipStage_ == 0) {
            if (!clickButtonNamed("LevelUI/HUD/Skip Button")) Log::warning("Bot: the skip button is not on screen");
            skipStage_ = 1;
            skipAt_ = now + 0.5f;
        } else {
            if (!clickButtonNamed("LevelUI/Confirm Skip Panel/Card/Yes Button")) Log::warning("Bot: the skip question is not on screen");
            phase_ = Phase::Waiting;
            target_.reset();
        }
        return;
    }

    if (!current) {
        releaseKeys();
        phase_ = Phase::Waiting;
        return;
    }
    if (current != target_.get()) {
        releaseKeys();
        target_ = current;
        phase_ = Phase::Thinking;
        readyAt_ = now + Random::range(minThinkSeconds, maxThinkSeconds);
        searchFrames_ = 0;
        lookFrames_ = 0;
        return;
    }
    if (phase_ == Phase::Clicking) {
        // Press and release over two frames, like a quick click.
        if (clickStage_ == 0) {
            Input::simulateMouseMove(clickPoint_);
            Input::simulateMouseButton(0, true);
            clickStage_ = 1;
        } else {
            Input::simulateMouseButton(0, false);
            clickStage_ = 0;
            phase_ = Phase::Searching;  // if the click missed, look again
        }
        return;
    }
    if (phase_ == Phase::Thinking && now < readyAt_) return;
    phase_ = Phase::Searching;

    Camera* cam = Camera::main();
    if (!cam) return;
    // With AR the whole level stands on the table, a few centimetres a thing, and the phone is
    // walked round at arm's length: there any unhidden pixel where a tap picks the target will do.
    const bool withAr = !ApplicationState::NO_AR && Device::isMobile();
    if (auto point = withAr ? findClickPoint(*cam, *current, 1.f) : findClickPoint(*cam, *current)) {
        releaseKeys();
        clickPoint_ = *point;
        clickStage_ = 0;
        phase_ = Phase::Clicking;
        return;
    }
    ++searchFrames_;
    if (!ApplicationState::NO_AR && Device::isMobile()) {
        // with AR the view is the phone's: walk around the table
        orbitPhone(searchFrames_);
        if (searchFrames_ > kArSearchFrames) {
            Log::warning("Bot: no view shows '" + current->name + "': skipping it");
            phase_ = Phase::Skipping;
            skipStage_ = 0;
            skipAt_ = now;
        }
        return;
    }
    // Look around with the real view keys (see kTurnFrames): first zoom all the way out, then
    // turn once round and come closer, stage by stage. Coming back to the target takes frames
    // of its own, so every turn is a whole one and every zoom step the same.
    // the keys as the player bound them (the defaults: Space, the arrows)
    auto bound = [](KeyAction a) { return static_cast<int>(KeyBindings::keyFor(a)); };
    int wanted;
    if (searchFrames_ % kRecentreEvery == 1) {
        wanted = bound(KeyAction::FLY_TO_TARGET);
    } else {
        const int f = lookFrames_++;
        const int g = f - kZoomOutFrames;
        if (g < 0) wanted = bound(KeyAction::ZOOM_OUT);
        else if (g < kSteadyFrames) wanted = g % (kTurnFrames + kZoomFrames) < kTurnFrames ? bound(KeyAction::TURN_LEFT) : bound(KeyAction::ZOOM_IN);
        else if (g < kSteadyFrames + kTurnFrames) wanted = bound(KeyAction::TURN_LEFT);
        else if (g < kSteadyFrames + kTurnFrames + kLastZoomFrames) wanted = bound(KeyAction::ZOOM_IN);
        else wanted = bound(KeyAction::TURN_LEFT);
    }
    if (wanted != heldKey_) {
        releaseKeys();
        pressKey(wanted, true);
        heldKey_ = wanted;
    }
    if (lookFrames_ > kLookFrames) {
        releaseKeys();
        Log::warning("Bot: no view shows '" + current->name + "': skipping it");
        phase_ = Phase::Skipping;
        skipStage_ = 0;
        skipAt_ = now;
    }
}

TOV_COMPONENT(PlayerBot, "plays rounds by itself through the real input (--autoplay)");
void PlayerBot::describe(ComponentDescription<PlayerBot>& d) {
    d.field("minThinkSeconds", &PlayerBot::minThinkSeconds, "shortest pause before acting on a new target")
        .field("maxThinkSeconds", &PlayerBot::maxThinkSeconds, "longest pause");
}

} // namespace tov
