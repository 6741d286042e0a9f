/*
 * Runs the rounds of the hunt: it draws the targets to find, sets them up one at a time, runs the
 * clock that doubles as the score, and turns clicks, touches and pad presses into picks. A round
 * goes from prepareForStart through reInitTargets, selectNewTarget and initTarget to a pick in
 * lookForObjectAtPosition, whose delayed findNext brings the next target in single player. The
 * steps share remainingTargets, idxChosen and currentTarget, so their order matters. In
 * multiplayer a find is sent through the session link instead. Without AR, keys, pad and gestures
 * steer a fallback camera that hangs below a pivot object.
 */
#include "hunt/LevelManager.h"

#include "hunt/EasterEgg.h"
#include "hunt/RoundFeedback.h"
#include "hunt/RoundReport.h"
#include "hunt/SessionLink.h"
#include "hunt/TargetScript.h"
#include "hunt/UIHandler.h"
#include "placement/LevelSettings.h"
#include "placement/Utility.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/animation/Animator.h"
#include "platform/input/Gamepad.h"
#include "platform/physics/Physics.h"
#include "platform/render/Occlusion.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"
#include "state/KeyBindings.h"

#include <algorithm>

namespace tov {

namespace {

// Logs and answers null when there is no local player, so callers test the link before sending a
// command. showGameOver asks SessionLink directly, as it copes with a missing link by ranking
// nobody.
SessionLink* session() {
    SessionLink* link = SessionLink::local();
    if (!link) Log::error("There is no networked local player for this multiplayer action");
    return link;
}

// References the scene leaves unset are skipped here, which spares the callers a test for each
// label or panel.
void setText(const Ref<TextLabel>& label, const std::string& text) {
    if (label) label->text = text;
}
void setActive(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
} // namespace

// ----------------------------------------------------------------------------------- life

void LevelManager::awake() {
    // The settings are read in awake because start() already limits the round's target count by
    // the size of this list.
    GameObject* root = GameObject::findWithTag("LevelRoot");
    LevelSettings* settings = root ? root->getComponent<LevelSettings>() : nullptr;
    if (settings) {
        numberOfTargetsToFindPerRound = settings->numberOfTargetsToFindPerRound;
        targetList = settings->targetList;
    } else {
        Log::error("LevelManager: there is no level root with LevelSettings in this scene");
    }
    MovingObjectsRoot = GameObject::findWithTag("MovingObjects");
    levelRootObject = root;
    // This box is what movePivotChecked later tests the view line against, to keep the level in
    // front of the camera.
    levelRootBounds = root ? Utility::GetRenderBounds(*root) : Bounds::empty();
    // This has to be set before start(), which decides by NO_AR whether the touch gestures are set
    // up.
    if (Device::isEditor()) ApplicationState::NO_AR = true;

    Vec3 rootPos = root ? root->transform().position() : Vec3(0.f);
    // The pivot is the point the fallback camera looks at and turns around. It starts at the level
    // root, or at the origin when there is none.
    fbCamTarget = GameObject::create("FallbackCameraPivot");
    fbCamTarget->transform().setPosition(rootPos);
    if (fallBackCam) {
        Vec3 offset = settings ? settings->initialFallbackCameraOffset : Vec3(0.f);
        Transform& cam = fallBackCam->transform();
        // With the root at the origin and no extra offset the camera stands at (0, 20, 20), about
        // 28.3 units from the pivot and looking down at 45 degrees.
        cam.setPosition(rootPos + Vec3(0.f, 20.f, 20.f) + offset);
        cam.lookAt(fbCamTarget->transform(), vecUp());
        // As a child of the pivot the camera travels with it, so sliding the view only needs the
        // pivot to be moved.
        cam.setParent(&fbCamTarget->transform());
    }
}

void LevelManager::start() {
    singlePlayerCountdown = 500.f;
    singleton = this;
    // A round never asks for more targets than the list has: 5 wanted from a list of 3 become 3,
    // and an empty list gives 0.
    numberOfTargetsToFindPerRound = std::min(numberOfTargetsToFindPerRound, static_cast<int>(targetList.size()));
    setMovingObjectsEnabled(false);  // the scene stands still until the first target
    // The keys are copied by action, and keyboardViewControls reads this copy each frame instead
    // of asking KeyBindings.
    for (const KeyActionInfo& a : KeyBindings::actions()) keys_[static_cast<size_t>(a.action)] = KeyBindings::keyFor(a.action);
    if (ApplicationState::NO_AR) setupGestures();
}

void LevelManager::onDestroy() {
    // The gestures' callbacks capture this manager, so they must leave the recogniser before the
    // manager is gone.
    if (recognizer_)
        for (auto g : std::initializer_list<std::shared_ptr<Gesture>>{panGesture, scaleGesture, rotateGesture, tapGesture, panGesture2})
            if (g) recognizer_->removeGesture(g);
    // The pivot was created in awake and not placed in the scene, so it is removed here.
    if (fbCamTarget) destroy(fbCamTarget.get());
}

void LevelManager::setMovingObjectsEnabled(bool on) {
    // The movers are the path followers and animation controllers anywhere below the
    // "MovingObjects" object (the walkers and vehicles are its children). The freeze switches
    // off the ones that were on, and the start switches exactly those on again, so a mover the
    // level keeps switched off stays off.
    if (!on) {
        if (!MovingObjectsRoot) return;
        // Only movers that are still on are noted. A second freeze in a row therefore finds
        // nothing new and adds no duplicates.
        for (Component* c : MovingObjectsRoot->getComponentsInChildren<Component>(true))
            if ((dynamic_cast<Animator*>(c) || c->className() == "MoveAlongPath") && c->enabled()) {
                c->setEnabled(false);
                frozenMovers_.emplace_back(c);
            }
        return;
    }
    // A mover may have been destroyed while frozen, hence the test. Clearing the list afterwards
    // makes a repeated start harmless.
    for (auto& c : frozenMovers_)
        if (c) c->setEnabled(true);
    frozenMovers_.clear();
}

// ----------------------------------------------------------------------------------- round

void LevelManager::reInitTargets() {
    // Fills the round's queue from two pools that last across rounds, so targets come up evenly.
    // With 5 targets and 3 per round, starting from a full pool, the first round leaves 2 undrawn.
    // The second takes those 2 and one already used, which sets allTargetsWereHunted, and the
    // third begins with all 5 again.
    remainingTargets.clear();
    const int n = static_cast<int>(targetList.size());
    if (n == 0) return;
    if (allTargetsWereHunted) {
        notSelectedTargets.clear();
        alreadySelectedTargets.clear();
        for (int i = 0; i < n; ++i) notSelectedTargets.push_back(i);
        allTargetsWereHunted = false;
    }
    if (Device::isEditor() && useAllTargets) {
        for (int i = 0; i < n; ++i) remainingTargets.push_back(i);
        return;
    }
    for (int k = 0; k < numberOfTargetsToFindPerRound; ++k) {
        if (!notSelectedTargets.empty()) {
            int count = static_cast<int>(notSelectedTargets.size());
            // The modulo keeps r a valid index even if the draw were to answer count itself: with
            // count 5, a 5 becomes 0.
            int r = Random::range(0, count) % count;
            remainingTargets.push_back(notSelectedTargets[static_cast<size_t>(r)]);
            // Both lists take the index before the erase below, which shifts the later entries
            // down.
            alreadySelectedTargets.push_back(notSelectedTargets[static_cast<size_t>(r)]);
            notSelectedTargets.erase(notSelectedTargets.begin() + r);
        } else {
            if (alreadySelectedTargets.empty()) break;  // only when the round asks for more than twice the list
            int count = static_cast<int>(alreadySelectedTargets.size());
            int r = Random::range(0, count) % count;
            remainingTargets.push_back(alreadySelectedTargets[static_cast<size_t>(r)]);
            alreadySelectedTargets.erase(alreadySelectedTargets.begin() + r);
            // The refill waits for the next call, so the rest of this round keeps drawing from the
            // used pool.
            allTargetsWereHunted = true;
        }
    }
}

// Only looks at the front of the queue and stores its index; initTarget takes the entry out.
// Callers can thus still read a queue size that includes the chosen target. When the queue is
// empty it answers false and idxChosen keeps its old value.
bool LevelManager::selectNewTarget() {
    currentTarget.reset();
    if (remainingTargets.empty()) return false;
    idxChosen = remainingTargets.front();
    return true;
}

// Makes the target at idxChosen the current one. The count passed in includes this target: a round
// of 3 shows 3, 2, 1, while the queue holds 2, 1, 0 after each call. An empty queue therefore
// means that the last target is already in play.
void LevelManager::initTarget(int remainingTargetsCount) {
    isGameActive = true;
    if (!levelStarted) {
        levelStarted = true;
        setMovingObjectsEnabled(true);  // from now on the scene moves, also across restarts
    }
    // The index need not come from the local queue, and a list entry can be empty, so both are
    // checked before use.
    if (idxChosen < 0 || idxChosen >= static_cast<int>(targetList.size()) || !targetList[static_cast<size_t>(idxChosen)]) {
        Log::error("LevelManager: there is no target at index " + std::to_string(idxChosen));
        return;
    }
    currentTarget = targetList[static_cast<size_t>(idxChosen)];
    // A client does not fill a queue of its own in prepareForStart, so there is nothing for it to
    // take out.
    if (ApplicationState::mode != ApplicationMode::NETWORK_CLIENT && !remainingTargets.empty())
        remainingTargets.erase(remainingTargets.begin());
    setupCurrentTarget();
    Log::info("Next target: " + currentTarget->name + " (" + std::to_string(remainingTargetsCount) + " left)");
    if (UIHandler* ui = UIHandler::singleton.get()) setText(ui->targetCountdownText, std::to_string(remainingTargetsCount));
}

void LevelManager::setupCurrentTarget() {
    GameObject* t = currentTarget.get();
    if (!t) return;
    RoundFeedback::releaseFound();  // the copy of the last find goes before the preview turns to this one
    // The layer must be saved before the next line overwrites it; removeCurrentTarget puts it
    // back.
    targetsOriginalLayer = t->layer;
    t->setLayerRecursively(Layers::kTarget);
    // The script exists only while the object is the target, and removeCurrentTarget destroys it
    // again.
    auto* script = t->addComponent<TargetScript>();
    if (UIHandler* ui = UIHandler::singleton.get()) script->followCam = ui->followCam;
}

// Undoes setupCurrentTarget. Without a current target it does nothing, so findNext can call it
// again after a find has already done so.
void LevelManager::removeCurrentTarget() {
    GameObject* t = currentTarget.get();
    if (!t) return;
    if (auto* script = t->getComponent<TargetScript>()) destroy(script);
    t->setLayerRecursively(targetsOriginalLayer);
    currentTarget.reset();
}

// Sorts a pick at a screen point into one of three results: the current target, an easter egg or a
// miss. The collider has to sit on the target object itself, because the comparison is with that
// object and not with its children.
void LevelManager::lookForObjectAtPosition(Vec3 position) {
    Camera* cam = pickCamera();
    if (!cam) return;
    Ray ray = cam->screenPointToRay(position);
    RaycastHit hit;
    // Only what the picture shows there can be picked: walls, roofs and trees hide what stands
    // behind them, collider or not.
    if (!raycastSeen(*cam, ray, hit, kPickDistance, Layers::defaultRaycastMask())) {
        RoundFeedback::missedPick(position);
        return;
    }
    GameObject& picked = hit.collider->gameObject();
    if (currentTarget && &picked == currentTarget.get()) {
        ++foundThisRound;
        RoundFeedback::noteFind(picked, position);
        // Clearing the target at once means a second pick on the same object during the pause
        // cannot count as another find.
        removeCurrentTarget();
        // In multiplayer the find is only reported to the session; the next target is not chosen
        // here.
        if (ApplicationState::mode != ApplicationMode::SINGLE_PLAYER) {
            if (SessionLink* link = session()) link->CmdSendTargetFound();
            return;
        }
        // initTarget took the target out of the queue when it came into play, so an empty queue
        // means this was the last one. What is left on the clock is handed over as the result.
        if (remainingTargets.empty()) {
            if (UIHandler* ui = UIHandler::singleton.get())
                ui->showGameOverSinglePlayer(static_cast<float>(roundToEven(singlePlayerCountdown)));
            RoundFeedback::lastFindShown();
            return;
        }
        showTargetFound();
        // The call is made by name after two seconds, while the found panel shows. isGameActive
        // stays set, so the clock goes on during the pause and costs about 2 points.
        invoke("findNext", 2.f);
        return;
    }
    if (picked.getComponent<EasterEgg>()) {
        if (EasterEggController* eggs = EasterEggController::instance.get()) eggs->HasBeenFound(picked);
        return;
    }
    RoundFeedback::missedPick(position);
}

void LevelManager::findNext() {
    // A skip during the pause after a find goes on in place of the pending call: one target each.
    cancelInvoke("findNext");
    // A skip arrives here with the target still set up. selectNewTarget only drops the reference,
    // so without this call the skipped object would keep its script and the target layer.
    removeCurrentTarget();
    UIHandler* ui = UIHandler::singleton.get();
    if (ui) {
        setActive(ui->followMePanel, true);
        ui->hideAcceptSkipVotePanel();
    }
    if (selectNewTarget()) {
        // The size is read before initTarget shortens the queue, so the shown count includes the
        // new target.
        initTarget(static_cast<int>(remainingTargets.size()));
        if (ui) setActive(ui->FoundItUI, false);
        return;
    }
    // With no target left, only single player ends the round here.
    if (ApplicationState::mode == ApplicationMode::SINGLE_PLAYER && ui)
        ui->showGameOverSinglePlayer(static_cast<float>(roundToEven(singlePlayerCountdown)));
}

// A skip costs 100 of the 500 points, and the result stops at 0: 430 becomes 330, and 60 becomes
// 0.
void LevelManager::punishSinglePlayerSkip() {
    ++skippedThisRound;
    singlePlayerCountdown = std::max(0.f, singlePlayerCountdown - 100.f);
}

// Resets the clock and the counters, then starts a round according to the mode. Single player goes
// straight to its first target. The host draws the targets and announces the first, and a client
// draws none.
void LevelManager::prepareForStart() {
    if (UIHandler* ui = UIHandler::singleton.get()) {
        setActive(ui->gameOverPanel, false);
        setActive(ui->followMePanel, true);
    }
    EasterEggController::updateUI();
    singlePlayerCountdown = 500.f;
    foundThisRound = skippedThisRound = 0;
    RoundFeedback::roundStarted();
    switch (ApplicationState::mode) {
    case ApplicationMode::SINGLE_PLAYER:
        reInitTargets();
        // findNext also cancels a call still pending from the previous round and cleans up a
        // target left in play, so a restart in mid-round is possible.
        findNext();
        isGameActive = true;
        break;
    case ApplicationMode::NETWORK_HOST:
        reInitTargets();
        selectNewTarget();
        if (SessionLink* link = session())
            link->CmdSendNextTargetIndex(true, idxChosen, static_cast<int>(remainingTargets.size()));
        break;
    case ApplicationMode::NETWORK_CLIENT: break;
    }
}

// Does not reset the round itself: single player plays the countdown, and a multiplayer game asks
// the session to restart everyone.
void LevelManager::restartLevel() {
    if (ApplicationState::mode == ApplicationMode::SINGLE_PLAYER) {
        if (UIHandler* ui = UIHandler::singleton.get()) startRoutine(ui->runCountdownAnimation());
        return;
    }
    if (SessionLink* link = session()) link->CmdTellAllPlayersToRestart();
}

void LevelManager::showTargetFound() {
    UIHandler* ui = UIHandler::singleton.get();
    if (!ui) return;
    setActive(ui->FoundItUI, true);
    ui->playFoundItTune();
    setActive(ui->followMePanel, false);
    RoundFeedback::findShown();
}

// Brings back the normal view after either message, whether this player or another one made the
// find.
void LevelManager::hideTargetFound() {
    UIHandler* ui = UIHandler::singleton.get();
    if (!ui) return;
    setActive(ui->OtherPlayerFasterUI, false);
    setActive(ui->FoundItUI, false);
    setActive(ui->followMePanel, true);
}

void LevelManager::showOtherPlayerFoundTarget(const std::string& othersName) {
    UIHandler* ui = UIHandler::singleton.get();
    if (!ui) return;
    setActive(ui->OtherPlayerFasterUI, true);
    if (ui->OtherPlayerFasterUI)
        if (auto* label = ui->OtherPlayerFasterUI->getComponentInChildren<TextLabel>(true))
            label->text = replacePlaceholder(ApplicationState::getLocalizedString("game_action_another_player_found"), othersName);
    setActive(ui->FoundItUI, false);
    setActive(ui->followMePanel, false);
}

// Ends a multiplayer round as a routine: it waits two seconds, ranks the players by score, and
// shows and publishes the local player's result. Without a session link the list is empty and no
// result is published.
Routine LevelManager::showGameOver() {
    if (UIHandler* ui = UIHandler::singleton.get()) ui->hideLevel();
    co_await waitSeconds(2.f);
    // The interface is looked up again because it may have gone during the wait.
    UIHandler* ui = UIHandler::singleton.get();
    if (ui) {
        setActive(ui->OtherPlayerFasterUI, false);
        setActive(ui->FoundItUI, false);
    }
    isGameActive = false;
    SessionLink* link = SessionLink::local();
    std::vector<SessionPlayer*> players = link ? link->players() : std::vector<SessionPlayer*>{};
    // The sort is stable, so equal scores keep the session's order, but they do not share a rank:
    // 300, 200, 200 become ranks 1, 2 and 3.
    std::stable_sort(players.begin(), players.end(),
                     [](SessionPlayer* a, SessionPlayer* b) { return a->score() > b->score(); });
    int rank = 0;
    for (SessionPlayer* p : players) {
        ++rank;
        // Stats are written for each player in the list, while the screen and the report below are
        // for the local one only.
        p->writeStats();
        if (p->identity() == ApplicationState::localPlayerIdentity) {
            Log::info("I AM " + p->playerName() + " and I am in rank " + std::to_string(rank));
            // The second value is the time used rather than the time left: a clock at 380 gives
            // 120.
            if (ui) ui->showGameOverMultiPlayer(p->score(), static_cast<float>(roundToEven(500.f - singlePlayerCountdown)), rank);
            RoundResult result;
            result.level = SceneManager::activeSceneName();
            result.mode = ApplicationState::mode == ApplicationMode::NETWORK_HOST ? "host" : "client";
            result.score = p->score();
            result.found = foundThisRound;
            result.skipped = skippedThisRound;
            result.multiplayer = true;
            result.player = p->playerName();
            result.rank = rank;
            result.players = static_cast<int>(players.size());
            RoundReport::publish(result);
        }
    }
}

// ----------------------------------------------------------------------------------- frame

void LevelManager::update() {
    // Desktop tuning aid: while set, the view is pinned every frame.
    if (!Device::isMobile() && debugFallbackCameraOffset != Vec3(0.f) && levelRootObject && fbCamTarget && fallBackCam) {
        Vec3 rootPos = levelRootObject->transform().position();
        fbCamTarget->transform().setPosition(rootPos);
        fallBackCam->transform().setPosition(rootPos + Vec3(0.f, 20.f, 20.f) + debugFallbackCameraOffset);
        fallBackCam->transform().lookAt(fbCamTarget->transform(), vecUp());
    }
    if (switchToTarget) {
        // The old target must be restored first, because setupCurrentTarget overwrites the one
        // saved layer. The queue is not touched by this switch.
        removeCurrentTarget();
        currentTarget = switchToTarget;
        switchToTarget.reset();
        setupCurrentTarget();
        return;
    }
    if (isGameActive) {
        // One second costs one point, and the value stops at 0. Reaching 0 does not end the round
        // here, so the target can still be found.
        singlePlayerCountdown = std::max(0.f, singlePlayerCountdown - Time::deltaTime());
        if (UIHandler* ui = UIHandler::singleton.get()) setText(ui->scoreText, std::to_string(roundToEven(singlePlayerCountdown)));
    }
    handleInput();
}

Camera* LevelManager::fallbackCamera() const { return fallBackCam ? fallBackCam->getComponent<Camera>() : nullptr; }

// Picks must go through the camera whose picture the player sees: the scaled one with AR, the main
// camera otherwise.
Camera* LevelManager::pickCamera() const {
    if (scaledCamera && !ApplicationState::NO_AR) return scaledCamera.get();
    return Camera::main();
}

// Tells whether a press is meant for the interface and must not pick in the scene. Being over the
// interface is not enough: an object must also be selected, have a canvas renderer and not carry
// the ClickThrough tag. If one of these fails, the press goes on to the scene.
bool LevelManager::pointerBelongsToInterface(std::optional<int> fingerId) const {
    bool over = fingerId ? EventSystem::isPointerOverGameObject(*fingerId) : EventSystem::isPointerOverGameObject();
    if (!over) return false;
    GameObject* selected = EventSystem::currentSelectedGameObject();
    if (!selected) return false;
    if (!EventSystem::hasCanvasRenderer(*selected)) return false;
    return selected->tag != "ClickThrough";
}

void LevelManager::pickAt(Vec3 screenPoint) {
    if (ApplicationState::controlType == ControlType::AIM) pickAtCentre();
    else lookForObjectAtPosition(screenPoint);
}

void LevelManager::pickAtCentre() {
    Log::info("GET SCREEN CENTER AS ControlType IS AIM!");
    // The halves are whole pixels, as the division is done on integers: a width of 1081 gives 540.
    lookForObjectAtPosition(Vec3(static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height() / 2), 0.f));
}

// Handles one source per frame. Touches come first, then a mouse click, and only a frame with
// neither moves the view by keys or pad or looks at the pad's A button.
void LevelManager::handleInput() {
    if (Input::touchCount() == 0) {
        if (!Input::getMouseButtonDown(0)) {
            if (ApplicationState::NO_AR) {
                keyboardViewControls();
                padViewControls();
            }
            // The pad's A selects what the screen centre shows, whatever the control type.
            if (Gamepad::getButtonDown(PadButton::A) && !padBlockedByInterface() && !RoundFeedback::padWorksTheInterface())
                lookForObjectAtPosition(Vec3(static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height() / 2), 0.f));
            return;
        }
        if (pointerBelongsToInterface(std::nullopt)) return;
        pickAt(Input::mousePosition());
        return;
    }
    Touch touch = Input::getTouch(0);
    if (pointerBelongsToInterface(touch.fingerId)) return;
    // Only the moment the first finger lands picks; holding or dragging it does not pick again.
    if (touch.phase != TouchPhase::Began) return;
    pickAt(Vec3(touch.position, 0.f));
}

