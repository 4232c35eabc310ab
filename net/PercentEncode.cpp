/*
 * Percent-encodes text byte by byte, keeping the bytes the caller's predicate accepts and writing
 * spaces as '+' when asked.
 */
#include "net/PercentEncode.h"

namespace velmora::net {

std::string percentEncode(std::string_view text, bool (*plain)(char), SpaceAs space)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so bytes above 127 give hex indexes 8 to 15 instead of negative ones.
        const auto byte = static_cast<unsigned char>(c);
        // Tested before `plain`, so a form body's space becomes '+' even when `plain` accepts it.
        if (c == ' ' && space == SpaceAs::Plus) {
            encoded += '+';
        } else if (plain(c)) {
            encoded += c;
        } else {
            encoded += '%';
            // For example, byte 233 gives hex[14] then hex[9], that is "%E9".
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace velmora::net
