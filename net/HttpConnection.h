#pragma once

// HTTP and HTTPS connections of an internet session (InternetLink::ConnectHttp, ConnectHttps)
// and their requests, over libcurl.

#include "net/InternetLink.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

namespace net::detail {
struct RequestState;
} // namespace net::detail

// One HTTP request, made by HttpConnection::OpenRequest. SendRequest sends it and reads the
// whole reply; ReadReply then hands out the body.
class HttpRequest {
public:
    HttpRequest(HttpRequest&&) noexcept;
    HttpRequest& operator=(HttpRequest&&) noexcept;
    ~HttpRequest();

    // Sends the request with `headers` (lines separated by CR LF or LF; may be empty) and
    // `body` (may be empty) and reads the reply. Throws CInternetException when no reply
    // arrives (connection failure, time limit, a body longer than maxReplyBytes).
    void SendRequest(std::string_view headers = {}, std::string_view body = {});
    // The reply's status code as decimal text, such as "200"; empty while there is none.
    std::string QueryStatusCode() const;
    // Copies at most `count` further bytes of the reply body into `buffer`; 0 at its end.
    // Throws CInternetException for a request that was closed or never sent.
    std::size_t ReadReply(void* buffer, std::size_t count);
    // Releases the request; further reads fail. Never fails.
    void CloseRequest() noexcept;

private:
    friend class HttpConnection;
    explicit HttpRequest(std::unique_ptr<net::detail::RequestState> state);
    std::unique_ptr<net::detail::RequestState> state_;
};

// A connection to one web server on the default HTTP port. Its requests use one libcurl
// handle, so a server that keeps connections open is not reconnected for each request.
class HttpConnection {
public:
    HttpConnection(HttpConnection&&) noexcept;
    HttpConnection& operator=(HttpConnection&&) noexcept;
    ~HttpConnection();

    // Prepares a request: `verb` "GET", "POST", "HEAD" or another method name (empty means
    // "GET"); `object` is the request target, sent unchanged ("faq.html" goes without a
    // leading "/"; empty sends "/"). Protocol HTTP/1.0, no referrer, no accept types.
    // Throws CInternetException for a verb or object that cannot go into a request line
    // (blanks, control characters) or when the connection is closed.
    HttpRequest OpenRequest(std::string_view verb, std::string_view object);
    // Releases the connection; requests made from it can no longer be sent. Never fails.
    void CloseConnection() noexcept;

private:
    friend class InternetLink;
    explicit HttpConnection(std::shared_ptr<net::detail::Handle> handle);
    std::shared_ptr<net::detail::Handle> handle_;
};

} // namespace velmora
