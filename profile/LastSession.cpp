/*
 * Saves the wizard's session as a profile file while guarding the one already there. Identical
 * bytes are not rewritten. A session with no typed texts never replaces a file that holds some or
 * that cannot be decoded. Before saveProfile replaces an earlier file, that file is copied to the
 * same name with a .bak extension.
 */
#include "profile/LastSession.h"

#include "base/AtomicReplace.h"
#include "base/FileUtil.h"
#include "model/TextFields.h"
#include "profile/ProfileFile.h"

#include <system_error>

namespace velmora {

bool holdsTypedTexts(const SiteProfile& session)
{
    for (const TextField& field : textFields) {
        const std::string& text = field.of(session);
        // The address comparison picks out the siteUrl field, whose text counts only when it
        // differs from kStartingSiteUrl.
        if (!text.empty() && !(&text == &session.siteUrl && text == kStartingSiteUrl))
            return true;
    }
    return false;
}

void keepLastSession(const SiteProfile& session, const std::filesystem::path& file)
{
    const std::string bytes = encodeProfile(session);
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        const FileContent earlier = readWholeFile(file);
        // Unchanged bytes end the save here, leaving both the file and any backup untouched.
        if (earlier.ok() && earlier.bytes == bytes)
            return;
        if (!holdsTypedTexts(session)) {
            SiteProfile kept;
            try {
                decodeProfile(kept, earlier.bytes);
            } catch (const ProfileError&) {
                return; // not a profile we can read: leave it for the user
            }
            if (!earlier.ok() || holdsTypedTexts(kept))
                return;
        }
        if (earlier.ok()) {
            std::filesystem::path backup = file;
            backup.replace_extension(".bak");
            // A nonzero result is an error number. A failed backup stops the save, so the file is
            // never replaced without its copy.
            if (const int failed = copyFileReplacing(file, backup))
                throw ProfileError("Cannot save " + backup.string() + ": " + std::generic_category().message(failed));
        }
    }
    saveProfile(session, file);
}

} // namespace velmora