// Moves the pivot to q, but takes the move back if the view would lose the level. The test is a
// ray from q onwards along the line from the camera, which has to meet the level's box.
void LevelManager::movePivotChecked(Vec3 q) {
    Camera* cam = fallbackCamera();
    if (!fbCamTarget || !cam) return;
    Transform& pivot = fbCamTarget->transform();
    Vec3 p = pivot.position();
    // The pivot is moved before the test so that the camera, its child, has moved too. Reading the
    // camera at its old place would tilt the tested line.
    pivot.setPosition(q);
    Vec3 dir = q - cam->transform().position();
    float len = glm::length(dir);
    // If camera and pivot coincide there is no direction to normalise, so the ray points straight
    // down instead of dividing by zero.
    Ray ray{q, len > 0.f ? dir / len : Vec3(0.f, -1.f, 0.f)};
    if (!rayIntersectsBounds(ray, levelRootBounds)) pivot.setPosition(p);
}

// Applies at most one action per frame, because the checks form one chain: with forward and turn
// held together, only forward counts. The steps are per frame and not scaled by time.
void LevelManager::keyboardViewControls() {
    Camera* cam = fallbackCamera();
    if (!cam || !fbCamTarget) return;
    if (EventSystem::focusedInputField()) return;  // keys typed into a field are not view keys
    // the keys are the player's choice (state/KeyBindings.h; W A S D, the arrows and Space by default)
    auto held = [this](KeyAction a) { return Input::getKey(keys_[static_cast<size_t>(a)]); };
    Transform& ct = cam->transform();
    Transform& pivot = fbCamTarget->transform();
    Vec3 f = ct.forward();
    // Flattened so that sliding keeps the pivot's height. The vector is not normalised again, so a
    // steeper view slides more slowly: looking down at 45 degrees, a step of 0.5 covers about
    // 0.35.
    f.y = 0.f;
    const float maxY = levelTop();
    if (held(KeyAction::MOVE_FORWARD)) movePivotChecked(pivot.position() + f * 0.5f);
    else if (held(KeyAction::MOVE_BACK)) movePivotChecked(pivot.position() - f * 0.5f);
    else if (held(KeyAction::MOVE_LEFT)) movePivotChecked(pivot.position() - ct.right() * 0.5f);
    else if (held(KeyAction::MOVE_RIGHT)) movePivotChecked(pivot.position() + ct.right() * 0.5f);
    else if (held(KeyAction::TURN_LEFT)) ct.rotateAround(pivot.position(), vecUp(), 3.f);
    else if (held(KeyAction::TURN_RIGHT)) ct.rotateAround(pivot.position(), vecUp(), -3.f);
    else if (held(KeyAction::ZOOM_IN)) {
        Vec3 d = ct.position() - pivot.position();
        float sq = glm::dot(d, d);
        Log::info("CurrentDistance: " + std::to_string(sq));
        // sq is the squared distance, so zooming in stops about 4.47 units from the pivot, the
        // root of 20.
        if (sq > 20.f) ct.setPosition(ct.position() + ct.forward() * 0.5f);
    } else if (held(KeyAction::ZOOM_OUT)) {
        Vec3 d = ct.position() - pivot.position();
        Log::info("CurrentDistance: " + std::to_string(glm::dot(d, d)));
        Log::info("CurrentHeight: " + std::to_string(ct.position().y));
        Log::info("MaxY: " + std::to_string(maxY));
        // The ceiling is 20 above the level's top but never below 20: a top of 12 gives 32, and a
        // top of -5 gives 20. The height is tested before the step, so the last step may end
        // slightly above it.
        if (ct.position().y < std::max(maxY + 20.f, 20.f)) ct.setPosition(ct.position() - ct.forward() * 0.5f);
    } else if (held(KeyAction::FLY_TO_TARGET)) {
        // Jumps straight to the target without the check in movePivotChecked; the camera comes
        // along as the pivot's child.
        if (!Device::isMobile() && currentTarget) pivot.setPosition(currentTarget->transform().position());
    }
}

