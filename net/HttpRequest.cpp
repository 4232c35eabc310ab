// HTTP connections and their requests.

#include "base/CharClass.h"
#include "net/CurlHandle.h"
#include "net/HttpConnection.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace net::detail {

// The state of one request. The handle is shared with its connection, and method and object are
// fixed by OpenRequest. body is kept here because CURLOPT_POSTFIELDS reads it by pointer during
// perform. reply, readPosition, limit and tooLong belong to the latest SendRequest.
struct RequestState {
    std::shared_ptr<Handle> handle;
    std::string method;
    std::string object;
    bool open = true;
    bool sent = false;
    long status = 0;
    std::string body;
    std::string reply;
    std::size_t readPosition = 0;
    std::size_t limit = 0;
    bool tooLong = false;
};

} // namespace net::detail

using net::detail::Handle;
using net::detail::RequestState;

namespace {

// libcurl's write callback. Returning fewer bytes than offered makes libcurl stop the transfer
// with an error. Comparing against the room left keeps reply.size() at or below limit, so neither
// side can overflow. With 10 bytes of room, a 16-byte chunk sets tooLong and stops.
std::size_t collectReply(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<RequestState*>(user);
    const std::size_t bytes = size * count;
    if (bytes > state->limit - state->reply.size()) {
        state->tooLong = true;
        return 0;
    }
    state->reply.append(data, bytes);
    return bytes;
}

bool isTokenChar(char c) { return chars::isLetterOrDigit(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr; }

// A request target must not break the request line: no blanks, no control characters.
bool isTargetChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F;
}

// Whether libcurl's URL parser keeps `object` byte for byte as the path of a URL: then the
// request goes by URL, which also works through a proxy; otherwise it goes as a raw request
// target. '#' would start a fragment and a backslash may be rewritten.
bool survivesUrlForm(std::string_view object)
{
    // Only a target that starts with '/' takes the URL form. "faq.html" or "/x#y" goes as a raw
    // request target instead.
    return !object.empty() && object.front() == '/' && std::all_of(object.begin(), object.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && c != '#' && c != '\\';
    });
}

bool hasHeader(std::string_view headers, std::string_view name)
{
    std::size_t start = 0;
    // Uses <= so that the last line is checked even when it follows a final '\n'. Only the name
    // and the ':' right after it are compared, ignoring case. "content-type: x" matches, and a
    // trailing '\r' does not matter.
    while (start <= headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == std::string_view::npos)
            end = headers.size();
        const std::string_view line = headers.substr(start, end - start);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// ---- HttpRequest -------------------------------------------------------------------------

HttpRequest::HttpRequest(std::unique_ptr<RequestState> state) : state_(std::move(state)) {}
// A moved-from request has a null state_, which every member checks.
HttpRequest::HttpRequest(HttpRequest&&) noexcept = default;
HttpRequest& HttpRequest::operator=(HttpRequest&&) noexcept = default;
HttpRequest::~HttpRequest() = default;

void HttpRequest::SendRequest(std::string_view headers, std::string_view body)
{
    // Catches a closed request, a moved-from one, and one whose connection was closed.
    if (!state_ || !state_->open || !state_->handle || !state_->handle->curl)
        net::fail(CURLE_BAD_FUNCTION_ARGUMENT);
    RequestState& state = *state_;
    Handle& handle = *state.handle;
    CURL* curl = handle.curl;

    // Clears the previous reply, so a request can be sent more than once. sent stays false until
    // the reply is complete.
    state.sent = false;
    state.status = 0;
    state.reply.clear();
    state.readPosition = 0;
    state.tooLong = false;
    state.limit = handle.settings.maxReplyBytes;
    state.body.assign(body);

    // The handle is shared by every request of the connection, so options left by an earlier
    // request are cleared before this one is set up.
    curl_easy_reset(curl);
    handle.applyCommon();
    net::setOption(curl, CURLOPT_PROTOCOLS_STR, handle.tls ? "https" : "http");
    net::setOption(curl, CURLOPT_TIMEOUT_MS, net::millis(handle.settings.requestTimeout));
    net::setOption(curl, CURLOPT_HTTP_VERSION,
                   static_cast<long>(handle.tls ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0));
    if (handle.tls)
        net::requireTls(curl);
    if (!handle.agent.empty())
        net::setOption(curl, CURLOPT_USERAGENT, handle.agent.c_str());
    // A reply whose announced length is over the limit is refused at once. A reply without a
    // length is cut by collectReply.
    net::setOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state.limit));
    net::setOption(curl, CURLOPT_WRITEFUNCTION, collectReply);
    // Points at state, which the unique_ptr keeps at a fixed address for as long as perform runs.
    net::setOption(curl, CURLOPT_WRITEDATA, &state);

    std::string url = (handle.tls ? "https://" : "http://") + handle.host;
    // Blanks and control characters were already rejected by OpenRequest. The URL form is used
    // only when libcurl would keep the path unchanged. Otherwise the URL ends in "/", and
    // CURLOPT_REQUEST_TARGET sends the object as given.
    if (survivesUrlForm(state.object)) {
        url += state.object;
        net::setOption(curl, CURLOPT_PATH_AS_IS, 1L);
    } else {
        url += '/';
        net::setOption(curl, CURLOPT_REQUEST_TARGET, state.object.c_str());
    }
    net::setOption(curl, CURLOPT_URL, url.c_str());

    // The caller's header lines, then removal of the headers libcurl would add by itself.
    handle.headers.reset();
    std::size_t start = 0;
    // Blank lines are skipped, and a final '\r' is removed before a line is checked.
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == std::string_view::npos)
            end = headers.size();
        std::string_view line = headers.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty()) {
            // A '\r' or NUL inside a line would split or cut the header, so the whole request is
            // refused before anything is sent.
            if (std::any_of(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\0'; }))
                net::fail(CURLE_BAD_FUNCTION_ARGUMENT);
            net::append(handle.headers, std::string(line));
        }
        start = end + 1;
    }
    // A header name with nothing after the ':' tells libcurl not to send its own header.
    // Content-Type is removed only when the caller gave none.
    net::append(handle.headers, "Accept:");
    net::append(handle.headers, "Expect:");
    if (!hasHeader(headers, "Content-Type"))
        net::append(handle.headers, "Content-Type:");
    net::setOption(curl, CURLOPT_HTTPHEADER, handle.headers.get());

    // HEAD sends no body. POST, or any method with a body, sends the body, with CUSTOMREQUEST
    // replacing the verb (for example PUT). Any other method is sent as GET with its own verb,
    // such as DELETE.
    if (state.method == "HEAD") {
        net::setOption(curl, CURLOPT_NOBODY, 1L);
    } else if (state.method == "POST" || !state.body.empty()) {
        net::setOption(curl, CURLOPT_POSTFIELDS, state.body.data());
        net::setOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.body.size()));
        if (state.method != "POST")
            net::setOption(curl, CURLOPT_CUSTOMREQUEST, state.method.c_str());
    } else {
        net::setOption(curl, CURLOPT_HTTPGET, 1L);
        if (state.method != "GET")
            net::setOption(curl, CURLOPT_CUSTOMREQUEST, state.method.c_str());
    }

    // The handle's own loop: a Cancel of the wait counts within milliseconds (see perform).
    const CURLcode result = handle.perform();
    // The partial reply is dropped and sent stays false, so ReadReply fails. A stop from
    // collectReply is reported as CURLE_FILESIZE_EXCEEDED.
    if (result != CURLE_OK) {
        state.reply.clear();
        net::fail(state.tooLong ? CURLE_FILESIZE_EXCEEDED : result);
    }
    state.status = net::getInfo<long>(curl, CURLINFO_RESPONSE_CODE);
    state.sent = true;
}

