/*
 * Helpers and the easy-handle setup used for publishing over libcurl. initialiseCurl runs
 * curl_global_init once per process and returns that first result on every call. Errors become
 * CInternetException through fail. A Handle owns the easy handle along with the header and
 * connect-to lists that it points at.
 */
#include "publish/CurlHandle.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace velmora::net {

void fail(CURLcode code)
{
    throw CInternetException(static_cast<int>(code));
}

long wholeSeconds(std::chrono::milliseconds duration)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(duration).count();
    // Rounds up to whole seconds and never returns less than 1.
    return static_cast<long>(std::max<decltype(seconds)>(seconds, 1));
}

long millis(std::chrono::milliseconds duration)
{
    // The minimum of 1 ms keeps zero or negative durations from reaching libcurl, which reads 0 as
    // its built-in default.
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(duration.count(), 1));
}

void requireTls(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A non-empty VELMORA_CA_FILE replaces the CA bundle, and CAPATH is cleared so that only that
    // file is used.
    if (const char* caFile = std::getenv("VELMORA_CA_FILE"); caFile && *caFile) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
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
    // The returned list still starts with the old head, so the old head is released first;
    // otherwise reset would free it.
    list.release();
    list.reset(grown);
}

namespace detail {

void Handle::close() noexcept
{
    if (curl)
        curl_easy_cleanup(curl);
    // The easy handle is cleaned up before the lists it may still point to are freed.
    curl = nullptr;
    connectTo.reset();
    headers.reset();
}

void Handle::applyCommon()
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, millis(settings().connectTimeout));
    // The list is rebuilt on every call, so entries don't pile up; the member keeps it alive for
    // as long as libcurl refers to it.
    connectTo.reset();
    for (const std::string& entry : settings().connectTo())
        append(connectTo, entry);
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo.get());
}

} // namespace detail
} // namespace velmora::net
