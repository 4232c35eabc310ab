// The session settings' connect-to table and the check of its entries.

#include "net/NetSettings.h"

#include "base/CharClass.h"
#include "net/HostPort.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace velmora::net {
namespace {

// Splits at ':' outside brackets.
std::vector<std::string_view> splitHostPorts(std::string_view entry)
{
    // Brackets only toggle a flag. "[::1]:80:host:8080" gives "[::1]", "80", "host" and "8080",
    // and an empty entry gives one empty part.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    bool inBrackets = false;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '[')
            inBrackets = true;
        else if (entry[i] == ']')
            inBrackets = false;
        else if (entry[i] == ':' && !inBrackets) {
            parts.push_back(entry.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(entry.substr(start));
    return parts;
}

} // namespace

bool isValidConnectTo(std::string_view entry)
{
    const auto parts = splitHostPorts(entry);
    // Both ports must parse, and each host part may be empty or a valid host.
    if (parts.size() != 4 || !parsePort(parts[1]) || !parsePort(parts[3]))
        return false;
    return (parts[0].empty() || isHostName(parts[0])) && (parts[2].empty() || isHostName(parts[2]));
}

bool isRedirected(const Settings& settings, std::string_view host, int port)
{
    return std::any_of(settings.connectTo().begin(), settings.connectTo().end(), [&](const std::string& entry) {
        const auto parts = splitHostPorts(entry);
        // The host is compared exactly as written, brackets included. The port is compared as text
        // with std::to_string, so it matches only an entry written without leading zeros.
        return parts.size() == 4 && (parts[0].empty() || parts[0] == host) && parts[1] == std::to_string(port);
    });
}

std::pair<std::string, int> connectAddress(const Settings& settings, std::string_view host, int port)
{
    const auto sameHost = [](std::string_view a, std::string_view b) {
        // Only letters are lowered, so setting the 0x20 bit changes nothing else.
        const auto lower = [](char c) { return chars::isLetter(c) ? static_cast<char>(c | 0x20) : c; };
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
    };
    const auto bare = [](std::string_view name) {
        // Removes the brackets from a bracketed host, for comparing and for the result.
        return name.size() > 2 && name.front() == '[' ? name.substr(1, name.size() - 2) : name;
    };
    for (const std::string& entry : settings.connectTo()) {
        const auto parts = splitHostPorts(entry);
        if (parts.size() != 4 || parts[1] != std::to_string(port) ||
            !(parts[0].empty() || sameHost(bare(parts[0]), bare(host))))
            continue;
        int to = port;
        // addConnectTo accepted only entries whose ports parse, so `to` takes the new port. For
        // the entry "example.org:443:[::1]:8443" and host "EXAMPLE.org" on port 443, the result is
        // {"::1", 8443}.
        std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(), to);
        return {std::string(parts[2].empty() ? bare(host) : bare(parts[2])), to};
    }
    return {std::string(bare(host)), port};
}

void Settings::addConnectTo(const std::string& entry)
{
    if (!isValidConnectTo(entry))
        throw std::invalid_argument("\"" + entry + "\" is not of the form HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT");
    connectTo_.push_back(entry);
}

} // namespace velmora::net
