#pragma once
// Tells the player, in a small banner, that their progress is not reaching the disk right now
// (the settings store has a disk fault, a lock held by another program, a file it cannot open).
// The banner shows while Prefs::isSaving() is false and goes again as soon as it is true: the
// store itself keeps retrying, this only reads its status, once a frame.
//
// The text is the localised "saving_off_reason" with the reason filled in: the store's English
// reasons all have localised texts of their own ("saving_off_disk_full", ...). A reason the
// tables do not know gives just the localised headline "saving_off", never English.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/ui/Text.h"

#include <string>

namespace tov {

class SaveStatusNotice : public Component {
public:
    Ref<GameObject> banner;  // shown while progress is not being saved
    Ref<TextLabel> message;  // the banner's text

    void start() override;
    void update() override;

    /// The banner's text for the store's reason `problem` in the current language.
    static std::string textFor(const std::string& problem);
    /// The text key of one of the store's reasons, or "" for a reason the tables do not know.
    static std::string reasonKey(const std::string& problem);

    static void describe(ComponentDescription<SaveStatusNotice>& d);

private:
    void refresh();
    bool shown_ = false;
    std::string problem_;
};

} // namespace tov
