#include "net/CurlHandle.h"

#include "base/CharClass.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>

namespace velmora::net {

void fail(CURLcode code) { throw CInternetException(static_cast<int>(code)); }

void failOption(CURLoption option, CURLcode code)
{
    const curl_easyoption* known = curl_easy_option_by_id(option);
    throw CInternetException(static_cast<int>(code), std::string(curl_easy_strerror(code)) + " (setting " +
                                                         (known ? known->name : std::to_string(option)) + ")");
}

void failInfo(CURLINFO info, CURLcode code)
{
    // libcurl has no table of information names; these are the ones the layer reads.
    std::string name = std::to_string(info);
    if (info == CURLINFO_RESPONSE_CODE)
        name = "RESPONSE_CODE";
    else if (info == CURLINFO_CONTENT_LENGTH_DOWNLOAD_T)
        name = "CONTENT_LENGTH_DOWNLOAD_T";
    throw CInternetException(static_cast<int>(code),
                             std::string(curl_easy_strerror(code)) + " (information " + name + ")");
}

void failMultiOption(CURLMoption option, CURLMcode code)
{
    const std::string name = option == CURLMOPT_MAXCONNECTS ? "MAXCONNECTS" : std::to_string(option);
    throw CInternetException(CURLE_FAILED_INIT, std::string(curl_multi_strerror(code)) + " (setting " + name + ")");
}

long wholeSeconds(std::chrono::milliseconds duration)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(duration).count();
    return static_cast<long>(std::max<decltype(seconds)>(seconds, 1));
}

long millis(std::chrono::milliseconds duration)
{
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(duration.count(), 1));
}

std::string printable(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (chars::isControl(c)) {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::size_t keepErrorReply(char* data, std::size_t size, std::size_t count, void* handle)
{
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.size() >= 3 && (line[0] == '4' || line[0] == '5'))
        static_cast<detail::Handle*>(handle)->lastErrorReply = printable(line);
    return bytes;
}

std::string temporaryName(std::string_view remote) { return std::string(remote) + ".velmora-part"; }

bool hasControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), chars::isControl); }

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int askAbort(void* handle, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& abort = static_cast<detail::Handle*>(handle)->abort;
    return abort && abort() ? 1 : 0;
}

std::optional<UploadSource> openUploadSource(const std::filesystem::path& local, std::string_view remote,
                                             PutResult& refusal)
{
    using Outcome = PutResult::Outcome;
    const auto refuse = [&](Outcome outcome, std::string reason) {
        refusal = PutResult{outcome, std::move(reason)};
        return std::nullopt;
    };
    if (remote.empty() || remote.back() == '/')
        return refuse(Outcome::BadRemoteName, "the remote name names no file");
    if (hasControlCharacter(remote))
        return refuse(Outcome::BadRemoteName, "the remote name holds a control character (such as a line break)");
    std::error_code error;
    if (!std::filesystem::is_regular_file(local, error))
        return refuse(Outcome::NoLocalFile,
                      std::filesystem::exists(local, error) ? "it is not a file" : "there is no such file");
    const auto size = std::filesystem::file_size(local, error);
    if (error)
        return refuse(Outcome::LocalUnreadable, "it cannot be read: " + error.message());
    UniqueFile file(std::fopen(local.c_str(), "rb"));
    if (!file)
        return refuse(Outcome::LocalUnreadable, std::string("it cannot be read: ") + std::strerror(errno));
    return UploadSource{std::move(file), static_cast<std::int64_t>(size)};
}

void requireTls(CURL* curl)
{
    setOption(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    setOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* caFile = std::getenv("VELMORA_CA_FILE"); caFile && *caFile) {
        setOption(curl, CURLOPT_CAINFO, caFile);
        setOption(curl, CURLOPT_CAPATH, nullptr);
    }
}

CURLcode initialiseCurl()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

void append(Slist& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        fail(CURLE_OUT_OF_MEMORY);
    // The old head now belongs to the grown list: let go of it without freeing it.
    static_cast<void>(list.release());
    list.reset(grown);
}

namespace detail {

void Handle::close() noexcept
{
    // The multi handle first: it holds the control connection and logs out of it.
    if (multi)
        curl_multi_cleanup(multi);
    multi = nullptr;
    if (curl)
        curl_easy_cleanup(curl);
    curl = nullptr;
    connectTo.reset();
    headers.reset();
}

namespace {

// Asked by libcurl about once a second and on every progress: non-zero ends the transfer.
int checkCancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

void Handle::applyCommon()
{
    setOption(curl, CURLOPT_NOSIGNAL, 1L);
    setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, millis(settings.connectTimeout));
    connectTo.reset();
    for (const std::string& entry : settings.connectTo())
        append(connectTo, entry);
    setOption(curl, CURLOPT_CONNECT_TO, connectTo.get());
    // A reused handle asks about the flag of the current settings only.
    const std::atomic<bool>* cancel = settings.cancel;
    using Progress = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    setOption(curl, CURLOPT_XFERINFOFUNCTION, cancel ? Progress{checkCancel} : Progress{nullptr});
    setOption(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    setOption(curl, CURLOPT_NOPROGRESS, cancel ? 0L : 1L);
}

CURLcode Handle::perform()
{
    // The longest sleep between two looks at the transfer.
    constexpr long kMaxWaitMs = 5;
    if (!multi) {
        CURLM* made = curl_multi_init();
        if (!made)
            return CURLE_OUT_OF_MEMORY;
        // One control connection: a connection given up (a broken login replaced by a fresh
        // one) is closed at once instead of being picked again by the next request. Kept only
        // once the setting took, so that a refusal is met again rather than forgotten.
        try {
            setMultiOption(made, CURLMOPT_MAXCONNECTS, 1L);
        } catch (const CInternetException&) {
            curl_multi_cleanup(made);
            throw;
        }
        multi = made;
    }
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Not finished counts as failed: nothing is reported as done that libcurl did not end.
    CURLcode result = CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        CURLMcode step = curl_multi_perform(multi, &running);
        if (step != CURLM_OK) {
            result = step == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        long wait = -1;
        curl_multi_timeout(multi, &wait);
        if (wait < 0 || wait > kMaxWaitMs)
            wait = kMaxWaitMs;
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr) != CURLM_OK)
            break;
        // Looked at here as well as in the progress callback, so a Cancel ends the transfer
        // within a few milliseconds in every state: connecting, awaiting the server's greeting,
        // its answer or its data connection.
        if ((abort && abort()) || (settings.cancel && settings.cancel->load())) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    return result;
}

} // namespace detail
} // namespace velmora::net
