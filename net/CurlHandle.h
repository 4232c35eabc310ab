#pragma once

// Inside the internet layer only: the libcurl easy handle behind a connection, and the small
// helpers the layer's files share. Nothing outside net/ includes this.

#include "base/FileUtil.h"
#include "net/HostPort.h"
#include "net/InternetLink.h"
#include "net/SiteConnection.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora::net {

[[noreturn]] void fail(CURLcode code);
// A refused option: throws CInternetException with curl's code and a description that names
// the option.
[[noreturn]] void failOption(CURLoption option, CURLcode code);

// A piece of information libcurl would not give: throws CInternetException with curl's code
// and a description that names it.
[[noreturn]] void failInfo(CURLINFO info, CURLcode code);
// An option refused by a multi handle: throws CInternetException naming the option.
[[noreturn]] void failMultiOption(CURLMoption option, CURLMcode code);

// Sets one option of a libcurl handle, and throws when libcurl refuses it, so that no setting
// (the allowed protocols, a time limit) is ever dropped silently. Every option goes through here.
template <typename Value>
void setOption(CURL* curl, CURLoption option, Value value)
{
    // libcurl reads the value as a long, a curl_off_t or a pointer, nothing else.
    static_assert(std::is_same_v<Value, long> || std::is_same_v<Value, curl_off_t> || std::is_pointer_v<Value> ||
                  std::is_null_pointer_v<Value>);
    if (const CURLcode result = curl_easy_setopt(curl, option, value); result != CURLE_OK)
        failOption(option, result);
}

// The same for an option of a multi handle; every one goes through here.
inline void setMultiOption(CURLM* multi, CURLMoption option, long value)
{
    if (const CURLMcode result = curl_multi_setopt(multi, option, value); result != CURLM_OK)
        failMultiOption(option, result);
}

// One piece of information about the handle's last transfer (a long or a curl_off_t), read
// the same way: a value libcurl does not give throws instead of passing for one it gave.
template <typename Value>
Value getInfo(CURL* curl, CURLINFO info)
{
    static_assert(std::is_same_v<Value, long> || std::is_same_v<Value, curl_off_t>);
    Value value{};
    if (const CURLcode result = curl_easy_getinfo(curl, info, &value); result != CURLE_OK)
        failInfo(info, result);
    return value;
}

// Whole seconds for libcurl's second-based limits, at least one.
long wholeSeconds(std::chrono::milliseconds duration);
// Milliseconds for libcurl's limits, at least one.
long millis(std::chrono::milliseconds duration);

// TLS on every connection of the handle (explicit for FTP: AUTH TLS, then protected data
// connections), the server's certificate and name verified against the system's CA store, or
// against the PEM file that VELMORA_CA_FILE names instead of it. Nothing turns this off.
void requireTls(CURL* curl);

// A server's text for a report line: every control character (and DEL) as \xNN.
std::string printable(std::string_view text);

// The header callback of an FTP handle: keeps the server's last error reply (a 4xx or 5xx line)
// in Handle::lastErrorReply, which is cleared before each request.
std::size_t keepErrorReply(char* data, std::size_t size, std::size_t count, void* handle);

// The temporary name an upload is stored under, beside its live name
// ("index.html.velmora-part"), until it has arrived whole.
std::string temporaryName(std::string_view remote);

// Whether the text holds a control character (below 0x20, or DEL).
bool hasControlCharacter(std::string_view text);

// A local file opened for an upload, and its size.
struct UploadSource {
    UniqueFile file;
    std::int64_t size = 0;
};

// The checks every PutFile makes before it sends anything: `remote` names a file and holds no
// control character (which would smuggle a second command onto the control line), and `local`
// is a plain file that can be read. On a failure, nothing is returned and `refusal` says why.
std::optional<UploadSource> openUploadSource(const std::filesystem::path& local, std::string_view remote,
                                             PutResult& refusal);

// The progress callback of an FTP handle: asks Handle::abort.
int askAbort(void* handle, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// A write callback that drops what it is given.
std::size_t discard(char* data, std::size_t size, std::size_t count, void* user);

// libcurl's global initialisation, done once.
CURLcode initialiseCurl();

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends a line to a libcurl string list; throws CInternetException when out of memory.
void append(Slist& list, const std::string& line);

namespace detail {

// One libcurl easy handle: an FTP control connection or an HTTP connection's requests.
struct Handle {
    CURL* curl = nullptr;
    CURLM* multi = nullptr; // the handle's own loop and connection cache (see perform)
    std::string host;
    std::string ftpBase;         // "ftp://host:port" of an FTP connection
    bool passive = false;        // an FTP connection's transfers go in passive mode
    bool wentPassive = false;    // ... because active mode failed here (plain FTP only)
    bool tls = false;            // an FTPS or HTTPS connection
    std::function<bool()> abort; // asked during transfers; true stops them
    std::string lastErrorReply;  // the server's last 4xx/5xx line, made printable
    std::string agent;
    Settings settings;
    Slist connectTo;
    Slist headers;

    ~Handle() { close(); }
    void close() noexcept;
    // Runs one transfer of the handle to its end, like curl_easy_perform, but never sleeps
    // longer than a few milliseconds at a time. libcurl 7.88's own loop waits up to a second
    // whenever a transfer has no socket to wait on yet, as between a passive-mode reply and the
    // start of the data connection: that cost about one file in three a whole second. Its
    // progress callback, too, comes only about once a second while a server is silent, so the
    // abort check and the settings' cancel flag are also looked at between polls: a Cancel ends
    // the transfer within milliseconds. An FTP control connection lives in this loop's cache,
    // which keeps one connection only. Throws CInternetException when that cache cannot be set
    // up as it must be.
    CURLcode perform();
    // Options every transfer of the handle shares; libcurl keeps its connection cache across
    // curl_easy_reset, so this is repeated for each HTTP request.
    void applyCommon();
};

} // namespace detail
} // namespace velmora::net