void LevelManager::padViewControls() {
    // Left stick slides the view like W A S D, the right stick turns (x) and zooms (y) like the
    // arrows, at rates that match the keys held at 60 frames a second; the same limits apply.
    if (!Gamepad::connected() || padBlockedByInterface()) return;
    Camera* cam = fallbackCamera();
    if (!cam || !fbCamTarget) return;
    const float dt = Time::deltaTime();
    Transform& ct = cam->transform();
    Transform& pivot = fbCamTarget->transform();
    const Vec2 left = Gamepad::leftStick(), right = Gamepad::rightStick();
    if (left != Vec2(0.f)) {
        Vec3 f = ct.forward();
        f.y = 0.f;
        // 30 units a second equal the key's 0.5 per frame at 60 frames, just as the 180 degrees
        // below equal 3 per frame. Half a stick gives half the speed.
        movePivotChecked(pivot.position() + (f * left.y + ct.right() * left.x) * (30.f * dt));
    }
    // The minus makes a stick pushed right turn the same way as TURN_RIGHT, whose angle is
    // negative.
    if (right.x != 0.f) ct.rotateAround(pivot.position(), vecUp(), -right.x * 180.f * dt);
    if (right.y > 0.f) {
        Vec3 d = ct.position() - pivot.position();
        if (glm::dot(d, d) > 20.f) ct.setPosition(ct.position() + ct.forward() * (right.y * 30.f * dt));
    } else if (right.y < 0.f) {
        // right.y is negative here, so adding along the forward direction moves the camera back.
        if (ct.position().y < std::max(levelTop() + 20.f, 20.f)) ct.setPosition(ct.position() + ct.forward() * (right.y * 30.f * dt));
    }
}

