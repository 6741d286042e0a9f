/*
 * Runs HTTPS GET requests without blocking the frame. Sending hands a shared WebTransfer to one
 * process-wide service, which drives the curl handles through a single multi handle. Transfers
 * move only when something polls: pollAll(), isDone() on an unfinished request, or a completion
 * wait. When curl reports the end, the service stores the outcome in the shared transfer and the
 * request reads it from there. Nothing here takes a lock, so calls must not overlap between
 * threads.
 */
#include "platform/web/WebRequest.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tov {

namespace detail {

/// One transfer, shared between its request and the service while it runs.
struct WebTransfer {
    std::string url;
    // Set only while the transfer runs; the service creates it and releases it.
    CURL* easy = nullptr;
    std::string body;
    // Empty while running and after success, so it means something only once done is set.
    std::string error;
    long code = 0;
    // Set even for a request that is then refused, and never cleared: a transfer runs at most
    // once.
    bool sent = false;
    bool done = false;
    bool tooLarge = false;
    // Curl writes here while the handle lives, so the transfer must stay at one address until the
    // handle is released.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace detail

namespace {

using detail::WebTransfer;

std::string trimmed(std::string s) {
    // isspace() needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and a blank one both come back empty, so callers move on to their next
    // source.
    return v ? trimmed(v) : std::string();
}

// The optional tells "no override" apart from a chosen path.
std::optional<std::string>& caFileOverride() {
    static std::optional<std::string> value;
    return value;
}

size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<WebTransfer*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never grows past the limit. The flag lets finish()
    // tell this stop from other write errors.
    if (t->body.size() + n > WebRequest::MAX_RESPONSE_BYTES) {
        t->tooLarge = true;
        return 0;  // makes the transfer fail with a write error
    }
    t->body.append(data, n);
    return n;
}

/// Why `url` must not be requested, or empty when it may.
std::string refuseReason(const std::string& url) {
    // Curl's own parser splits the URL, so the scheme and host checked here are read by the
    // library that makes the request.
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::string reason;
    // With no flags curl does not guess a scheme, so text such as "host/file" is already refused
    // here.
    if (CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
        reason = std::string("bad URL '") + url + "': " + curl_url_strerror(rc);
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        // Either pointer stays null when its part is missing. The copies allow both to be freed at
        // once.
        std::string s = scheme ? scheme : "";
        std::string h = host ? host : "";
        curl_free(scheme);
        curl_free(host);
        // Lower-cased and stripped of trailing dots, so that "Game.INVALID." is recognised too.
        // That ending is reserved and never names a real host, so it can mark a missing setting.
        std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
        while (!h.empty() && h.back() == '.') h.pop_back();
        if (s != "https")
            reason = "refusing '" + url + "': only https is used";
        else if (h == "invalid" || (h.size() > 8 && h.ends_with(".invalid")))
            reason = "cannot reach '" + h + "': the game's web host is not configured (set " +
                     WebRequest::ENV_HOST + " or the stored setting " + WebRequest::PREFS_HOST_KEY + ")";
    }
    curl_url_cleanup(u);
    return reason;
}

/// Runs every transfer of the process on one multi handle. Lives as long as the process (it
/// is never destroyed, so engines and requests that outlive static destruction stay safe).
class WebService {
public:
    static WebService& get() {
        static WebService* service = new WebService();
        return *service;
    }

