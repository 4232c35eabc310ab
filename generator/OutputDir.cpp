/*
 * Finds the user's output folder and the installed picture folder, and makes folders, reporting
 * trouble as an errno value rather than by throwing.
 */
#include "generator/OutputDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace velmora::OutputDir {

int makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Success is judged by what exists afterwards, not by the error code, so a folder that was
    // already there counts as made.
    if (std::filesystem::is_directory(folder))
        return 0;
    return error ? error.value() : ENOTDIR;
}

std::filesystem::path standardFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : "/tmp";
    }
    return std::filesystem::path(home) / "VelmoraP";
}

std::filesystem::path pictureFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "share" / "velmora" / "images";
}

} // namespace velmora::OutputDir