bool LevelManager::padBlockedByInterface() const {
    // a question, the result or the help is open: the pad's B closes it, the view stays
    UIHandler* ui = UIHandler::singleton.get();
    if (!ui) return false;
    // Visibility is tested in the hierarchy, so a panel that is on but sits below a hidden parent
    // does not block the pad.
    for (const Ref<GameObject>& p : {ui->confirmExitPanel, ui->confirmSkipPanel, ui->gameOverPanel, ui->acceptSkipVotePanel,
                                     ui->networkErrorPanel, ui->bigFollowCamPreviewPanel})
        if (p && p->activeInHierarchy()) return true;
    RoundFeedback* fb = RoundFeedback::instance.get();
    return fb && (fb->levelHelpPanel && fb->levelHelpPanel->activeInHierarchy());
}

// ----------------------------------------------------------------------------------- gestures

void LevelManager::setupGestures() {
    Log::info("SETTING UP GESTURES 0!");
    recognizer_.reset(gameObject().getComponentInChildren<TouchGestureRecognizer>(true));
    if (!recognizer_) {
        Log::error("LevelManager: there is no gesture recogniser below '" + gameObject().name + "'");
        return;
    }
    recognizer_->setEnabled(true);
    panGesture = std::make_shared<PanGesture>();
    panGesture->minimumNumberOfTouches = 1;
    panGesture->stateUpdated = [this](Gesture& g) { PanGestureCallback(g); };
    recognizer_->addGesture(panGesture);
    scaleGesture = std::make_shared<ScaleGesture>();
    scaleGesture->stateUpdated = [this](Gesture& g) { ScaleGestureCallback(g); };
    recognizer_->addGesture(scaleGesture);
    rotateGesture = std::make_shared<RotateGesture>();
    rotateGesture->stateUpdated = [this](Gesture& g) { RotateGestureCallback(g); };
    recognizer_->addGesture(rotateGesture);
    tapGesture = std::make_shared<TapGesture>();
    tapGesture->stateUpdated = [this](Gesture& g) { TapGestureCallback(g); };
    recognizer_->addGesture(tapGesture);
    panGesture2 = std::make_shared<PanGesture>();
    // Two fingers are needed here, which sets the height gesture apart from the one-finger slide
    // above.
    panGesture2->minimumNumberOfTouches = 2;
    panGesture2->stateUpdated = [this](Gesture& g) { PanGestureCallback2(g); };
    recognizer_->addGesture(panGesture2);
    Log::info("SETTING UP GESTURES DONE!");
}

