#pragma once

// The one percent-encoder of the network layer: FTP paths in URLs and form bodies use it, each
// with its own set of bytes that stay as they are.

#include <string>
#include <string_view>

namespace velmora::net {

// How a space is written: as "%20", or as '+' (a form body's way).
enum class SpaceAs { Percent, Plus };

// Each byte for which `plain` is true stays as it is; a space becomes '+' when `space` says
// so; every other byte becomes '%' and two upper-case hexadecimal digits.
std::string percentEncode(std::string_view text, bool (*plain)(char), SpaceAs space = SpaceAs::Percent);

} // namespace velmora::net
