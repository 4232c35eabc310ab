#pragma once

// The settings of an internet session: time limits and the connect-to table. The wizard and
// the headless command make them and hand them down to whatever opens a session.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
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
    // How long an active-mode FTP transfer waits for the server's data connection before the
    // file is sent again in passive mode (a router that blocks active mode never lets it in).
    std::chrono::milliseconds activeWait = std::chrono::seconds(5);
    // The largest HTTP reply body kept; a longer reply fails its request.
    std::size_t maxReplyBytes = std::size_t{16} * 1024 * 1024;
    // When set, a transfer ends at once (CURLE_ABORTED_BY_CALLBACK) once the flag turns true:
    // how the user cancels a wait. The flag must outlive every request made while it is set.
    const std::atomic<bool>* cancel = nullptr;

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

// Whether a connect-to entry of `settings` sends connections for `host`:`port` elsewhere (an
// entry with an empty HOST counts for every host).
bool isRedirected(const Settings& settings, std::string_view host, int port);

// Where a connection for `host`:`port` goes: the first connect-to entry for it (host names
// compared without regard to case), or the host and port themselves. An address comes without
// brackets.
std::pair<std::string, int> connectAddress(const Settings& settings, std::string_view host, int port);

// Whether `entry` has the connect-to form above: four ':'-separated parts (':' inside
// brackets does not separate), both ports decimal numbers from 1 to 65535.
bool isValidConnectTo(std::string_view entry);

} // namespace velmora::net
