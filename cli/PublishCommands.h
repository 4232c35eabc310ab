#pragma once

// velmora-build's publishing actions: the Upload button's and the promotion's runs, headless.

#include "publish/PromoteSite.h"
#include "publish/UploadSite.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace velmora {

struct UploadCommand {
    std::string server; // as typed on the command line (UTF-8)
    std::string user;
    std::string destination;
    bool hostingClient = false;
    std::optional<std::string> passwordFile; // --password-file
};

// The password for an upload: the first line of the password file (which must be a plain file
// that only its owner can read or write, mode 0600 or tighter), VELMORA_FTP_PASSWORD, or asked
// for without echo when standard input is a terminal. Nothing, with the reason in `why`, when
// none is there or the file will not do.
std::optional<std::string> uploadPassword(const UploadCommand& command, std::ostream& err, std::string& why);

// The Upload Gateway's texts from the command line's (UTF-8) ones; nothing, with the reason in
// `why`, when one holds a character the code page (Windows-1252) cannot hold, the server is not
// one the upload can go to, or a text holds a control character.
std::optional<UploadForm> makeUploadForm(const UploadCommand& command, const std::string& password, std::string& why);

// Sends the upload list from `folder` as the Upload button does, through a session with the
// `network` settings; one line per file, then the outcome. `trustedHostKey`: the fingerprint
// of an unknown SFTP host key to accept (empty: none, so an unknown key stops the upload).
// Returns 0 on "Upload Successful", 1 otherwise.
int runUpload(const UploadForm& form, const std::filesystem::path& folder, const net::Settings& network,
              std::ostream& out, std::ostream& err, const std::string& trustedHostKey = {});

// Reads a promotion form file: a JSON object with the optional keys formName, formEmail,
// formUrl, formTitle, formDescription, formKeyword1, formKeyword2 and formKeyword3, each a
// string. Throws std::invalid_argument with a one-line reason for anything else.
PromotionForm readPromotionForm(const std::filesystem::path& file);

// The site's search files for a promotion: the folder they are in, and whether IndexNow is asked.
struct PromoteSearch {
    std::filesystem::path folder;
    bool indexNow = false;
};

// One submission into result.html in `workFolder`, not opened, through sessions with the
// `network` settings; one line per target, then IndexNow's when asked and the Search Console
// line when the site folder has a sitemap. Returns 0 when the run went through the targets and
// at least one took the submission (or IndexNow took the pages); 1 when an internet failure
// ended it, result.html could not be written, IndexNow was asked and did not take the pages, or
// no target took it (each answered a failure, or was a stand-in that nothing redirects).
int runPromote(const PromotionForm& form, const std::filesystem::path& workFolder, const net::Settings& network,
               std::ostream& out, std::ostream& err, const PromoteSearch& site = {});

} // namespace velmora
