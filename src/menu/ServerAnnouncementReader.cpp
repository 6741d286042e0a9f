/*
 * Fetches a list of announcements from the web host, checks it as a whole and shows its last entry
 * if the player has not seen that one yet. start launches the download routine, which passes the
 * reply to Processjson. That method has parseAnnouncements turn the text into parallel lists and
 * parseIdentifier read the last identifier, then compares it with the number in the stored
 * settings. The number is written only after the announcement has been shown, so a failed request
 * or an unusable document leaves it unchanged and a later start tries again.
 */
#include "menu/ServerAnnouncementReader.h"

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Registry.h"
#include "platform/web/Json.h"
#include "platform/web/WebRequest.h"
#include "state/ApplicationState.h"

#include <charconv>
#include <climits>

namespace tov {

void ServerAnnouncementReader::start() { startRoutine(downloadAnnouncements()); }

Routine ServerAnnouncementReader::downloadAnnouncements() {
    WebRequest request(WebRequest::hostUrl(ENDPOINT));
    // The routine is suspended here until the request has finished, so the result is read only
    // after completion.
    co_await request.completion();
    if (request.failed()) {
        Log::warning("Announcements could not be read: " + request.error());
        co_return;
    }
    Processjson(request.text());
    // the request is released when the routine ends
}

std::optional<int> ServerAnnouncementReader::parseIdentifier(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    // At most one sign is taken off: "-12" leaves "12" for the digit check, while "--12" fails
    // there on its second sign.
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // Catches both the empty text and a lone sign.
    if (first == last) return std::nullopt;
    // std::from_chars accepts a leading minus itself, so without this check "+-5" would be read as
    // -5.
    for (const char* p = first; p != last; ++p)
        if (*p < '0' || *p > '9') return std::nullopt;
    long long value = 0;
    // A run of digits too long for long long comes back as an error in ec and is refused. The
    // value is never negative here, so the negation below cannot overflow.
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    if (negative) value = -value;
    // The range is tested after the sign is applied: with a 32-bit int, "-2147483648" is accepted
    // and "2147483648" is not.
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<parseJSON> ServerAnnouncementReader::parseAnnouncements(const std::string& jsonString,
                                                                      const std::string& language,
                                                                      std::string& problem) {
    std::string parseError;
    std::optional<JsonValue> document = JsonValue::parse(jsonString, &parseError);
    if (!document) {
        problem = "the document is not JSON (" + parseError + ")";
        return std::nullopt;
    }
    const JsonValue* list = document->member("announcements");
    if (!list) {
        problem = "the document has no \"announcements\"";
        return std::nullopt;
    }
    if (!list->isArray()) {
        problem = "\"announcements\" is not an array";
        return std::nullopt;
    }
    // An empty list must be refused, because Processjson calls back() on the resulting vectors,
    // which is undefined for an empty one.
    if (list->items().empty()) {
        problem = "\"announcements\" is empty";
        return std::nullopt;
    }
    // The language suffix selects the fields: "de" gives "announcement_title_de" and
    // "announcement_description_de".
    const std::string titleKey = "announcement_title_" + language;
    const std::string descriptionKey = "announcement_description_" + language;
    parseJSON parsed;
    // One unusable element rejects the whole document, even if it is an older entry that would not
    // be shown. Positions in the messages count from 0.
    for (size_t i = 0; i < list->items().size(); ++i) {
        const JsonValue& element = list->items()[i];
        const std::string where = "announcement " + std::to_string(i);
        if (!element.isObject()) {
            problem = where + " is not an object";
            return std::nullopt;
        }
        const JsonValue* id = element.member("announcement_id");
        const JsonValue* title = element.member(titleKey);
        const JsonValue* description = element.member(descriptionKey);
        if (!id || !(id->isNumber() || id->isString())) {
            problem = where + " has no \"announcement_id\"";
            return std::nullopt;
        }
        if (!title || !title->isString()) {
            problem = where + " has no text \"" + titleKey + "\"";
            return std::nullopt;
        }
        if (!description || !description->isString()) {
            problem = where + " has no text \"" + descriptionKey + "\"";
            return std::nullopt;
        }
        // The three texts are added together after all the checks, so the vectors keep equal
        // lengths and one index describes one announcement.
        parsed.announcement_id.push_back(id->text());
        parsed.announcement_title.push_back(title->text());
        parsed.announcement_description.push_back(description->text());
    }
    return parsed;
}

void ServerAnnouncementReader::Processjson(const std::string& jsonString) {
    Log::info(jsonString);
    std::string problem;
    std::optional<parseJSON> parsed =
        parseAnnouncements(jsonString, ApplicationState::getGameLanguageStringIdentificator(), problem);
    if (!parsed) {
        Log::warning("Announcements not shown: " + problem);
        return;
    }
    // With nothing stored the comparison starts from 0, so the first identifier that can be shown
    // is 1.
    const int lastShown = Prefs::getInt(ApplicationState::PLAYER_PREFS_LAST_SHOWN_ANNOUNCEMENT, 0);
    // Newest means last in the document, not highest: for identifiers 5, 3 this takes 3. The
    // reference points into parsed, which lives until the method returns.
    const std::string& newestText = parsed->announcement_id.back();
    std::optional<int> newest = parseIdentifier(newestText);
    if (!newest) {
        Log::warning("Announcements not shown: the newest identifier '" + newestText + "' is not a decimal integer");
        return;
    }
    // With 3 stored, identifier 3 stops here and 4 is shown.
    if (lastShown >= *newest) return;  // already seen
    showServerAnnouncement(parsed->announcement_title.back(), parsed->announcement_description.back());
    Prefs::setInt(ApplicationState::PLAYER_PREFS_LAST_SHOWN_ANNOUNCEMENT, *newest);
}

// Each reference is tested on its own, so a missing label does not keep the other parts from being
// set. The texts are written before the panel is activated, so it does not appear with old ones.
void ServerAnnouncementReader::showServerAnnouncement(const std::string& title, const std::string& description) {
    if (serverAnnouncementTitle)
        serverAnnouncementTitle->text = title;
    else
        Log::warning("ServerAnnouncementReader: serverAnnouncementTitle is not set");
    if (serverAnnouncementDescription)
        serverAnnouncementDescription->text = description;
    else
        Log::warning("ServerAnnouncementReader: serverAnnouncementDescription is not set");
    if (serverAnnouncementPanel)
        serverAnnouncementPanel->setActive(true);
    else
        Log::warning("ServerAnnouncementReader: serverAnnouncementPanel is not set");
}

// Closing only hides the panel; Processjson has already stored the identifier, so nothing has to
// be recorded here.
void ServerAnnouncementReader::closeServerAnnouncement() {
    if (serverAnnouncementPanel) serverAnnouncementPanel->setActive(false);
}

TOV_COMPONENT(ServerAnnouncementReader, "downloads the web host's announcements and shows the newest one once");
void ServerAnnouncementReader::describe(ComponentDescription<ServerAnnouncementReader>& d) {
    d.field("serverAnnouncementPanel", &ServerAnnouncementReader::serverAnnouncementPanel,
               "the announcement panel, hidden until an announcement is shown")
        .field("serverAnnouncementTitle", &ServerAnnouncementReader::serverAnnouncementTitle, "the title label")
        .field("serverAnnouncementDescription", &ServerAnnouncementReader::serverAnnouncementDescription,
               "the text label")
        .method("Processjson", &ServerAnnouncementReader::Processjson)
        .method("closeServerAnnouncement", &ServerAnnouncementReader::closeServerAnnouncement);
}

} // namespace tov
