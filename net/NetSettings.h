#pragma once

// The settings of an internet session: time limits and the connect-to table. The wizard and
// the headless command make them and hand them down to whatever opens a session.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::net {

struct Settings {
    // Time allowed to reach a server (name lookup and TCP connect; for FTP also the greeting
    // and the login).
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(15);
    // Time allowed for one whole HTTP request, from connecting to the last byte of the reply.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);
    // An FTP transfer or command reply that makes no progress for this long is given up
    // (whole seconds; anything below one second counts as one).
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(60);
    // The largest HTTP reply body kept; a longer reply fails its request.
    std::size_t maxReplyBytes = std::size_t{16} * 1024 * 1024;

    // Connect-to table, entries "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" with libcurl's
    // CURLOPT_CONNECT_TO meaning: a connection for HOST:PORT goes to the other address
    // instead, while the requests still name HOST. An empty HOST matches every host, an empty
    // CONNECT-TO-HOST keeps the host; an IPv6 address is written in brackets.
    // addConnectTo throws std::invalid_argument for an entry that does not have that form.
    void addConnectTo(const std::string& entry);
    void clearConnectTo() { connectTo_.clear(); }
    const std::vector<std::string>& connectTo() const { return connectTo_; }

private:
    std::vector<std::string> connectTo_;
};

// Whether `entry` has the connect-to form above: four ':'-separated parts (':' inside
// brackets does not separate), both ports decimal numbers from 1 to 65535.
bool isValidConnectTo(std::string_view entry);

} // namespace velmora::net