void LevelManager::PanGestureCallback(Gesture& g) {
    if (g.state() != GestureState::Executing || !panGesture) return;
    Camera* cam = fallbackCamera();
    if (!cam || !fbCamTarget) return;
    Vec3 p = fbCamTarget->transform().position();
    Vec3 f = cam->transform().forward();
    f.y = 0.f;
    Vec3 r = cam->transform().right();
    // The signs let the scene follow the finger: a deltaX of 50 moves the pivot 2 units to the
    // view's left.
    Vec3 q = p - f * (panGesture->deltaY / 25.f) - r * (panGesture->deltaX / 25.f);
    movePivotChecked(q);
}

void LevelManager::PanGestureCallback2(Gesture& g) {
    if (g.state() != GestureState::Executing || !panGesture2) return;
    Camera* cam = fallbackCamera();
    if (!cam || !fbCamTarget) return;
    Transform& ct = cam->transform();
    // A deltaY of 50 lowers the camera by 2 units. A height outside the limits is dropped rather
    // than clamped, so the camera stays where it was.
    float h = ct.position().y - panGesture2->deltaY / 25.f;
    if (h > 3.f && h < std::max(levelTop() + 20.f, 40.f)) {
        Vec3 pos = ct.position();
        ct.setPosition(Vec3(pos.x, h, pos.z));
        // Only the camera's height changed, so it has to be aimed at the pivot again.
        ct.lookAt(fbCamTarget->transform(), vecUp());
    }
}