    // Each failure sets an error and done without entering the active list, so callers see a
    // refused request as a finished one.
    void start(const std::shared_ptr<WebTransfer>& t) {
        t->sent = true;
        if (std::string reason = refuseReason(t->url); !reason.empty()) {
            t->error = reason;
            t->done = true;
            return;
        }
        // The multi handle is tested first, so no easy handle is created that nothing would
        // release.
        if (!multi_ || !(t->easy = curl_easy_init())) {
            t->error = "the web request service could not be started";
            t->done = true;
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        // Redirects are held to the same scheme: one that leads to plain http fails the transfer.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 makes curl require that the certificate matches the host name, on top of the chain
        // check above.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, WebRequest::CONNECT_TIMEOUT_SECONDS);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, WebRequest::TOTAL_TIMEOUT_SECONDS);
        // Keeps curl from using signals for timeouts, which would disturb a program with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROXY, "");  // straight to the host, whatever the environment says
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);  // a few requests per run: no idle connections kept
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collectBody);
        // A raw pointer: the reference in the active list keeps the transfer alive until finish()
        // has released the handle.
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // With no file named, curl keeps its default certificate store.
        if (std::string ca = WebRequest::caFile(); !ca.empty()) {
            curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);  // that file and nothing else
        }
        if (CURLMcode rc = curl_multi_add_handle(multi_, e); rc != CURLM_OK) {
            t->error = std::string("the request could not be started: ") + curl_multi_strerror(rc);
            // The multi handle did not take it, so it is released here; finish() will never see
            // it.
            curl_easy_cleanup(e);
            t->easy = nullptr;
            t->done = true;
            return;
        }
        // Must come before poll(). finish() looks the transfer up in this list, so one that ended
        // during the first poll would otherwise never become done.
        active_.push_back(t);
        ++started_;
        warnWithoutWebSystem();
        poll();
    }

    // Does not wait for the network: it does what is possible now and returns. One call advances
    // all active transfers, whichever request asked.
    void poll() {
        if (!multi_ || active_.empty()) return;
        int running = 0;
        if (CURLMcode rc = curl_multi_perform(multi_, &running); rc != CURLM_OK)
            Log::error(std::string("web requests: ") + curl_multi_strerror(rc));
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // finish() releases the handle, after which msg is no longer valid. Both values are
            // therefore passed by copy and msg is not touched again.
            finish(msg->easy_handle, msg->data.result);
        }
    }

    size_t inFlight() const { return active_.size(); }
    std::uint64_t started() const { return started_; }

private:
    WebService() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        if (!multi_) Log::error("web requests: the transfer service could not be created");
    }

    /// Transfers advance in the frame-start phase of an engine's WebSystem (and whenever a
    /// request is checked): say once when a transfer starts where no frame will advance it.
    void warnWithoutWebSystem() {
        Engine* engine = Engine::current();
        if (warned_ || (engine && engine->find<WebSystem>())) return;
        // One flag for the whole process, so later engines without the system do not repeat the
        // warning.
        warned_ = true;
        Log::warning("web requests: the running engine has no WebSystem, so transfers only advance while a "
                     "request is checked (add it with engine.add<WebSystem>())");
    }

    void finish(CURL* easy, CURLcode result) {
        auto it = std::find_if(active_.begin(), active_.end(), [easy](const auto& t) { return t->easy == easy; });
        // Curl requires a handle to leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi_, easy);
        if (it == active_.end()) {
            curl_easy_cleanup(easy);
            return;
        }
        // Copied before the erase, because the list may hold the last reference when the request
        // object is already gone.
        std::shared_ptr<WebTransfer> t = *it;
        active_.erase(it);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->code);
        if (result == CURLE_OK) {
            // Curl counts any complete answer as success, so status codes from 400 up are turned
            // into errors here. The body is kept, so a 404 page can still be read.
            if (t->code >= 400) t->error = "HTTP " + std::to_string(t->code);
        } else {
            // A broken transfer leaves no partial body. The message comes from the size limit
            // first, then curl's detailed text, then its general one.
            t->body.clear();
            if (t->tooLarge)
                t->error = "the answer is longer than " + std::to_string(WebRequest::MAX_RESPONSE_BYTES) + " bytes";
            else if (t->errorBuffer[0])
                t->error = t->errorBuffer;
            else
                t->error = curl_easy_strerror(result);
        }
        curl_easy_cleanup(easy);
        t->easy = nullptr;
        // Set last, once the body, code and error are final.
        t->done = true;
    }

    CURLM* multi_ = nullptr;
    std::vector<std::shared_ptr<WebTransfer>> active_;
    std::uint64_t started_ = 0;  // transfers handed to the network since the process began
    bool warned_ = false;
};

} // namespace

