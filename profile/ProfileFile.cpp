#include "profile/ProfileFile.h"

#include "base/AtomicReplace.h"
#include "model/Cp1252.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora {

// The file order: the About page's headings before its bodies, price before the address.
constinit const std::array<ProfileField, 44> profileFields = textFieldsInOrder(std::array<std::string_view, 44>{
    "pageTitle",
    "homeHeading",
    "homeSubheading",
    "companyName",
    "homeBody",
    "picturePath",
    "testimonialsHeading",
    "testimonials[0]",
    "testimonials[1]",
    "testimonials[2]",
    "testimonials[3]",
    "testimonials[4]",
    "testimonials[5]",
    "faqHeading",
    "faqQuestions[0]",
    "faqAnswers[0]",
    "faqQuestions[1]",
    "faqAnswers[1]",
    "faqQuestions[2]",
    "faqAnswers[2]",
    "faqQuestions[3]",
    "faqAnswers[3]",
    "faqQuestions[4]",
    "faqAnswers[4]",
    "featuresHeading",
    "featuresDescription",
    "features[0]",
    "features[1]",
    "features[2]",
    "features[3]",
    "features[4]",
    "features[5]",
    "specialOffer",
    "companyDescription",
    "paymentLink",
    "aboutHeading1",
    "aboutHeading2",
    "aboutBody1",
    "aboutBody2",
    "productName",
    "productDescription",
    "price",
    "mailingAddress",
    "siteUrl",
});

namespace {

constexpr std::uint64_t kMaxLength = 0xFFFFFFFF;

std::string describe(int error) { return std::generic_category().message(error); }

[[noreturn]] void failFile(const char* verb, const std::filesystem::path& path, int error)
{
    throw ProfileError(std::string("Cannot ") + verb + " " + path.string() + ": " + describe(error));
}

[[noreturn]] void failOpen(const std::filesystem::path& path, int error)
{
    throw ProfileOpenError("Cannot open " + path.string() + ": " + describe(error));
}

[[noreturn]] void failNotAFile(const std::filesystem::path& path, mode_t mode)
{
    throw ProfileNotAFile("Cannot open " + path.string() + ": " +
                          (S_ISDIR(mode) ? describe(EISDIR)
                                         : "it is not a regular file (a pipe or a device), so it cannot be a profile"));
}

[[noreturn]] void failPastEnd() { throw ProfileError(std::string(kProfilePastEndMessage)); }

void appendLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// ---- reading ------------------------------------------------------------------------------

// A source hands out exactly the bytes asked for or fails with the past-end error; remaining()
// is the number of bytes left (of a byte string, of a regular file as its size stated), so that
// a stated length is checked against it before anything is allocated.

class MemorySource {
public:
    explicit MemorySource(std::string_view bytes) : rest_(bytes) {}

    std::uint64_t remaining() const { return rest_.size(); }

    void read(char* into, std::size_t count)
    {
        if (count > rest_.size())
            failPastEnd();
        if (count > 0)
            std::memcpy(into, rest_.data(), count);
        rest_.remove_prefix(count);
    }

private:
    std::string_view rest_;
};

class FileSource {
public:
    // size: the regular file's size when it was opened.
    FileSource(int fd, const std::filesystem::path& path, std::uint64_t size)
        : fd_(fd), path_(path), size_(size),
          buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferSize)))
    {}

    std::uint64_t remaining() const { return size_ > consumed_ ? size_ - consumed_ : 0; }

    void read(char* into, std::size_t count)
    {
        const std::size_t buffered = std::min(count, end_ - pos_);
        if (buffered > 0) // an empty file has no buffer to copy from
            std::memcpy(into, buffer_.data() + pos_, buffered);
        pos_ += buffered;
        into += buffered;
        count -= buffered;
        consumed_ += buffered;
        if (count == 0)
            return;
        if (count >= buffer_.size()) {
            // Large reads go straight into the caller's string.
            const std::size_t got = readSome(into, count, count);
            consumed_ += got;
            if (got < count)
                failPastEnd();
            return;
        }
        end_ = readSome(buffer_.data(), count, buffer_.size());
        pos_ = std::min(count, end_);
        std::memcpy(into, buffer_.data(), pos_);
        consumed_ += pos_;
        if (pos_ < count)
            failPastEnd();
    }

