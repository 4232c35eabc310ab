#include "generator/KeptPicture.h"

#include "base/AtomicReplace.h"
#include "base/FileUtil.h"

#include <sys/stat.h>

#include <optional>
#include <sstream>
#include <string>

namespace velmora {
namespace {

// The record's first line. Raise its number whenever the copy is made differently, so that no
// copy of the old kind is kept.
std::string recordHeader()
{
    return "velmora sized picture 1: side " + std::to_string(2 * kPictureShownSide) + ", quality " +
           std::to_string(kPictureQuality);
}

// What tells one state of a file from another: which file (device, inode), its size, and when its
// content (mtime) and its inode (ctime, which no program can set back) last changed, to the
// nanosecond. A photo replaced under the same name, or edited in place with its old time put
// back, differs in one of them.
std::optional<std::string> stampOf(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::ostringstream stamp;
    stamp << status.st_dev << ' ' << status.st_ino << ' ' << status.st_size << ' ' << status.st_mtim.tv_sec << '.'
          << status.st_mtim.tv_nsec << ' ' << status.st_ctim.tv_sec << '.' << status.st_ctim.tv_nsec;
    return stamp.str();
}

std::string sourceLine(const std::string& stamp, const std::filesystem::path& source)
{
    return "source " + stamp + " " + source.string();
}

std::string copyLine(const SizedPicture& picture, const std::string& stamp)
{
    return "copy " + picture.fileName + " " + std::to_string(picture.width) + " " + std::to_string(picture.height) +
           " " + stamp;
}

// The copy the record in `folder` names, when the record's source line is `expectedSource` and
// the copy is still the file CREATE wrote.
std::optional<SizedPicture> recordedCopy(const std::filesystem::path& folder, const std::string& expectedSource)
{
    const FileContent record = readWholeFile(folder / kPictureRecord, 4096);
    if (!record.ok())
        return std::nullopt;
    std::istringstream lines(record.bytes);
    std::string header, source, copy;
    if (!std::getline(lines, header) || !std::getline(lines, source) || !std::getline(lines, copy) ||
        header != recordHeader() || source != expectedSource)
        return std::nullopt;
    std::istringstream fields(copy);
    std::string word;
    SizedPicture picture;
    if (!(fields >> word >> picture.fileName >> picture.width >> picture.height) ||
        !picture.fileName.starts_with("mainpic.") || picture.fileName.find('/') != std::string::npos ||
        picture.width < 1 || picture.height < 1 || picture.width > kPictureShownSide ||
        picture.height > kPictureShownSide)
        return std::nullopt;
    const std::optional<std::string> copyStamp = stampOf(folder / picture.fileName);
    if (!copyStamp || copy != copyLine(picture, *copyStamp))
        return std::nullopt;
    return picture;
}

} // namespace

PictureResult keptOrSizedPicture(const std::filesystem::path& source, const std::filesystem::path& folder)
{
    // Taken before the picture is read: a source changed while it is sized differs from it.
    const std::optional<std::string> before = stampOf(source);
    // A line break in the path would end the record's line early: such a picture is not kept.
    const bool keepable = before && source.string().find('\n') == std::string::npos;
    if (keepable) {
        if (std::optional<SizedPicture> kept = recordedCopy(folder, sourceLine(*before, source)))
            return {*kept, {}, {}};
    }
    PictureResult result = sizeProductPicture(source, folder);
    if (!result.ok() || !keepable || stampOf(source) != before)
        return result;
    const std::optional<std::string> copyStamp = stampOf(folder / result.picture.fileName);
    if (!copyStamp)
        return result;
    // Written after the copy is in place; until then an older record names a file that is no
    // longer as it recorded it, so it keeps nothing. Failing to write it costs the next CREATE
    // a sizing, nothing else.
    ReplacementFile record(folder / kPictureRecord);
    record.write(recordHeader() + "\n" + sourceLine(*before, source) + "\n" + copyLine(result.picture, *copyStamp) +
                 "\n");
    record.commit();
    return result;
}

} // namespace velmora
