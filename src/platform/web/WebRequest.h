#pragma once
// HTTPS GET requests to the game's web host, carried out in the background of the frame loop.
//
//   Routine Reader::download() {
//       WebRequest request(WebRequest::hostUrl("announcements.json"));
//       co_await request.completion();            // sends it, resumes in the frame it ends
//       if (request.failed()) Log::warning(request.error());
//       else use(request.text());
//   }
//
// Transfers run on libcurl's multi interface (one for the process) and never block: an engine's
// WebSystem advances every transfer in the frame-start phase of each of its frames (and so does
// each check of isDone()). Certificates are always checked against the trusted authorities
// (peer and host name); only https is spoken, no proxy is used.
//
// Releasing a request whose transfer has not ended does not stop the transfer: it goes on in
// the background and its answer is dropped. That is what fire-and-forget requests want (a play
// statistics request sent in the frame its menu scene ends still arrives).
//
// Settings:
//   the web host's base address: environment variable TOVALINN_WEB_HOST, else the stored
//     setting "WEB_HOST_ADDRESS", else a placeholder under .invalid that never resolves (an
//     unconfigured game makes no traffic; its requests fail at once with a logged reason);
//   the trusted authorities: setCaFile() from code, else TOVALINN_WEB_CA_FILE, else the stored
//     setting "WEB_CA_FILE", else the system's bundle.

#include "platform/Routine.h"
#include "platform/System.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tov {

namespace detail {
struct WebTransfer;
}

class WebRequest {
public:
    static inline const std::string PREFS_HOST_KEY = "WEB_HOST_ADDRESS";
    static inline const std::string PREFS_CA_FILE_KEY = "WEB_CA_FILE";
    static inline const char* const ENV_HOST = "TOVALINN_WEB_HOST";
    static inline const char* const ENV_CA_FILE = "TOVALINN_WEB_CA_FILE";
    /// Where requests go while nothing else is configured; .invalid names never resolve.
    static inline const std::string DEFAULT_HOST = "https://tovalinn.invalid/";

    static constexpr long CONNECT_TIMEOUT_SECONDS = 10;
    static constexpr long TOTAL_TIMEOUT_SECONDS = 20;
    /// A longer answer is cut off and the request fails.
    static constexpr std::size_t MAX_RESPONSE_BYTES = 1 << 20;

    /// A GET request for `url`; nothing is sent before send().
    explicit WebRequest(std::string url);
    ~WebRequest();
    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const;

    /// Starts the transfer (once; later calls do nothing). A URL that cannot be used (bad
    /// syntax, not https, a host under .invalid) ends the request at once with an error.
    void send();
    bool isSent() const;
    /// True once the transfer has ended, successfully or not. Advances the transfers.
    bool isDone() const;
    /// Empty while running and on success; otherwise the network error text or "HTTP <status>"
    /// for a status of 400 or more.
    const std::string& error() const;
    bool failed() const { return !error().empty(); }
    /// The HTTP status of the answer; 0 while running or when no answer came.
    long responseCode() const;
    /// The body of the answer (empty until it is done).
    const std::string& text() const;

    /// Awaitable for routines: sends the request if needed and resumes when it is done.
    WaitUntil completion();

    // --- settings ---
    /// The web host's base address, always ending in '/'.
    static std::string hostAddress();
    /// hostAddress() + `path` (a path relative to the root of the web host).
    static std::string hostUrl(std::string_view path);
    /// Trust only the authorities in this PEM file from now on; empty: back to the environment,
    /// the stored setting or the system's bundle.
    static void setCaFile(std::string path);
    /// The PEM file in use; empty means the system's bundle.
    static std::string caFile();

    /// Escapes a query value: UTF-8 bytes, a blank becomes '+', letters, digits and "-_.~" stay,
    /// everything else is percent-encoded.
    static std::string escapeQueryValue(std::string_view value);

    /// Advances every transfer; normally the WebSystem does this every frame.
    static void pollAll();
    /// Transfers started and not yet ended, released requests included.
    static std::size_t transfersInFlight();
    /// Transfers that went out to the network since the process began (refused ones don't count).
    static std::uint64_t transfersStarted();

private:
    std::shared_ptr<detail::WebTransfer> transfer_;
};

/// The web client as a system of the engine: advances every transfer at the start of each frame,
/// so a request that nobody checks (a released one) still goes on and ends.
class WebSystem : public System {
public:
    using System::System;
    void frameStart() override { WebRequest::pollAll(); }
};

} // namespace tov
