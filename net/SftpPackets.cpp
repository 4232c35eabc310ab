/*
 * Builds SFTP request packets and reads the server's replies. A Packet starts with its type byte
 * and collects big-endian fields; finish() puts the 4-byte body length in front. Reader takes a
 * reply body field by field. Once a read runs past the end, Reader stays bad and empty, so every
 * later read yields zero or an empty view. Because of that, parseReply, parseVersion and
 * parseFreeBytes check good() only once, after all their reads. describe turns a status code and
 * the server's message into words for the user.
 */
#include "net/SftpPackets.h"

#include "net/CurlHandle.h"

#include <array>

namespace velmora::net::sftp {
namespace {

// Reads the fields of a packet body in order; any read past the end marks it bad.
class Reader {
public:
    // Holds only a view, so the bytes passed in must outlive the Reader and every view that text()
    // returns.
    explicit Reader(std::string_view data) : data_(data) {}
    bool good() const { return good_; }
    bool atEnd() const { return data_.empty(); }
    std::uint8_t u8()
    {
        if (data_.empty())
            return fail<std::uint8_t>();
        const auto value = static_cast<std::uint8_t>(data_[0]);
        data_.remove_prefix(1);
        return value;
    }
    std::uint32_t u32()
    {
        if (data_.size() < 4)
            return fail<std::uint32_t>();
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(data_[static_cast<std::size_t>(i)]);
        data_.remove_prefix(4);
        return value;
    }
    std::uint64_t u64()
    {
        // The high word is read in its own statement so it is taken before the low word; the two
        // operands of | have no fixed order of evaluation.
        const std::uint64_t high = u32();
        return (high << 32) | u32();
    }
    std::string_view text()
    {
        const std::uint32_t length = u32();
        // A failed length read leaves good_ false, and the length is then refused here; a length
        // larger than what remains fails instead of reading past the end.
        if (!good_ || data_.size() < length)
            return fail<std::string_view>();
        const std::string_view value = data_.substr(0, length);
        data_.remove_prefix(length);
        return value;
    }

private:
    template <typename T>
    T fail()
    {
        good_ = false;
        // Emptying the rest makes atEnd() true, which ends the loop in parseVersion after a short
        // field.
        data_ = {};
        return T{};
    }
    std::string_view data_;
    bool good_ = true;
};

// Big-endian: 0x01020304 becomes the bytes 01 02 03 04.
void appendU32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The attribute flag of SSH_FXP_ATTRS that says the size comes first.
constexpr std::uint32_t kAttrSize = 0x01;

} // namespace

Packet& Packet::u32(std::uint32_t value)
{
    appendU32(body_, value);
    return *this;
}

Packet& Packet::u64(std::uint64_t value)
{
    appendU32(body_, static_cast<std::uint32_t>(value >> 32));
    appendU32(body_, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    return *this;
}

Packet& Packet::text(std::string_view value)
{
    appendU32(body_, static_cast<std::uint32_t>(value.size()));
    body_.append(value);
    return *this;
}

std::string Packet::finish() const
{
    std::string out;
    // The length counts the type byte and the fields but not itself:
    // Packet(Type::Close).u32(7).text("h") has a 10-byte body, so finish() gives 00 00 00 0A
    // followed by those 10 bytes.
    out.reserve(body_.size() + 4);
    appendU32(out, static_cast<std::uint32_t>(body_.size()));
    out += body_;
    return out;
}

std::optional<Reply> parseReply(std::string_view body)
{
    Reader in(body);
    Reply reply;
    // The type and id are read even from a short body; any failure is caught by the good() check
    // after the switch. A type with no case here returns nullopt.
    reply.type = static_cast<Type>(in.u8());
    reply.id = in.u32();
    switch (reply.type) {
    case Type::Status:
        reply.status = static_cast<Status>(in.u32());
        // Servers of the first drafts end the packet after the code.
        if (!in.atEnd())
            reply.message = std::string(in.text());
        break;
    case Type::Handle:
        reply.handle = std::string(in.text());
        break;
    case Type::Attrs: {
        const std::uint32_t flags = in.u32();
        // The size comes first; the rest (owner, permissions, times) is not needed.
        if (flags & kAttrSize)
            reply.size = in.u64();
        break;
    }
    case Type::ExtendedReply:
        // Offset 5 skips the type byte and the 4-byte id; good() confirms that both were present,
        // so substr is never given an offset past the end.
        if (in.good())
            reply.data = std::string(body.substr(5));
        break;
    default:
        return std::nullopt;
    }
    if (!in.good())
        return std::nullopt;
    return reply;
}

std::optional<Version> parseVersion(std::string_view body)
{
    Reader in(body);
    // A body too short for the type byte reads 0, which is not Version, so it returns nullopt.
    if (static_cast<Type>(in.u8()) != Type::Version)
        return std::nullopt;
    Version version;
    version.version = in.u32();
    // Extensions come as name/data pairs; a name is kept only when its data read as well.
    while (in.good() && !in.atEnd()) {
        const std::string_view name = in.text();
        in.text(); // the extension's data
        if (in.good())
            version.extensions.emplace_back(name);
    }
    if (!in.good())
        return std::nullopt;
    return version;
}

std::optional<std::uint64_t> parseFreeBytes(std::string_view data)
{
    Reader in(data);
    std::uint64_t fields[5] = {}; // f_bsize, f_frsize, f_blocks, f_bfree, f_bavail
    for (std::uint64_t& field : fields)
        field = in.u64();
    if (!in.good())
        return std::nullopt;
    // f_bavail blocks of f_frsize bytes: 1000 blocks of 4096 bytes give 4096000.
    return fields[4] * fields[1];
}

std::string describe(Status status, std::string_view message)
{
    // Indexed by the status code, in the order of the Status enum, 0 to 8.
    static constexpr std::array<std::string_view, 9> words = {
        "done",
        "end of file",
        "no such file or folder",
        "permission denied",
        "failure",
        "the server did not understand the request",
        "no connection",
        "the connection was lost",
        "the server does not support this",
    };
    const auto code = static_cast<std::size_t>(status);
    // A code past the table, such as 42, gives "status 42".
    std::string text = code < words.size() ? std::string(words[code]) : "status " + std::to_string(code);
    // OpenSSH's messages repeat the code ("Permission denied", "Failure"); others say more.
    std::string lower(message);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    // The message is added only when it differs from the words apart from case. Status 3 with
    // "Permission denied" stays "permission denied". Status 2 with "No such directory" gives "no
    // such file or folder: " followed by printable("No such directory").
    if (!message.empty() && lower != text)
        text += ": " + printable(message);
    return text;
}

} // namespace velmora::net::sftp
