#pragma once

#include "model/SiteProfile.h"
#include "model/TextFields.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// Profile files: the 44 texts of a SiteProfile as length-prefixed strings back to
// back, no header. Saving and loading run through the one table profileFields.
namespace velmora {

// A profile file that could not be read or written. what() is the description shown to the
// user: the past-end message below, or "Cannot open|read|save FILE: <platform description>".
class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be opened for loading ("Cannot open FILE: ..."); nothing was read.
class ProfileOpenError : public ProfileError {
public:
    using ProfileError::ProfileError;
};

// A name that exists but is no regular file (a pipe, a device, a folder): refused before it is
// opened, by a load and by a save.
class ProfileNotAFile : public ProfileOpenError {
public:
    using ProfileOpenError::ProfileOpenError;
};

// The archive's past-end description, with "an unnamed file" in place of its %1.
inline constexpr std::string_view kProfilePastEndMessage =
    "An attempt was made to access an unnamed file past its end.";

// One text of a profile file: a field of the record's one table of texts.
using ProfileField = TextField;

// The 44 texts in file order.
extern const std::array<ProfileField, 44> profileFields;

// Writes the record's 44 texts to `path`. A text that holds characters beyond the code page (as
// references, model/Cp1252.h) is written in the 2-byte form loadProfile reads, every other text
// in the 8-bit form. An existing regular file is replaced only once all 44 strings are written
// and flushed to a temporary file beside it (same folder), by renaming that file over it; on
// any failure the old file is untouched and the temporary file removed.
// A symbolic link is followed (its target is replaced, the link kept). An existing name that is
// not a regular file (a pipe, a device, a folder) is refused before it is opened
// (ProfileNotAFile), so a save never waits for a reader.
// Throws ProfileError "Cannot save FILE: <platform description>".
void saveProfile(const SiteProfile& profile, const std::filesystem::path& path);

// Reads 44 texts from the regular file `path` into the record, storing each the moment it is
// read; a pipe, a device or a folder is refused before it is opened (ProfileNotAFile, or
// "Is a directory"), so a load never waits for a writer; nothing but
// the 44 texts changes. Bytes after the 44th string are ignored. A string in the 0xFFFE form
// (UTF-16LE) is converted to a record text: a character the code page cannot hold becomes its
// reference ("&#1055;"), a surrogate pair one reference of its code point, a lone surrogate
// '?'; in that form's second prefix 0xFFFE is an ordinary 16-bit length. A stated length
// longer than what is left of the file is the past-end error before anything is allocated for
// it. Throws ProfileError:
// "Cannot open FILE: ..." (nothing changed), "Cannot read FILE: ..." or the past-end message;
// after those two the strings read in full are in the record and the field being read, like
// every later one, keeps its earlier value.
void loadProfile(SiteProfile& profile, const std::filesystem::path& path);

// The bytes saveProfile writes. Throws ProfileError for a text longer than 0xFFFFFFFF bytes,
// which the format cannot state.
std::string encodeProfile(const SiteProfile& profile);

// Reads 44 strings from `bytes` into the record exactly as loadProfile reads a file (same
// errors, same partial result).
void decodeProfile(SiteProfile& profile, std::string_view bytes);

// The length prefix of a string of `length` characters: 1, 3 or 7 bytes.
std::string encodeLengthPrefix(std::uint64_t length);

} // namespace velmora
