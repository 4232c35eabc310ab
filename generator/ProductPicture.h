#pragma once

#include <filesystem>
#include <string>

namespace velmora {

// The product picture of the phone-ready pages: a copy scaled down with libvips to at most
// twice the size the page shows it at, in the picture's own format where browsers show that
// format (else PNG or JPEG), turned upright as the camera's orientation tag says, proportions
// kept, without the camera's metadata (which can hold where the photo was taken).
struct SizedPicture {
    std::string fileName; // "mainpic.jpg", "mainpic.png", ... in the output folder
    int width = 0;        // the shown size in CSS pixels, for the img tag's width and height
    int height = 0;
};

struct PictureResult {
    SizedPicture picture;       // valid when problem is empty
    std::filesystem::path file; // the file a problem concerns: the picture, or its copy
    std::string problem;        // why there is no copy, in words for the user
    bool ok() const { return problem.empty(); }
};

// The largest side the pages show the picture at, in CSS pixels.
inline constexpr int kPictureShownSide = 240;
// The quality of a JPEG or WebP copy (libvips' Q, 1-100).
inline constexpr int kPictureQuality = 82;

// Reads `source` and writes the scaled copy into `folder`, replacing an older one only when the
// new one is complete.
PictureResult sizeProductPicture(const std::filesystem::path& source, const std::filesystem::path& folder);

// The file name and size the copy of a picture of `width` x `height` pixels in the format of
// `loader` (a libvips loader name such as "jpegload") is given; exposed for the tests.
SizedPicture plannedPicture(const std::string& loader, bool hasAlpha, int fileWidth, int fileHeight);

} // namespace velmora