void LevelManager::ScaleGestureCallback(Gesture& g) {
    if (g.state() != GestureState::Executing || !scaleGesture) return;
    Camera* cam = fallbackCamera();
    if (!cam) return;
    Transform& ct = cam->transform();
    float m = scaleGesture->scaleMultiplier;
    Vec3 fwd = glm::normalize(ct.forward());
    // The step is the multiplier itself, not the change in scale: 1.05 moves 1.05 units forward
    // and 0.95 moves 0.95 units back. Exactly 1 moves nothing. Height limits both directions, with
    // 2 as the floor for zooming in.
    if (m > 1.f && ct.position().y > 2.f) ct.setPosition(ct.position() + fwd * m);
    else if (m < 1.f && ct.position().y < std::max(levelTop() + 20.f, 20.f)) ct.setPosition(ct.position() - fwd * m);
}

void LevelManager::RotateGestureCallback(Gesture& g) {
    Log::info(std::string("GESTURE RECOGNIZED: ROTATE => ") + gestureStateName(g.state()));
    if (g.state() != GestureState::Executing || !rotateGesture) return;
    Camera* cam = fallbackCamera();
    if (!cam || !fbCamTarget) return;
    // The factor is 180 divided by pi, since rotateAround takes degrees: 0.1 radians turn the view
    // by about 5.7 degrees.
    cam->transform().rotateAround(fbCamTarget->transform().position(), vecUp(), rotateGesture->rotationRadians * 57.29578f);
}

