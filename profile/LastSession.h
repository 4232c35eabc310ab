#pragma once

#include "model/SiteProfile.h"

#include <filesystem>
#include <string_view>

// The session the wizard keeps when it ends: a profile file of the boxes' texts, guarded so
// that an ending can never wipe what an earlier one kept.
namespace velmora {

// The site address box's text when the wizard starts.
inline constexpr std::string_view kStartingSiteUrl = "www.";

// Whether the record holds anything typed: a text that is not empty, a site address other
// than the starting "www.".
bool holdsTypedTexts(const SiteProfile& session);

// Writes `session` to `file` as a profile. An earlier file with other bytes is first copied to
// the same name with ".bak" in place of its extension. A session that holds no typed texts
// never replaces a file that does (or one that cannot be read as a profile): then nothing is
// written. Throws ProfileError when the file cannot be written.
void keepLastSession(const SiteProfile& session, const std::filesystem::path& file);

} // namespace velmora
