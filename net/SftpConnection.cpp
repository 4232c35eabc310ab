// SFTP uploads: SFTP version 3 spoken over the "sftp" subsystem channel of a libssh session
// (SftpLogin.cpp makes it), so that the replacing rename OpenSSH offers can be asked for and
// every wait can be cancelled.

#include "net/SftpConnection.h"

#include "net/CurlHandle.h"
#include "net/SftpState.h"

#include <poll.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace velmora {

namespace sftp = net::sftp;
using net::Clock;
using net::FailureKind;
using net::Stopped;
using Outcome = PutResult::Outcome;

namespace {

// The bytes of one write request, and how many go unanswered at once: enough to keep a
// loopback or a long line busy, well inside OpenSSH's 256 KiB request limit.
constexpr std::size_t kWriteChunk = std::size_t{32} * 1024;
constexpr std::size_t kWritesInFlight = 16;

} // namespace

// ---- the connection's waits ------------------------------------------------------------

void SftpConnection::State::close() noexcept
{
    if (channel) {
        ssh_channel_free(channel);
        channel = nullptr;
    }
    if (session) {
        // Non-blocking: the farewell is sent if the socket takes it, never waited for.
        ssh_disconnect(session);
        ssh_free(session);
        session = nullptr;
    }
    inbox.clear();
    early.clear();
}

bool SftpConnection::State::cancelled() const
{
    return (settings.cancel && settings.cancel->load()) || (abort && abort());
}

void SftpConnection::State::pause(Clock::time_point deadline, std::string_view what) const
{
    if (cancelled())
        throw Stopped{FailureKind::Cancelled, std::string(net::stopWording(FailureKind::Cancelled))};
    const Clock::time_point now = Clock::now();
    if (now >= deadline)
        throw Stopped{FailureKind::TimedOut, std::string(net::stopWording(FailureKind::TimedOut)) +
                                                 (what.empty() ? std::string() : " during " + std::string(what))};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    pollfd socket{ssh_get_fd(session), POLLIN, 0};
    if (ssh_get_poll_flags(session) & SSH_WRITE_PENDING)
        socket.events |= POLLOUT;
    ::poll(&socket, 1, static_cast<int>(std::min(left, net::kWaitSlice).count()) + 1);
}

void SftpConnection::State::lost() const
{
    const char* why = session ? ssh_get_error(session) : "";
    throw Stopped{FailureKind::Other, std::string("the connection to the server was lost") +
                                          (why && *why ? std::string(" (") + why + ")" : "")};
}

void SftpConnection::State::write(std::string_view bytes)
{
    const Clock::time_point deadline = stallDeadline();
    while (!bytes.empty()) {
        const int sent = ssh_channel_write(channel, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (sent < 0)
            lost();
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        if (!bytes.empty()) // the server's window is full: take in its replies meanwhile
            fill(deadline);
    }
}

void SftpConnection::State::fill(Clock::time_point deadline)
{
    char buffer[64 * 1024];
    const int got = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, 0);
    if (got > 0) {
        inbox.append(buffer, static_cast<std::size_t>(got));
        return;
    }
    if (got < 0 || ssh_channel_is_eof(channel) || !ssh_channel_is_open(channel))
        lost();
    if (cancelled() || Clock::now() >= deadline)
        pause(deadline, {}); // throws
    // One slice for the server: its data, or a larger window for what is still to be sent.
    const int ready = ssh_channel_poll_timeout(channel, static_cast<int>(net::kWaitSlice.count()), 0);
    if (ready == SSH_ERROR)
        lost();
}

std::string SftpConnection::State::nextPacket(Clock::time_point deadline)
{
    while (inbox.size() < 4)
        fill(deadline);
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<unsigned char>(inbox[i]);
    if (length == 0 || length > sftp::kMaxPacket)
        throw Stopped{FailureKind::Other, "the server sent something that is not SFTP"};
    while (inbox.size() < 4 + std::size_t{length})
        fill(deadline);
    std::string body = inbox.substr(4, length);
    inbox.erase(0, 4 + std::size_t{length});
    return body;
}

std::uint32_t SftpConnection::State::request(sftp::Type type, const std::function<void(sftp::Packet&)>& fields)
{
    const std::uint32_t id = nextId++;
    sftp::Packet packet(type);
    packet.u32(id);
    fields(packet);
    write(packet.finish());
    return id;
}

sftp::Reply SftpConnection::State::await(std::uint32_t id)
{
    if (const auto found = early.find(id); found != early.end()) {
        sftp::Reply reply = std::move(found->second);
        early.erase(found);
        return reply;
    }
    for (;;) {
        const std::optional<sftp::Reply> reply = sftp::parseReply(nextPacket(stallDeadline()));
        if (!reply)
            throw Stopped{FailureKind::Other, "the server sent a reply that could not be read"};
        if (reply->id == id)
            return *reply;
        early.emplace(reply->id, *reply);
    }
}

