/*
 * Builds the statistics address, decides by application mode whether to report, and runs the
 * request as a coroutine. It reaches the menu through a function object installed during static
 * initialisation, so the menu code does not depend on this class.
 */
#include "menu/PlayStatistics.h"

#include "menu/MainMenu.h"
#include "platform/Log.h"
#include "platform/web/WebRequest.h"
#include "state/ApplicationState.h"

namespace tov {

std::string PlayStatistics::statisticsUrl(std::string_view id) {
    return WebRequest::hostUrl(ENDPOINT) + "?" + LEVEL_KEY + "=" + WebRequest::escapeQueryValue(id);
}

bool PlayStatistics::reportsLevels() {
    return ApplicationState::mode == ApplicationMode::SINGLE_PLAYER ||
           ApplicationState::mode == ApplicationMode::NETWORK_HOST;
}

Routine PlayStatistics::tellServerSelectedLevel(std::string id) {
    if (!reportsLevels()) co_return;  // joined players do not report
    WebRequest request(statisticsUrl(id));
    co_await request.completion();
    if (request.failed()) Log::warning("Play statistics for '" + id + "' not sent: " + request.error());
}

namespace {
// The menu sends its statistics through this routine (MainMenu::tellServerSelectedLevel).
[[maybe_unused]] const bool senderInstalled = [] {
    // The header defines this inline member earlier in the same translation unit, so it is
    // constructed before the assignment here.
    MainMenu::playStatisticsSender = [](const std::string& id) { return PlayStatistics::tellServerSelectedLevel(id); };
    return true;
}();
} // namespace

} // namespace tov
