#include "publish/UploadTarget.h"

#include "base/CharClass.h"
#include "net/HostPort.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// One row of the table that parseUploadTarget searches to match a typed prefix and that schemeName
// searches to name an enum value.
struct SchemeName {
    std::string_view name;
    UploadScheme scheme;
};
// Each of the three UploadScheme values appears once, so schemeName finds a name for every one of
// them.
constexpr std::array<SchemeName, 3> schemeNames = {{
    {"ftp", UploadScheme::Ftp},
    {"ftps", UploadScheme::Ftps},
    {"sftp", UploadScheme::Sftp},
}};

// Only space and tab are trimmed; a line break at either end is not trimmed here.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Sizes are compared first, so std::equal never reads past b. Only ASCII A to Z are folded, so
// "SFTP" matches "sftp" while other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Why the server box's host will not do, in a sentence; empty when it will.
std::string hostRefusal(std::string_view host)
{
    // None maps to an empty string, which parseUploadTarget reads as acceptance; each other
    // problem gets its own sentence, quoting the host as typed where that helps.
    switch (net::checkHost(host)) {
    case net::HostProblem::None:
        return {};
    case net::HostProblem::Empty:
        return "The server address has no server name.";
    case net::HostProblem::TooLong:
        return "The server name is longer than a server name can be.";
    case net::HostProblem::BadCharacter:
        return "\"" + std::string(host) +
               "\" is not a server name: only letters, digits, \"-\", \".\" and \"_\" belong in one.";
    case net::HostProblem::BadIpv6:
        return "\"" + std::string(host) + "\" is not an IPv6 address.";
    }
    // Reached only if checkHost returns a value outside the listed enumerators.
    return {};
}

} // namespace

bool implicitTls(const UploadTarget& target)
{
    return target.scheme == UploadScheme::Ftps && target.port == kImplicitFtpsPort;
}

// Ftp and Ftps share 21.
int defaultPort(UploadScheme scheme) { return scheme == UploadScheme::Sftp ? 22 : 21; }

std::string_view schemeName(UploadScheme scheme)
{
    for (const SchemeName& known : schemeNames) {
        if (known.scheme == scheme)
            return known.name;
    }
    return {};
}

std::optional<UploadTarget> parseUploadTarget(std::string_view typed, std::string& why)
{
    // Lets each check below store its reason and return in one statement.
    const auto refuse = [&why](std::string reason) -> std::optional<UploadTarget> {
        why = std::move(reason);
        return std::nullopt;
    };
    while (!typed.empty() && isBlank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && isBlank(typed.back()))
        typed.remove_suffix(1);
    if (typed.empty())
        return refuse("The server address is empty.");
    if (std::any_of(typed.begin(), typed.end(), chars::isControl))
        return refuse("The server address holds a control character (such as a line break).");

    UploadTarget target;
    std::string_view rest = typed;
    if (const auto separator = rest.find("://"); separator != std::string_view::npos) {
        const std::string_view scheme = rest.substr(0, separator);
        const auto known = std::find_if(schemeNames.begin(), schemeNames.end(),
                                        [&](const SchemeName& name) { return equalsIgnoringCase(name.name, scheme); });
        if (known == schemeNames.end())
            return refuse("The server address begins with \"" + std::string(scheme) +
                          "://\": type sftp://, ftps:// or ftp:// before the server's name, or the name alone.");
        target.scheme = known->scheme;
        rest.remove_prefix(separator + 3);
    }
    // Set once the scheme is known and before any port is read, so a typed port overrides it and a
    // bare host gets 21 from the Ftp default.
    target.port = defaultPort(target.scheme);
    // Only one "/" is dropped: "host//" keeps "host/", which the path check refuses.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    // Checked on the whole remainder before splitting, so an "@" in the host or in the port is
    // refused here.
    if (rest.find('@') != std::string_view::npos)
        return refuse("The server address holds an \"@\": type the user name in its own box.");
    if (rest.find_first_of("/?#") != std::string_view::npos)
        return refuse("The server address holds a path: type the folder as the Destination Directory.");

    std::string_view host = rest;
    std::string_view port;
    bool hasPort = false;
    // The host keeps its brackets: "[::1]:2121" gives host "[::1]" and port "2121", and "[::1]"
    // alone keeps the default port.
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return refuse("The server address has a \"[\" without its \"]\".");
        host = rest.substr(0, close + 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return refuse("The server address has something other than \":port\" after \"]\".");
            // "[::1]:" yields an empty port with hasPort set, which is left to parsePort to judge.
            port = after.substr(1);
            hasPort = true;
        }
    } else {
        const auto colon = rest.find(':');
        if (colon != std::string_view::npos) {
            // A second colon means an unbracketed IPv6 address or a doubled port; both are refused
            // with the bracket hint.
            if (rest.find(':', colon + 1) != std::string_view::npos)
                return refuse("An IPv6 address goes in brackets, such as [2001:db8::1] or [2001:db8::1]:2121.");
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
            hasPort = true;
        }
    }
    // The host is checked before the port, so text with both wrong reports the host.
    if (std::string failure = hostRefusal(host); !failure.empty())
        return refuse(std::move(failure));
    if (hasPort) {
        const std::optional<int> number = net::parsePort(port);
        if (!number)
            return refuse("\"" + std::string(port) + "\" is not a port: a number from 1 to 65535 follows the \":\".");
        target.port = *number;
    }
    // Copied because host views the caller's text, which may not outlive the result.
    target.host = std::string(host);
    return target;
}

} // namespace velmora
