#pragma once

#include "generator/ProductPicture.h"

#include <filesystem>
#include <string_view>

namespace velmora {

// The record in the output folder of which source picture its sized copy was made from. A
// dot file: the upload sends only the site's own files, and PREVIEW shows index.html.
inline constexpr std::string_view kPictureRecord = ".velmora-picture";

// The sized product picture for `source` in `folder`: the copy an earlier CREATE made there when
// the source is still the same file with the same size and times and the copy is still the file
// that CREATE wrote; otherwise a new copy, sized as sizeProductPicture does, and remembered. A
// record that is missing, unreadable or not understood only means the picture is sized again.
PictureResult keptOrSizedPicture(const std::filesystem::path& source, const std::filesystem::path& folder);

} // namespace velmora
