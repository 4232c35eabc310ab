#pragma once

#include "generator/OutputDir.h"
#include "generator/PageStyle.h"
#include "generator/Pages.h"
#include "model/SiteProfile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

struct FileFailure {
    std::filesystem::path file;
    std::string reason;

    friend bool operator==(const FileFailure&, const FileFailure&) = default;
};

// Where one CREATE reads and writes.
struct SiteFolders {
    std::filesystem::path outputFolder = OutputDir::standardFolder();
    std::filesystem::path pictureFolder = OutputDir::pictureFolder();
    // The folder a relative picturePath is read from (empty: the current directory). Only the
    // copy uses it; the record keeps the path as written.
    std::filesystem::path productPictureBase;
    // Off only to measure page writing alone: no navigation or product picture is copied.
    bool copyPictures = true;
    // With the phone-ready pages: sitemap.xml, robots.txt and the IndexNow key file too.
    bool searchFiles = false;
};

struct CreateReport {
    // Every file that could not be written, with the reason; empty when all went well. Such a
    // file keeps what it held before.
    std::vector<FileFailure> failures;
    // For a hosting customer whose secure server was not found: the sentence saying so, why,
    // and which server the order pages name. Empty otherwise. The generator asks no server:
    // whoever ran the lookup puts its warning here.
    std::string lookupWarning;
    // With searchFiles: how to give Google the sitemap, or why there is none (no problem line).
    std::string searchNote;

    bool ok() const { return failures.empty() && lookupWarning.empty(); }
    // One line per problem, as the wizard's warning box and the headless command show them.
    std::vector<std::string> problemLines() const;
};

// Writes the site of `profile` into folders.outputFolder (which must exist): the navigation
// pictures of the chosen set, the seven pages and the product picture. Every file is replaced
// only by a complete new one, so after a failure or an interruption each file of the folder
// is whole, old or new. It writes all it can and reports what it could not.
// `secureHost` is the partner's secure server that a hosting customer's pages address, as the
// secure-server lookup found it; other customers' pages do not use it. `pageStyle` carries the
// resolved look over from the previous run: one lives as long as the program.
CreateReport CreateSite(const SiteProfile& profile, const std::string& secureHost, const SiteFolders& folders,
                        PageStyle& pageStyle);

} // namespace velmora