// ---- one file --------------------------------------------------------------------------

namespace {

bool ok(const sftp::Reply& reply) { return reply.type == sftp::Type::Status && reply.status == sftp::Status::Ok; }

std::string why(const sftp::Reply& reply)
{
    if (reply.type != sftp::Type::Status)
        return "the server gave an unexpected reply";
    return sftp::describe(reply.status, reply.message);
}

// One upload of one file; its steps share the names and the state.
class Put {
public:
    Put(SftpConnection::State& state, std::string_view remote)
        : s_(state), live_(remote), part_(net::temporaryName(remote)), aside_(live_ + ".velmora-old")
    {}

    PutResult run(std::FILE* file, std::int64_t size);

private:
    std::uint32_t path(sftp::Type type, const std::string& name)
    {
        return s_.request(type, [&](sftp::Packet& p) { p.text(name); });
    }
    std::uint32_t rename(const std::string& from, const std::string& to, bool replacing)
    {
        if (replacing)
            return s_.request(sftp::Type::Extended,
                              [&](sftp::Packet& p) { p.text(sftp::kPosixRename).text(from).text(to); });
        return s_.request(sftp::Type::Rename, [&](sftp::Packet& p) { p.text(from).text(to); });
    }
    sftp::Reply call(std::uint32_t id) { return s_.await(id); }
    // Whether the server's disk has less room than `bytes`, where it can tell.
    bool lacksRoomFor(std::uint64_t bytes)
    {
        if (!s_.statvfs)
            return false;
        const sftp::Reply reply =
            call(s_.request(sftp::Type::Extended, [&](sftp::Packet& p) { p.text(sftp::kStatvfs).text(part_); }));
        const std::optional<std::uint64_t> free =
            reply.type == sftp::Type::ExtendedReply ? sftp::parseFreeBytes(reply.data) : std::nullopt;
        return free && *free < bytes;
    }
    std::string repairLeftover(bool liveThere);
    PutResult send(std::FILE* file, std::int64_t size, const std::string& handle);
    PutResult putInPlace(bool liveThere);
    // A failure after the temporary file was begun: it goes where the server still answers.
    PutResult refused(std::string reason, int code = CURLE_UPLOAD_FAILED)
    {
        const sftp::Reply removed = call(path(sftp::Type::Remove, part_));
        if (!ok(removed) && removed.status != sftp::Status::NoSuchFile)
            reason += "; the temporary file " + part_ + " stays on the server (" + why(removed) + ")";
        return PutResult{Outcome::Refused, std::move(reason), code};
    }

    SftpConnection::State& s_;
    std::string live_, part_, aside_;
};

// A live file moved aside by an earlier run that was cut off before it ended: put back where
// the live name is missing, removed where the new file made it. Empty when done; else why not.
std::string Put::repairLeftover(bool liveThere)
{
    const sftp::Reply repaired = call(liveThere ? path(sftp::Type::Remove, aside_) : rename(aside_, live_, false));
    if (ok(repaired))
        return {};
    return "an earlier upload that was cut off left " + aside_ + ", which could not be " +
           (liveThere ? "removed" : "put back") + " (" + why(repaired) + ")";
}

PutResult Put::run(std::FILE* file, std::int64_t size)
{
    // What an earlier cut left is asked about while the temporary file is opened.
    const std::uint32_t asideId = path(sftp::Type::Lstat, aside_);
    const std::uint32_t liveId = path(sftp::Type::Lstat, live_);
    const std::uint32_t openId = s_.request(sftp::Type::Open, [&](sftp::Packet& p) {
        p.text(part_).u32(sftp::kOpenWrite | sftp::kOpenCreate | sftp::kOpenTruncate).u32(0);
    });
    const bool asideThere = call(asideId).type == sftp::Type::Attrs;
    bool liveThere = call(liveId).type == sftp::Type::Attrs;
    const sftp::Reply opened = call(openId);
    if (asideThere) {
        if (std::string failure = repairLeftover(liveThere); !failure.empty()) {
            if (opened.type == sftp::Type::Handle)
                call(s_.request(sftp::Type::Close, [&](sftp::Packet& p) { p.text(opened.handle); }));
            return opened.type == sftp::Type::Handle ? refused(failure)
                                                     : PutResult{Outcome::Refused, failure, CURLE_UPLOAD_FAILED};
        }
        liveThere = true;
    }
    if (opened.type != sftp::Type::Handle)
        return PutResult{Outcome::Refused, "it could not be written on the server (" + why(opened) + ")",
                         CURLE_REMOTE_ACCESS_DENIED};
    PutResult sent = send(file, size, opened.handle);
    if (!sent)
        return sent;
    return putInPlace(liveThere);
}

// The file's bytes under the temporary name, several writes under way at once, then closed and
// its size checked.
PutResult Put::send(std::FILE* file, std::int64_t size, const std::string& handle)
{
    std::deque<std::uint32_t> waiting;
    std::string failure;
    bool plainFailure = false; // the server said only "failure"
    std::uint64_t offset = 0;
    const auto total = static_cast<std::uint64_t>(size);
    std::string chunk(kWriteChunk, '\0');
    while ((offset < total && failure.empty()) || !waiting.empty()) {
        while (offset < total && failure.empty() && waiting.size() < kWritesInFlight) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteChunk, total - offset));
            if (std::fread(chunk.data(), 1, want, file) != want) {
                failure = "the local file could not be read to its end";
                break;
            }
            waiting.push_back(s_.request(sftp::Type::Write, [&](sftp::Packet& p) {
                p.text(handle).u64(offset).text(std::string_view(chunk.data(), want));
            }));
            offset += want;
        }
        if (waiting.empty())
            break;
        const sftp::Reply written = call(waiting.front());
        waiting.pop_front();
        if (!ok(written) && failure.empty()) {
            failure = "the server refused to store it (" + why(written) + ")";
            plainFailure = written.status == sftp::Status::Failure;
        }
    }
    const std::uint32_t closeId = s_.request(sftp::Type::Close, [&](sftp::Packet& p) { p.text(handle); });
    const std::uint32_t statId = path(sftp::Type::Lstat, part_);
    const sftp::Reply closed = call(closeId);
    const sftp::Reply stat = call(statId);
    if (failure.empty() && !ok(closed)) {
        failure = "the server could not finish storing it (" + why(closed) + ")";
        plainFailure = closed.status == sftp::Status::Failure;
    }
    if (plainFailure && lacksRoomFor(total))
        failure = "the server's disk is full: " + failure;
    if (!failure.empty())
        return refused(failure);
    if (stat.type != sftp::Type::Attrs)
        return refused("the server lost the file after it arrived (" + why(stat) + ")");
    if (stat.size && *stat.size != total)
        return refused("only " + std::to_string(*stat.size) + " of " + std::to_string(total) + " bytes arrived");
    return {};
}

