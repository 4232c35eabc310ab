/*
 * Checks a server host and parses typed port text. A host in brackets must hold only hex digits,
 * ':' and '.'. Any other host must be non-empty, at most 253 characters, and made of name
 * characters.
 */
#include "net/HostPort.h"

#include "base/CharClass.h"

#include <algorithm>
#include <charconv>

namespace velmora::net {
namespace {

constexpr std::size_t kMaxHostName = 253;
// "[" and "]" around the longest IPv6 address, an IPv4 tail included.
constexpr std::size_t kMaxBracketedAddress = 2 + 45;

bool isNameChar(char c) { return chars::isLetterOrDigit(c) || c == '-' || c == '.' || c == '_'; }
bool isIpv6Char(char c) { return chars::isHexDigit(c) || c == ':' || c == '.'; }

} // namespace

HostProblem checkHost(std::string_view host)
{
    if (host.starts_with('[')) {
        // The size must be above 2, so "[]" fails. The length limit and ']' are checked before the
        // characters between the brackets.
        const bool address = host.size() > 2 && host.size() <= kMaxBracketedAddress && host.back() == ']' &&
                             std::all_of(host.begin() + 1, host.end() - 1, isIpv6Char);
        return address ? HostProblem::None : HostProblem::BadIpv6;
    }
    if (host.empty())
        return HostProblem::Empty;
    if (host.size() > kMaxHostName)
        return HostProblem::TooLong;
    return std::all_of(host.begin(), host.end(), isNameChar) ? HostProblem::None : HostProblem::BadCharacter;
}

std::optional<int> parsePort(std::string_view text)
{
    // Five digits at most keeps the value within int, so from_chars always succeeds. "080" gives
    // 80, while "65536" and "0" parse but fail isPort.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), chars::isDigit))
        return std::nullopt;
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    if (!isPort(port))
        return std::nullopt;
    return port;
}

} // namespace velmora::net
