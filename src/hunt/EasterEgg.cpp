/*
 * Keeps the set of found eggs and shows the player's progress through them. The set is static and
 * is loaded from Prefs on first use, so eggs and controller share one list whichever starts first.
 * An egg already in the set removes itself at start. A picked egg goes to HasBeenFound, which
 * shows a notice, stores the set, destroys the egg and leaves it to a delayed call to hide the
 * notice and refresh the counter.
 */
#include "hunt/EasterEgg.h"

#include "hunt/UIHandler.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Registry.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"

#include <algorithm>

namespace tov {

// Adds a key once, so entering a known egg again changes neither the list nor its order.
void EasterEggController::enter(const std::string& key) {
    auto& keys = *foundEasterEggs;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

void EasterEggController::loadFoundEggs() {
    // Once loaded, the list in memory counts; later calls don't read the settings again.
    if (foundEasterEggs) return;
    Log::info("Loading Egg Dict!");
    std::string s = Prefs::getString(prefsKeyFound, "");
    Log::info("Found Egg Dict:" + s);
    foundEasterEggs.emplace();
    // Every piece between commas is a key, empty pieces included.
    size_t start = 0;
    // The text "a,b," gives a, b and the empty piece after the last comma. enter drops repeats, so
    // storing and loading again adds no second empty key.
    while (true) {
        size_t comma = s.find(',', start);
        enter(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void EasterEggController::storeFoundEggs() {
    std::string s;
    if (foundEasterEggs)
        for (auto& k : *foundEasterEggs) s += k + ",";
    Log::info("Store Egg Dict:" + s);
    Prefs::setString(prefsKeyFound, s);
}

bool EasterEggController::getEggIsFound(const std::string& eggId) {
    loadFoundEggs();
    auto& keys = *foundEasterEggs;
    return std::find(keys.begin(), keys.end(), eggId) != keys.end();
}

void EasterEggController::reset() {
    // An empty list, not an unset one: loadFoundEggs then takes it as loaded and doesn't read the
    // settings again.
    foundEasterEggs.emplace();
    Prefs::deleteKey(prefsKeyFound);
}

int EasterEggController::countActiveEggs() {
    int n = static_cast<int>(GameObject::findGameObjectsWithTag("EasterEgg").size());
    Log::info("Counted active eggs: " + std::to_string(n));
    return n;
}

void EasterEggController::updateUI() {
    UIHandler* ui = UIHandler::singleton.get();
    if (!ui) return;
    int n = countActiveEggs();
    if (ui->eggsLeftText) {
        // With no eggs left, the number and the picture are hidden instead of showing 0.
        ui->eggsLeftText->gameObject().setActive(n > 0);
        ui->eggsLeftText->text = std::to_string(n);
    }
    if (ui->eggsLeftImage) ui->eggsLeftImage->setActive(n > 0);
}

void EasterEggController::setRabbitLayer(int layer) {
    if (rabbit) rabbit->setLayerRecursively(layer);
}

void EasterEggController::start() {
    instance = this;
    if (RabbitCam) RabbitCam->setEnabled(false);
    loadFoundEggs();
    if (RabbitCam && rabbit) {
        Transform& cam = RabbitCam->transform();
        Transform& r = rabbit->transform();
        // Two units behind the rabbit, aimed at it, then raised by 0.3 without aiming again. With
        // the rabbit at (0, 0, 0) and forward (0, 0, 1), the camera ends at (0, 0.3, -2) and looks
        // slightly over the rabbit's origin.
        cam.setPosition(r.position() - glm::normalize(r.forward()) * 2.f);
        cam.lookAt(r, vecUp());
        cam.setPosition(cam.position() + Vec3(0.f, 0.3f, 0.f));
    }
    setRabbitLayer(Layers::kDefault);
}

void EasterEggController::HasBeenFound(GameObject& eggObject) {
    auto* egg = eggObject.getComponent<EasterEgg>();
    if (!egg) return;
    std::string id = egg->eggId;
    UIHandler* ui = UIHandler::singleton.get();
    // The picked egg is still active and counted here, so 1 means it is the last. Deactivating it
    // before this test would shift the count by one.
    if (countActiveEggs() == 1) {
        if (ui) {
            if (ui->allEggsFound) ui->allEggsFound->text = ApplicationState::getLocalizedString("game_eastern_all_eggs_found");
            if (ui->foundAllEggsPanel) ui->foundAllEggsPanel->setActive(true);
        }
        if (RabbitCam) RabbitCam->setEnabled(true);
        setRabbitLayer(Layers::kRabbitCam);
        invoke("hideAllEggsFoundPanel", 3.f);
    } else {
        if (ui && ui->foundEggPanel) {
            // Off and on again, so the panel is activated afresh even if the notice of the
            // previous egg is still showing.
            ui->foundEggPanel->setActive(false);
            ui->foundEggPanel->setActive(true);
        }
        invoke("removePanel", 1.5f);
    }
    // The set must be loaded before enter, which uses the list without checking that it exists.
    loadFoundEggs();
    enter(id);
    Log::info("Egg " + id + " now marked: True");
    storeFoundEggs();
    Log::info("Marking Egg " + id + " as found!");
    // Deactivated at once as well as destroyed, so the egg is out of play when the delayed call
    // counts again.
    eggObject.setActive(false);
    destroy(&eggObject);
}

void EasterEggController::hideAllEggsFoundPanel() {
    UIHandler* ui = UIHandler::singleton.get();
    if (ui && ui->foundAllEggsPanel) ui->foundAllEggsPanel->setActive(false);
    if (RabbitCam) RabbitCam->setEnabled(false);
    setRabbitLayer(Layers::kDefault);
    updateUI();
}

void EasterEggController::removePanel() {
    UIHandler* ui = UIHandler::singleton.get();
    if (ui && ui->foundEggPanel) ui->foundEggPanel->setActive(false);
    updateUI();
}

void EasterEgg::start() {
    // This static call loads the set if needed, so an egg may start before the controller does.
    if (EasterEggController::getEggIsFound(eggId)) {
        gameObject().setActive(false);
        destroy(&gameObject());
    }
}

TOV_COMPONENT(EasterEgg, "a hidden egg; its object carries the tag \"EasterEgg\" and a collider");
void EasterEgg::describe(ComponentDescription<EasterEgg>& d) {
    d.field("eggId", &EasterEgg::eggId, "unique over all levels; no commas");
}

TOV_COMPONENT(EasterEggController, "the egg collection of a level: counter, notices and the rabbit");
void EasterEggController::describe(ComponentDescription<EasterEggController>& d) {
    d.field("RabbitCam", &EasterEggController::RabbitCam, "camera showing the rabbit after the last egg")
        .field("rabbit", &EasterEggController::rabbit, "the rabbit")
        .method("hideAllEggsFoundPanel", &EasterEggController::hideAllEggsFoundPanel)
        .method("removePanel", &EasterEggController::removePanel);
}

} // namespace tov
