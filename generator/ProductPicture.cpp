#include "generator/ProductPicture.h"

#include "base/AtomicReplace.h"

#include <vips/vips.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>

namespace velmora {
namespace {

struct OutputFormat {
    std::string_view loaderPrefix; // the libvips loaders of the format
    const char* extension;
};

// Formats every browser shows keep their format; others become PNG (with transparency) or JPEG.
constexpr OutputFormat kOwnFormats[] = {
    {"jpegload", ".jpg"},
    {"pngload", ".png"},
    {"webpload", ".webp"},
    {"gifload", ".gif"},
};

// libvips, loaded the first time a picture is sized. Its library and the hundred it needs take
// longer to load than the rest of the headless command's start, which most runs (a classic
// site, an upload, a printed state) would pay for nothing if the program were linked to it.
struct Vips {
    int (*init)(const char*);
    void (*cacheSetMax)(int);
    const char* (*errorBuffer)();
    void (*errorClear)();
    const char* (*findLoad)(const char*);
    int (*getString)(const VipsImage*, const char*, const char**);
    int (*thumbnail)(const char*, VipsImage**, int, ...);
    gboolean (*hasAlpha)(VipsImage*);
    int (*width)(const VipsImage*);
    int (*height)(const VipsImage*);
    int (*writeToBuffer)(VipsImage*, const char*, void**, size_t*, ...);
    void (*unref)(gpointer);
    void (*free)(gpointer);
};

// libvips ready for use, or nothing with `why` saying what is missing.
const Vips* loadVips(std::string& why)
{
    static Vips vips{};
    static std::string problem;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libvips.so.42", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            problem = "libvips is not installed (Debian package libvips42): " + std::string(dlerror());
            return;
        }
        bool complete = true;
        const auto symbol = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
        symbol(vips.init, "vips_init");
        symbol(vips.cacheSetMax, "vips_cache_set_max");
        symbol(vips.errorBuffer, "vips_error_buffer");
        symbol(vips.errorClear, "vips_error_clear");
        symbol(vips.findLoad, "vips_foreign_find_load");
        symbol(vips.getString, "vips_image_get_string");
        symbol(vips.thumbnail, "vips_thumbnail");
        symbol(vips.hasAlpha, "vips_image_hasalpha");
        symbol(vips.width, "vips_image_get_width");
        symbol(vips.height, "vips_image_get_height");
        symbol(vips.writeToBuffer, "vips_image_write_to_buffer");
        symbol(vips.unref, "g_object_unref");
        symbol(vips.free, "g_free");
        if (!complete) {
            problem = "the installed libvips lacks a function this program uses";
            return;
        }
        if (vips.init("velmora")) {
            problem = "libvips did not start: " + std::string(vips.errorBuffer());
            return;
        }
        // No cache of opened files: a picture replaced under the same name must be read again.
        vips.cacheSetMax(0);
    });
    why = problem;
    return problem.empty() ? &vips : nullptr;
}

std::string vipsProblem(const Vips& vips)
{
    std::string message = vips.errorBuffer();
    vips.errorClear();
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    const std::size_t lastLine = message.rfind('\n');
    return lastLine == std::string::npos ? message : message.substr(lastLine + 1);
}

} // namespace

SizedPicture plannedPicture(const std::string& loader, bool hasAlpha, int fileWidth, int fileHeight)
{
    SizedPicture planned;
    const char* extension = hasAlpha ? ".png" : ".jpg";
    for (const OutputFormat& format : kOwnFormats) {
        if (loader.starts_with(format.loaderPrefix))
            extension = format.extension;
    }
    planned.fileName = std::string("mainpic") + extension;
    // Shown at most kPictureShownSide on its longer side, and at most 2/3 of the file's size, so
    // a phone's denser screen still has pixels enough for it.
    const double scale = std::min(2.0 / 3.0, static_cast<double>(kPictureShownSide) /
                                                 static_cast<double>(std::max({fileWidth, fileHeight, 1})));
    planned.width = std::max(1, static_cast<int>(std::lround(fileWidth * scale)));
    planned.height = std::max(1, static_cast<int>(std::lround(fileHeight * scale)));
    return planned;
}

PictureResult sizeProductPicture(const std::filesystem::path& source, const std::filesystem::path& folder)
{
    PictureResult result;
    const auto failWith = [&](std::string why) {
        result.file = source;
        result.problem = std::move(why);
        return result;
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return failWith(error ? "the product picture cannot be read: " + error.message()
                              : "the product picture is not a file");
    std::string missing;
    const Vips* library = loadVips(missing);
    if (!library)
        return failWith("could not be sized for the page: " + missing);
    const Vips& vips = *library;
    const int box = 2 * kPictureShownSide;
    VipsImage* scaled = nullptr;
    // Shrink-on-load and the orientation tag are vips_thumbnail's own; it never enlarges here. It
    // finds the format itself, so the loaders are asked separately only to tell a file of no
    // picture format from a damaged picture.
    if (vips.thumbnail(source.c_str(), &scaled, box, "height", box, "size", VIPS_SIZE_DOWN, nullptr)) {
        const std::string why = vipsProblem(vips);
        if (!vips.findLoad(source.c_str())) {
            vips.errorClear();
            return failWith("the product picture is not in a picture format this program reads (such as JPEG, PNG, "
                            "GIF, WebP, TIFF or HEIF)");
        }
        return failWith("the product picture could not be read: " + why);
    }
    const std::unique_ptr<VipsImage, void (*)(gpointer)> image(scaled, vips.unref);
    // The loader's short name ("jpegload"), which names the format; without it the copy is a
    // PNG or a JPEG.
    const char* loader = nullptr;
    if (vips.getString(scaled, "vips-loader", &loader) || !loader) {
        vips.errorClear();
        loader = "";
    }
    result.picture = plannedPicture(loader, vips.hasAlpha(scaled), vips.width(scaled), vips.height(scaled));

    const std::string suffix = result.picture.fileName.substr(result.picture.fileName.find('.'));
    void* bytes = nullptr;
    std::size_t length = 0;
    int failed = 0;
    if (suffix == ".jpg" || suffix == ".webp")
        failed =
            vips.writeToBuffer(scaled, suffix.c_str(), &bytes, &length, "Q", kPictureQuality, "strip", TRUE, nullptr);
    else
        failed = vips.writeToBuffer(scaled, suffix.c_str(), &bytes, &length, "strip", TRUE, nullptr);
    if (failed)
        return failWith("the product picture could not be converted: " + vipsProblem(vips));
    const std::unique_ptr<void, void (*)(gpointer)> owned(bytes, vips.free);

    ReplacementFile file(folder / result.picture.fileName);
    file.write(std::string_view(static_cast<const char*>(bytes), length));
    if (const int writeError = file.commit()) {
        result.file = folder / result.picture.fileName;
        result.problem = std::string("could not write the sized product picture: ") + std::strerror(writeError);
        return result;
    }
    return result;
}

} // namespace velmora
