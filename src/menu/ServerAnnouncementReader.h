#pragma once
// Announcements from the game's web host: at each start of the menu the document
// "announcements.json" is downloaded and its newest announcement is shown once, in the
// player's language. The identifier of the last one shown is kept in the stored settings.
//
// The document: {"announcements": [ {"announcement_id": 3,
//                                    "announcement_title_en": "...", "announcement_description_en": "...",
//                                    "announcement_title_de": "...", ...}, ... ]}
// oldest first, newest last; identifiers are decimal integers (number or string) that grow.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {

/// The announcements of one document, in document order, texts in the current language.
struct parseJSON {
    std::vector<std::string> announcement_id;
    std::vector<std::string> announcement_title;
    std::vector<std::string> announcement_description;
};

class ServerAnnouncementReader : public Component {
public:
    static inline const std::string ENDPOINT = "announcements.json";

    Ref<GameObject> serverAnnouncementPanel;   // hidden until an announcement is shown
    Ref<TextLabel> serverAnnouncementTitle;
    Ref<TextLabel> serverAnnouncementDescription;

    /// Starts the download routine.
    void start() override;
    /// Downloads the document and hands it to Processjson; a failed request is only logged.
    Routine downloadAnnouncements();
    /// Reads a downloaded document and shows its newest announcement if it has not been shown.
    void Processjson(const std::string& jsonString);
    /// Sets both labels and shows the panel.
    void showServerAnnouncement(const std::string& title, const std::string& description);
    /// The panel's close button.
    void closeServerAnnouncement();

    /// The announcements of `jsonString` for the language suffix `language` ("en", "de", "pt");
    /// nothing, with `problem` set, when the document is not usable: not JSON, no
    /// "announcements" array, an empty one, an element that is no object or lacks the
    /// identifier, the title or the description for that language.
    static std::optional<parseJSON> parseAnnouncements(const std::string& jsonString, const std::string& language,
                                                       std::string& problem);
    /// A decimal integer ("+"/"-" sign allowed, nothing else around it) that fits an int.
    static std::optional<int> parseIdentifier(const std::string& text);

    static void describe(ComponentDescription<ServerAnnouncementReader>& d);
};

} // namespace tov