// The whole file from its temporary name onto the live name. Where the server offers it, one
// rename that replaces atomically; elsewhere (plain SFTP renames only onto a free name) the live
// file is moved aside, the new one renamed in and the old one removed. A cut between those
// steps leaves NAME.velmora-old, which the next run repairs before it sends that file.
PutResult Put::putInPlace(bool liveThere)
{
    if (s_.posixRename || !liveThere) {
        const sftp::Reply renamed = call(rename(part_, live_, s_.posixRename));
        if (ok(renamed))
            return {};
        if (s_.posixRename || !liveThere)
            return refused("it could not be put in place (" + why(renamed) + ")");
    }
    const sftp::Reply movedAside = call(rename(live_, aside_, false));
    if (!ok(movedAside))
        return refused("the live file could not be moved aside to replace it (" + why(movedAside) + ")");
    const sftp::Reply renamed = call(rename(part_, live_, false));
    if (!ok(renamed)) {
        const std::string reason = "it could not be put in place (" + why(renamed) + ")";
        const sftp::Reply back = call(rename(aside_, live_, false));
        if (!ok(back))
            return refused(reason + " and the old file stays under " + aside_ + " (" + why(back) +
                           "); the next upload puts it back");
        return refused(reason + "; the old file is back");
    }
    const sftp::Reply removed = call(path(sftp::Type::Remove, aside_));
    if (!ok(removed))
        return PutResult{Outcome::Refused,
                         "it is in place, but the old file " + aside_ + " could not be removed (" + why(removed) +
                             "); the next upload removes it",
                         CURLE_UPLOAD_FAILED};
    return {};
}

} // namespace

// ---- SftpConnection --------------------------------------------------------------------

SftpConnection::SftpConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
SftpConnection::SftpConnection(SftpConnection&&) noexcept = default;
SftpConnection& SftpConnection::operator=(SftpConnection&& other) noexcept
{
    if (this != &other) {
        CloseConnection();
        state_ = std::move(other.state_);
    }
    return *this;
}
SftpConnection::~SftpConnection() { CloseConnection(); }

PutResult SftpConnection::PutFile(const std::filesystem::path& local, std::string_view remote)
{
    if (!state_ || !state_->session || !state_->channel)
        return PutResult{Outcome::NotConnected, "the connection to the server is closed"};
    PutResult refusal;
    const std::optional<net::UploadSource> source = net::openUploadSource(local, remote, refusal);
    if (!source)
        return refusal;
    try {
        return Put(*state_, remote).run(source->file.get(), source->size);
    } catch (const Stopped& stop) {
        // Replies may still be on their way: the connection cannot be trusted with another file.
        state_->close();
        return PutResult{outcomeOf(stop.kind), stop.reason, net::curlCodeOf(stop.kind)};
    }
}

void SftpConnection::SetAbortCheck(std::function<bool()> abort)
{
    if (state_)
        state_->abort = std::move(abort);
}

void SftpConnection::CloseConnection() noexcept { state_.reset(); }

} // namespace velmora
