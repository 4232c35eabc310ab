#include "publish/Probe.h"

#include "base/AtomicReplace.h"
#include "base/CharClass.h"
#include "net/HttpConnection.h"
#include "publish/SecureDomain.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace velmora {
namespace {

constexpr const char* kWorkingFile = "test.txt";

// Partners' notes were written for a reader that takes lines as a C runtime does into fixed
// buffers: the marker line into one of 150 bytes, the two lines after it into ones of 50, and
// the name from 13 characters ("     https://") further on. These sizes keep which pages count
// as naming a server, and where its name is read from, as they always were.
constexpr std::size_t kMarkerLineChars = 149;
constexpr std::size_t kSkippedLineChars = 49;
constexpr std::size_t kNameOffset = 13;

// Lines as such a reader reads them: at most `maxChars` characters, the LF included when it
// fits; a longer line comes in several pieces, and an LF that did not fit makes a piece of its
// own.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<std::string_view> piece(std::size_t maxChars)
    {
        if (position_ >= text_.size())
            return std::nullopt;
        std::size_t n = 0;
        while (position_ + n < text_.size() && n < maxChars) {
            const char c = text_[position_ + n];
            ++n;
            if (c == '\n')
                break;
        }
        const std::string_view result = text_.substr(position_, n);
        position_ += n;
        return result;
    }

    void skip(std::size_t count) { position_ += count; }

    // Characters up to and including the first '.', or nothing when the text ends first.
    std::string_view throughDot() const
    {
        if (position_ >= text_.size())
            return {};
        const std::size_t dot = text_.find('.', position_);
        if (dot == std::string_view::npos)
            return {};
        return text_.substr(position_, dot + 1 - position_);
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// The longest label a host name may hold.
constexpr std::size_t kMaxLabel = 63;

// Fetches the page into `reply`; a failure adds the error line instead and is returned as the
// reason nothing can be found.
std::string fetchInto(std::string& reply, const std::string& siteHost, const net::Settings& network)
{
    try {
        InternetLink link(network);
        link.OpenSession("HTTPGET");
        HttpConnection connection = link.ConnectHttp(siteHost);
        HttpRequest request = connection.OpenRequest("", "/faq.html");
        request.SendRequest();
        char buffer[4096];
        while (const std::size_t n = request.ReadReply(buffer, sizeof buffer))
            reply.append(buffer, n);
        request.CloseRequest();
        connection.CloseConnection();
        return {};
    } catch (const CInternetException& e) {
        reply += "Internet Error" + std::to_string(e.code()) + ".\n";
        if (network.cancel && network.cancel->load())
            return "the wait for " + siteHost + " was cancelled";
        std::string why = "the site " + siteHost + " could not be reached";
        if (!e.description().empty())
            why += " (" + e.description() + ")";
        return why;
    }
}

std::string unwritable(int error)
{
    return std::string("the working file ") + kWorkingFile + " could not be written (" + std::strerror(error) + ")";
}

} // namespace

std::string ProbeResult::warning() const
{
    if (found())
        return {};
    return "The secure server could not be found: " + problem + ". The order pages name " + secureHost +
           ", where orders cannot arrive.";
}

std::string toTextFile(std::string_view bytes)
{
    std::string stored;
    stored.reserve(bytes.size() + bytes.size() / 16);
    for (const char c : bytes) {
        if (c == '\n')
            stored += '\r';
        stored += c;
    }
    return stored;
}

NoteReading readSecureNote(std::string_view text)
{
    const std::string alone(secureDomain);
    LineReader reader(text);
    while (const auto line = reader.piece(kMarkerLineChars)) {
        std::string_view content = *line;
        if (!content.empty() && content.back() == '\n')
            content.remove_suffix(1);
        if (content != probeMarker)
            continue;
        reader.piece(kSkippedLineChars);
        reader.piece(kSkippedLineChars);
        reader.skip(kNameOffset);
        const std::string_view name = reader.throughDot();
        // Only one plain label of a host name reaches the pages' markup.
        const std::string_view label = name.substr(0, name.empty() ? 0 : name.size() - 1);
        if (label.empty() || label.size() > kMaxLabel ||
            !std::all_of(label.begin(), label.end(), chars::isHostLabelChar))
            return {NoteReading::Outcome::RefusedName, alone};
        return {NoteReading::Outcome::Found, std::string(name) + alone};
    }
    return {NoteReading::Outcome::NoNote, alone};
}

ProbeResult probe(const std::string& siteHost, const std::filesystem::path& workFolder, const net::Settings& network)
{
    ProbeResult result{std::string(secureDomain), {}};
    // The record replaces an older one only once it is whole.
    ReplacementFile record(workFolder / kWorkingFile);
    if (record.failed()) {
        result.problem = unwritable(record.error());
        return result;
    }
    std::string reply;
    const std::string failure = fetchInto(reply, siteHost, network);
    record.write(toTextFile(reply));
    if (const int error = record.commit()) {
        result.problem = unwritable(error);
        return result;
    }

    const NoteReading reading = readSecureNote(reply);
    result.secureHost = reading.secureHost;
    if (reading.outcome == NoteReading::Outcome::Found)
        return result; // a reply cut off after the note still names the server
    if (!failure.empty())
        result.problem = failure;
    else if (reading.outcome == NoteReading::Outcome::NoNote)
        result.problem = "the page " + siteHost + "/faq.html holds no note of the secure server";
    else
        result.problem = "the note on " + siteHost + "/faq.html names no usable server";
    return result;
}

} // namespace velmora