WebRequest::WebRequest(std::string url) : transfer_(std::make_shared<detail::WebTransfer>()) {
    transfer_->url = std::move(url);
}

// Destroying a request does not cancel it: the service holds its own reference and lets the
// transfer finish.
WebRequest::~WebRequest() = default;
// A moved-from request has no transfer, so its other methods must not be called until a new one is
// assigned.
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&&) noexcept = default;

const std::string& WebRequest::url() const { return transfer_->url; }

void WebRequest::send() {
    // A second call does nothing, even after a failure; a retry needs a new WebRequest.
    if (transfer_->sent) return;
    WebService::get().start(transfer_);
}

bool WebRequest::isSent() const { return transfer_->sent; }

bool WebRequest::isDone() const {
    // Checking also advances the work, so a loop around isDone() gets to the end without a
    // WebSystem.
    if (transfer_->sent && !transfer_->done) WebService::get().poll();
    return transfer_->done;
}

const std::string& WebRequest::error() const { return transfer_->error; }
long WebRequest::responseCode() const { return transfer_->code; }

const std::string& WebRequest::text() const {
    static const std::string none;
    // Hides a body that is still arriving; it reads as empty until the transfer is done.
    return transfer_->done ? transfer_->body : none;
}

WaitUntil WebRequest::completion() {
    send();
    // Captures the transfer rather than this, so the wait still works after the request is moved
    // or destroyed.
    return waitUntil([t = transfer_] {
        if (!t->done) WebService::get().poll();
        return t->done;
    });
}

std::string WebRequest::hostAddress() {
    // The environment comes first, then the stored setting, then the built-in default; a blank
    // value counts as absent.
    std::string host = environment(ENV_HOST);
    if (host.empty()) host = trimmed(Prefs::getString(PREFS_HOST_KEY, ""));
    if (host.empty()) host = DEFAULT_HOST;
    // Together with the slashes stripped in hostUrl(), this leaves one slash at the join: "host"
    // and "//a.txt" give "host/a.txt".
    if (host.back() != '/') host += '/';
    return host;
}

std::string WebRequest::hostUrl(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return hostAddress() + std::string(path);
}

void WebRequest::setCaFile(std::string path) {
    // An empty path removes the override, so the environment and the stored setting count again.
    if (path.empty())
        caFileOverride().reset();
    else
        caFileOverride() = std::move(path);
}

// Looked up as each transfer starts, so a change does not affect those already running.
std::string WebRequest::caFile() {
    if (caFileOverride()) return *caFileOverride();
    std::string ca = environment(ENV_CA_FILE);
    if (ca.empty()) ca = trimmed(Prefs::getString(PREFS_CA_FILE_KEY, ""));
    return ca;
}

std::string WebRequest::escapeQueryValue(std::string_view value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, in which each byte becomes three characters.
    out.reserve(value.size() * 3);
    // Unsigned, so that bytes above 127 give table indexes from 0 to 15: the UTF-8 pair C3 A9
    // becomes %C3%A9.
    for (unsigned char c : value) {
        bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (letterOrDigit || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            // A plus for a space is valid in a query but not in a path. A real plus becomes %2B,
            // so the two stay distinct.
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void WebRequest::pollAll() { WebService::get().poll(); }

// Asking creates the service on first use, which also initialises curl.
size_t WebRequest::transfersInFlight() { return WebService::get().inFlight(); }

// Counts transfers that curl accepted; refused requests are not included.
std::uint64_t WebRequest::transfersStarted() { return WebService::get().started(); }

} // namespace tov
