#pragma once

// Inside the internet layer only: what an SFTP connection holds (a libssh session, the channel
// of the "sftp" subsystem) and the waits every step of it goes through. Every wait is cut into
// short slices, so Cancel and the stall limit are noticed within a tenth of a second whatever
// the server does.

#include "net/InternetLink.h"
#include "net/NetSettings.h"
#include "net/SftpConnection.h"
#include "net/SftpPackets.h"

#include <libssh/libssh.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velmora::net {

using Clock = std::chrono::steady_clock;

// How long one slice of a wait is at most.
inline constexpr std::chrono::milliseconds kWaitSlice{100};

// Ends a step of the connection: cancelled (FailureKind::Cancelled), timed out (TimedOut), or
// the connection is gone or cannot be trusted (Other).
struct Stopped {
    FailureKind kind;
    std::string reason;
};

} // namespace velmora::net

namespace velmora {

struct SftpConnection::State {
    using Clock = net::Clock;

    ssh_session session = nullptr;
    ssh_channel channel = nullptr;
    net::Settings settings;
    std::function<bool()> abort;
    std::string host; // lower case, without brackets
    int port = 22;
    // The server replaces a file atomically on request (OpenSSH's posix-rename).
    bool posixRename = false;
    // It tells how much room its disk has left (OpenSSH's statvfs), which tells a full disk
    // from other failures: its status for both is a plain "failure".
    bool statvfs = false;
    std::uint32_t nextId = 0;
    std::string inbox;                               // bytes from the channel not yet read as a packet
    std::map<std::uint32_t, net::sftp::Reply> early; // replies that came before they were awaited

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { close(); }
    void close() noexcept;

    bool cancelled() const;
    // Waits one slice for the socket, or throws Stopped when the user cancelled or `deadline`
    // has passed; `what` names the step for the message ("the login"), or is empty.
    void pause(Clock::time_point deadline, std::string_view what) const;
    // The deadline of a step that starts now.
    Clock::time_point stallDeadline() const { return Clock::now() + settings.stallTimeout; }
    // Repeats a non-blocking libssh call while it says SSH_AGAIN (or SSH_AUTH_AGAIN).
    template <typename Call>
    int repeat(Call call, Clock::time_point deadline, std::string_view what)
    {
        for (;;) {
            const int result = call();
            if (result != SSH_AGAIN && result != SSH_AUTH_AGAIN)
                return result;
            pause(deadline, what);
        }
    }

    // SFTP over the channel; a lost connection throws Stopped. request() sends a request with a
    // fresh id (written after the type) and returns the id; await() waits for its reply.
    std::uint32_t request(net::sftp::Type type, const std::function<void(net::sftp::Packet&)>& fields);
    net::sftp::Reply await(std::uint32_t id);
    // The next whole packet's body, waiting at most until `deadline`.
    std::string nextPacket(Clock::time_point deadline);
    // Moves what the channel holds into the inbox, or waits up to one slice when it holds
    // nothing; callers repeat it until they have what they wait for.
    void fill(Clock::time_point deadline);
    void write(std::string_view bytes);
    // The connection is gone: the reason, with libssh's words.
    [[noreturn]] void lost() const;
};

} // namespace velmora