void LevelManager::TapGestureCallback(Gesture& g) {
    if (g.state() != GestureState::Ended) return;
    Log::info("Gesture: TAPPED");
    if (ApplicationState::controlType == ControlType::AIM) pickAtCentre();
    else lookForObjectAtPosition(Vec3(g.focus(), 0.f));
}

// Goes directly to prepareForStart, without the countdown that restartLevel plays in single
// player. Nothing happens if the engine holds no LevelManager.
void LevelOver::startOver() {
    if (LevelManager* lm = Engine::instance().findObjectOfType<LevelManager>()) lm->prepareForStart();
}

TOV_COMPONENT(LevelManager, "the round logic of the hunt, with picking and the view controls");
// lookForObjectAtPosition schedules findNext by the same string that is listed here, so a rename
// has to change both places.
void LevelManager::describe(ComponentDescription<LevelManager>& d) {
    d.field("scaledCamera", &LevelManager::scaledCamera, "the AR camera used for picking")
        .field("fallBackCam", &LevelManager::fallBackCam, "the on-screen camera used without AR")
        .field("useAllTargets", &LevelManager::useAllTargets, "editor runs only: every target, in list order")
        .field("debugFallbackCameraOffset", &LevelManager::debugFallbackCameraOffset, "desktop tuning aid; (0, 0, 0) = off")
        .field("switchToTarget", &LevelManager::switchToTarget, "debugging: make this the current target")
        .method("prepareForStart", &LevelManager::prepareForStart)
        .method("restartLevel", &LevelManager::restartLevel)
        .method("findNext", &LevelManager::findNext)
        .method("punishSinglePlayerSkip", &LevelManager::punishSinglePlayerSkip);
}

TOV_COMPONENT(LevelOver, "starts a round at once (bound to a control or an animation event)");
void LevelOver::describe(ComponentDescription<LevelOver>& d) {
    d.method("startOver", &LevelOver::startOver);
}

} // namespace tov