std::string HttpRequest::QueryStatusCode() const
{
    // Empty when the request was not sent or no status code was received.
    if (!state_ || !state_->open || !state_->sent || state_->status <= 0)
        return {};
    return std::to_string(state_->status);
}

std::size_t HttpRequest::ReadReply(void* buffer, std::size_t count)
{
    if (!state_ || !state_->open || !state_->sent)
        net::fail(CURLE_BAD_FUNCTION_ARGUMENT);
    RequestState& state = *state_;
    // readPosition only grows by n, which is never more than the bytes left, so the subtraction
    // cannot wrap. A 10-byte reply read 4 bytes at a time gives 4, 4, 2 and then 0.
    const std::size_t n = std::min(count, state.reply.size() - state.readPosition);
    if (n > 0)
        std::memcpy(buffer, state.reply.data() + state.readPosition, n);
    state.readPosition += n;
    return n;
}

// Every later call then finds a null state_. The handle stays with the connection.
void HttpRequest::CloseRequest() noexcept { state_.reset(); }

// ---- HttpConnection ----------------------------------------------------------------------

HttpConnection::HttpConnection(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpConnection::HttpConnection(HttpConnection&&) noexcept = default;
HttpConnection& HttpConnection::operator=(HttpConnection&& other) noexcept
{
    if (this != &other) {
        // The current handle is closed before it is replaced. Because requests share that handle,
        // they stop working too.
        CloseConnection();
        handle_ = std::move(other.handle_);
    }
    return *this;
}
HttpConnection::~HttpConnection() { CloseConnection(); }

HttpRequest HttpConnection::OpenRequest(std::string_view verb, std::string_view object)
{
    if (!handle_ || !handle_->curl)
        net::fail(CURLE_BAD_FUNCTION_ARGUMENT);
    // Checks the verb after an empty one has become "GET"; the object's characters are checked as
    // well. An empty object becomes "/" only after this check.
    const std::string_view method = verb.empty() ? std::string_view("GET") : verb;
    if (!std::all_of(method.begin(), method.end(), isTokenChar) ||
        !std::all_of(object.begin(), object.end(), isTargetChar))
        net::fail(CURLE_URL_MALFORMAT);
    auto state = std::make_unique<RequestState>();
    state->handle = handle_;
    state->method = std::string(method);
    state->object = object.empty() ? std::string("/") : std::string(object);
    return HttpRequest(std::move(state));
}

void HttpConnection::CloseConnection() noexcept
{
    // Closes the handle that the requests share, so they see it closed as well.
    if (handle_)
        handle_->close();
    handle_.reset();
}

} // namespace velmora
