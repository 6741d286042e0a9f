/*
 * Compares the store's saving state with what the banner shows, at the start and in each update,
 * and switches the banner only when the two differ. refresh() does this with shown_ and problem_
 * as its memory, while textFor() turns the store's English reason into a text of the current
 * language through kReasons.
 */
#include "state/SaveStatusNotice.h"

#include "platform/Prefs.h"
#include "state/ApplicationState.h"

#include <utility>

namespace tov {

namespace {
// The settings store's reasons (PrefsStore::saveProblem) and the keys of their texts.
constexpr std::pair<const char*, const char*> kReasons[] = {
    {"the disk is full", "saving_off_disk_full"},
    {"the settings file is locked by another program", "saving_off_locked"},
    {"the settings file is read-only", "saving_off_read_only"},
    {"the settings file cannot be opened", "saving_off_cannot_open"},
    {"the game is out of memory", "saving_off_out_of_memory"},
    {"the disk reports an error", "saving_off_disk_error"},
    {"the settings file is damaged", "saving_off_damaged"},
    {"the settings file cannot be written", "saving_off_cannot_write"},
    {"the settings folder cannot be created", "saving_off_no_folder"},
    {"the settings are closed", "saving_off_closed"},
    {"the settings are kept in memory only", "saving_off_memory_only"},
};
} // namespace

std::string SaveStatusNotice::reasonKey(const std::string& problem) {
    // The match is exact, so a reason reworded in the store finds no key until kReasons is changed
    // with it.
    for (const auto& [reason, key] : kReasons)
        if (problem == reason) return key;
    return "";
}

std::string SaveStatusNotice::textFor(const std::string& problem) {
    std::string key = reasonKey(problem);
    if (key.empty()) return ApplicationState::getLocalizedString("saving_off");
    // In English "the disk is full" becomes "Progress is not being saved: the disk is full".
    return replacePlaceholder(ApplicationState::getLocalizedString("saving_off_reason"),
                              ApplicationState::getLocalizedString(key));
}

void SaveStatusNotice::start() {
    // Takes over the state the scene gave the banner, so one left visible is hidden by the first
    // refresh() if saving works.
    shown_ = banner && banner->activeSelf();
    refresh();
}

void SaveStatusNotice::update() { refresh(); }

void SaveStatusNotice::refresh() {
    if (!banner) return;
    const bool saving = Prefs::isSaving();
    if (saving) {
        if (shown_) banner->setActive(false);
        shown_ = false;
        problem_.clear();
        return;
    }
    std::string problem = Prefs::saveProblem();
    // The text is looked up when the banner appears or the reason changes, not in each frame.
    if (!shown_ || problem != problem_) {
        if (message) message->text = textFor(problem);
        // Moved only now, because textFor() above still reads it.
        problem_ = std::move(problem);
    }
    if (!shown_) banner->setActive(true);
    shown_ = true;
}

TOV_COMPONENT(SaveStatusNotice, "shows a banner while the player's progress is not being saved");

void SaveStatusNotice::describe(ComponentDescription<SaveStatusNotice>& d) {
    d.field("banner", &SaveStatusNotice::banner, "the banner object, shown while saving fails")
        .field("message", &SaveStatusNotice::message, "the banner's text label");
}

} // namespace tov
