#pragma once

#include <string_view>

namespace velmora {

// The domain under which the partner web host runs its secure servers. It lies under a name
// reserved for examples, so no page can ever send a buyer's data to someone's real server. The
// name comes from publish/CMakeLists.txt, which hands it to the browser tests as well.
inline constexpr std::string_view secureDomain = VELMORA_SECURE_DOMAIN;

} // namespace velmora
