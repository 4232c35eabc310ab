#pragma once

// Inside the internet layer only: SFTP version 3 packets as the upload sends and reads them
// (draft-ietf-secsh-filexfer-02 and OpenSSH's extensions). Nothing here touches the network.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::net::sftp {

enum class Type : std::uint8_t {
    Init = 1,
    Version = 2,
    Open = 3,
    Close = 4,
    Write = 6,
    Lstat = 7,
    Remove = 13,
    Stat = 17,
    Rename = 18,
    Status = 101,
    Handle = 102,
    Attrs = 105,
    Extended = 200,
    ExtendedReply = 201,
};

// Status codes of an SSH_FXP_STATUS reply.
enum class Status : std::uint32_t {
    Ok = 0,
    Eof = 1,
    NoSuchFile = 2,
    PermissionDenied = 3,
    Failure = 4,
    BadMessage = 5,
    NoConnection = 6,
    ConnectionLost = 7,
    OpUnsupported = 8,
};

// Open flags.
inline constexpr std::uint32_t kOpenWrite = 0x02;
inline constexpr std::uint32_t kOpenCreate = 0x08;
inline constexpr std::uint32_t kOpenTruncate = 0x10;

inline constexpr std::string_view kPosixRename = "posix-rename@openssh.com";
inline constexpr std::string_view kStatvfs = "statvfs@openssh.com";

// The largest packet read: OpenSSH's sftp-server sends none over 256 KiB.
inline constexpr std::uint32_t kMaxPacket = 256 * 1024 + 1024;

// A packet being written: its type, then fields, then finish() for the bytes with the length.
class Packet {
public:
    explicit Packet(Type type) { body_.push_back(static_cast<char>(type)); }
    Packet& u32(std::uint32_t value);
    Packet& u64(std::uint64_t value);
    Packet& text(std::string_view value); // an SSH string: length and bytes
    std::string finish() const;

private:
    std::string body_;
};

// One reply from the server, read from the bytes after its length.
struct Reply {
    Type type = Type::Status;
    std::uint32_t id = 0;
    Status status = Status::Ok;        // Status replies
    std::string message;               // Status replies: the server's words
    std::string handle;                // Handle replies
    std::optional<std::uint64_t> size; // Attrs replies that carry a size
    std::string data;                  // ExtendedReply: what follows the id
};

// Reads a reply; nullopt when it is malformed.
std::optional<Reply> parseReply(std::string_view body);

// A Version reply: the version and the names of the extensions the server offers.
struct Version {
    std::uint32_t version = 0;
    std::vector<std::string> extensions;
};
std::optional<Version> parseVersion(std::string_view body);

// The bytes free to an unprivileged user, from a statvfs@openssh.com reply's data (f_bavail
// blocks of f_frsize bytes); nullopt when it is malformed.
std::optional<std::uint64_t> parseFreeBytes(std::string_view data);

// A status in words for the user ("permission denied"), with the server's own message when it
// says more than the code does.
std::string describe(Status status, std::string_view message);

} // namespace velmora::net::sftp