private:
    static constexpr std::uint64_t kBufferSize = std::uint64_t{64} * 1024;

    // Reads until at least `wanted` bytes (at most `capacity`) are in, or the file ends.
    std::size_t readSome(char* into, std::size_t wanted, std::size_t capacity)
    {
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n = ::read(fd_, into + got, capacity - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failFile("read", path_, errno);
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    int fd_;
    const std::filesystem::path& path_;
    std::uint64_t size_;
    std::uint64_t consumed_ = 0;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

template <class Source>
std::uint64_t readNumber(Source& source, int bytes)
{
    unsigned char raw[4];
    source.read(reinterpret_cast<char*>(raw), static_cast<std::size_t>(bytes));
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | raw[i];
    return value;
}

// The length in the three forms: a byte below 0xFF; 0xFF and a 16-bit number below 0xFFFF;
// 0xFF 0xFFFF and a 32-bit number. With allowWide, the 16-bit value 0xFFFE marks 2-byte
// characters and sets `wide`; a second prefix then follows, in which 0xFFFE is a plain length.
template <class Source>
std::uint64_t readLength(Source& source, bool allowWide, bool& wide)
{
    const std::uint64_t byte = readNumber(source, 1);
    if (byte < 0xFF)
        return byte;
    const std::uint64_t word = readNumber(source, 2);
    if (word == 0xFFFE && allowWide) {
        wide = true;
        bool unused = false;
        return readLength(source, false, unused);
    }
    if (word < 0xFFFF)
        return word;
    return readNumber(source, 4);
}

// Checks that `bytes` can still be read before anything is allocated for them.
template <class Source>
void require(const Source& source, std::uint64_t bytes)
{
    if (bytes > source.remaining())
        failPastEnd();
}

template <class Source>
std::string readNarrow(Source& source, std::uint64_t length)
{
    require(source, length);
    std::string text(static_cast<std::size_t>(length), '\0');
    source.read(text.data(), text.size());
    return text;
}

// Appends one UTF-16 code unit to a record text. A high surrogate waits in `pendingHigh` for its
// low half; a surrogate without its other half becomes '?'.
void appendUtf16Unit(std::string& text, char32_t& pendingHigh, char32_t unit)
{
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (pendingHigh) {
        const char32_t high = std::exchange(pendingHigh, 0);
        if (low) {
            cp1252::appendCharacter(text, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        text += '?'; // a high surrogate without its low half
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        pendingHigh = unit;
    else if (low)
        text += '?';
    else
        cp1252::appendCharacter(text, unit);
}

// `units` UTF-16LE code units converted to a record text: a character the code page cannot hold
// becomes its reference (model/Cp1252.h), a surrogate pair one reference of its code point, a
// lone surrogate '?'.
template <class Source>
std::string readWide(Source& source, std::uint64_t units)
{
    require(source, units * 2);
    std::string text;
    text.reserve(static_cast<std::size_t>(units));
    unsigned char raw[4096];
    char32_t pendingHigh = 0;
    while (units > 0) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(units, sizeof raw / 2));
        source.read(reinterpret_cast<char*>(raw), chunk * 2);
        for (std::size_t i = 0; i < chunk; ++i)
            appendUtf16Unit(text, pendingHigh, static_cast<char32_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
        units -= chunk;
    }
    if (pendingHigh)
        text += '?';
    return text;
}

template <class Source>
void decodeFrom(SiteProfile& profile, Source& source)
{
    for (const ProfileField& field : profileFields) {
        bool wide = false;
        const std::uint64_t length = readLength(source, true, wide);
        std::string text = wide ? readWide(source, length) : readNarrow(source, length);
        field.of(profile) = std::move(text);
    }
}

// The descriptor a load reads from, closed when the load ends however it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::string encodeLengthPrefix(std::uint64_t length)
{
    std::string prefix;
    if (length < 0xFF) {
        appendLittleEndian(prefix, length, 1);
    } else if (length < 0xFFFE) {
        prefix += '\xFF';
        appendLittleEndian(prefix, length, 2);
    } else if (length <= kMaxLength) {
        prefix += "\xFF\xFF\xFF";
        appendLittleEndian(prefix, length, 4);
    } else {
        throw ProfileError("A text of " + std::to_string(length) +
                           " characters is longer than a profile file can hold (4294967295)");
    }
    return prefix;
}

namespace {

// The 2-byte form of a text that holds characters beyond the code page: 0xFF, 0xFFFE, the
// length in UTF-16 code units, then the units (little-endian).
std::string encodeWide(std::string_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const cp1252::Character c = cp1252::characterAt(text, pos);
        if (c.codePoint >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c.codePoint - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c.codePoint);
        }
        pos += c.length;
    }
    std::string bytes = "\xFF\xFE\xFF" + encodeLengthPrefix(units.size());
    bytes.reserve(bytes.size() + 2 * units.size());
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace

std::string encodeProfile(const SiteProfile& profile)
{
    std::size_t total = 0;
    for (const ProfileField& field : profileFields) {
        const std::string& text = field.of(profile);
        if (text.size() > kMaxLength)
            throw ProfileError(std::string(field.name) + " holds " + std::to_string(text.size()) +
                               " characters, more than a profile file can hold (4294967295)");
        total += 7 + text.size();
    }
    std::string bytes;
    bytes.reserve(total);
    for (const ProfileField& field : profileFields) {
        const std::string& text = field.of(profile);
        // A text within the code page keeps the 8-bit form, byte for byte as before.
        if (cp1252::holdsCharactersBeyond(text)) {
            bytes += encodeWide(text);
        } else {
            bytes += encodeLengthPrefix(text.size());
            bytes += text;
        }
    }
    return bytes;
}

void decodeProfile(SiteProfile& profile, std::string_view bytes)
{
    MemorySource source(bytes);
    decodeFrom(profile, source);
}

void loadProfile(SiteProfile& profile, const std::filesystem::path& path)
{
    // Only a regular file is read: opening a pipe waits for a writer, and a pipe or a device
    // may never end. It is checked before opening, and again on what was opened (without
    // waiting, O_NONBLOCK) in case the name was replaced in between.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        failOpen(path, errno);
    if (!S_ISREG(info.st_mode))
        failNotAFile(path, info.st_mode);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        failOpen(path, errno);
    if (::fstat(fd.get(), &info) != 0)
        failOpen(path, errno);
    if (!S_ISREG(info.st_mode))
        failNotAFile(path, info.st_mode);
    FileSource source(fd.get(), path, static_cast<std::uint64_t>(info.st_size));
    decodeFrom(profile, source);
}

void saveProfile(const SiteProfile& profile, const std::filesystem::path& path)
{
    std::string bytes;
    try {
        bytes = encodeProfile(profile);
    } catch (const ProfileError& error) {
        throw ProfileError("Cannot save " + path.string() + ": " + error.what());
    }
    // Only a regular file (or a new name) takes a profile: opening a pipe to write waits for a
    // reader, for good, and a device would swallow the texts. A folder is refused as before.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw ProfileNotAFile(
            "Cannot save " + path.string() + ": " +
            (S_ISDIR(info.st_mode)
                 ? describe(EISDIR)
                 : "it is not a regular file (a pipe or a device), so a profile cannot be saved there"));
    // The user's earlier file survives anything short of a complete, flushed new one.
    ReplacementFile file(path, ReplacementFile::Durability::Synced);
    file.write(bytes);
    if (const int error = file.commit())
        failFile("save", path, error);
}

} // namespace velmora
