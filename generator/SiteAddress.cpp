/*
 * Turns a typed site address into an absolute root address and builds page addresses under it.
 * siteRoot trims blanks, picks the scheme, splits off host, port and path, lower-cases and checks
 * the host, drops any query, fragment or trailing file name, and percent-encodes the folder. It
 * then collapses repeated slashes so the root ends in "/". pageAddress appends an encoded file
 * name to such a root. A rejected address comes back as an empty address with a sentence for the
 * user.
 */
#include "generator/SiteAddress.h"

#include "base/CharClass.h"
#include "model/Cp1252.h"

#include <algorithm>

namespace velmora {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == (chars::isLetter(b) ? static_cast<char>(b | 0x20) : b);
           });
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A host name of at least two labels, the last one starting with a letter (so no bare IPv4
// address), each 1 to 63 letters, digits and '-' not at either end.
bool isSiteHost(std::string_view host)
{
    // Empty names and names longer than 253 characters are refused before any label is looked at.
    if (host.empty() || host.size() > 253)
        return false;
    std::size_t labels = 0;
    std::string_view last;
    while (true) {
        // Walks the name one label at a time: "a..b" or "a." yields an empty label and is refused,
        // which is why siteRoot drops a trailing dot first.
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), chars::isHostLabelChar))
            return false;
        ++labels;
        last = label;
        if (dot == std::string_view::npos)
            break;
        host.remove_prefix(dot + 1);
    }
    return labels >= 2 && chars::isLetter(last.front());
}

// Characters a path carries as they are; every other byte of its UTF-8 is percent-encoded.
bool isPathChar(char c)
{
    return chars::isLetterOrDigit(c) || std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos;
}

std::string encodePath(std::string_view recordText)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // The record text is converted to UTF-8 first, and every byte outside the path set becomes %XX
    // in upper-case hex: a space becomes "%20".
    for (const char c : cp1252::toUtf8(recordText)) {
        if (isPathChar(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace

SiteRoot siteRoot(std::string_view siteUrl)
{
    std::string_view text = trimmed(siteUrl);
    if (text.empty())
        return {{}, "no site address was typed"};
    std::string scheme = "https://";
    if (startsWithNoCase(text, "http://")) {
        scheme = "http://";
        text.remove_prefix(7);
    } else if (startsWithNoCase(text, "https://")) {
        text.remove_prefix(8);
    }
    const std::size_t slash = text.find('/');
    std::string_view hostAndPort = text.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : text.substr(slash);

    std::string_view port;
    if (const std::size_t colon = hostAndPort.find(':'); colon != std::string_view::npos) {
        port = hostAndPort.substr(colon + 1);
        hostAndPort = hostAndPort.substr(0, colon);
        // The port needs one to five digits with a value from 1 to 65535; five digits always fit
        // in an int before the 65535 test.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), chars::isDigit) ||
            std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535)
            return {{}, "the site address \"" + std::string(siteUrl) + "\" has a port that is not a number"};
    }
    std::string host(hostAndPort);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](char c) { return chars::isLetter(c) ? static_cast<char>(c | 0x20) : c; });
    // A fully qualified "acme.com." loses its final dot so it passes the label check.
    if (host.ends_with('.'))
        host.pop_back();
    if (host.empty() || host == "www")
        return {{},
                "the site address is only \"" + std::string(siteUrl) +
                    "\": type the whole address, such as "
                    "www.yourshop.com"};
    if (!isSiteHost(host))
        return {{},
                "the site address \"" + std::string(siteUrl) +
                    "\" is not a web address such as www.yourshop.com (letters, digits, '-' and dots)"};

    // A query or fragment is no part of the site's folder.
    path = path.substr(0, path.find_first_of("?#"));
    // The last part names a file when it has a dot ("/shop/index.html"): the folder is above it.
    if (const std::size_t last = path.rfind('/'); last != std::string_view::npos) {
        // "/shop/index.html" keeps "/shop/"; "/shop" has no dot, so it stays and gets its slash
        // below.
        if (path.substr(last + 1).find('.') != std::string_view::npos)
            path = path.substr(0, last + 1);
    }
    // Encoding runs before the slash collapse; '/' is a path character, so "//shop//" survives
    // encoding and then becomes "/shop/".
    std::string folder = encodePath(path);
    // Repeated slashes are one.
    for (std::size_t at; (at = folder.find("//")) != std::string::npos;)
        folder.erase(at, 1);
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    std::string address = scheme + host;
    if (!port.empty())
        address += ":" + std::string(port);
    return {address + folder, {}};
}

std::string pageAddress(std::string_view root, std::string_view file)
{
    if (file == "index.html")
        return std::string(root);
    // File names are encoded like the folder, so "my page.html" becomes "my%20page.html".
    return std::string(root) + encodePath(file);
}

} // namespace velmora
