/*
 * Builds one site in the output folder. It first clears temporaries left by an interrupted run and
 * copies the chosen set's navigation pictures straight to their final names. It then fills seven
 * page writers with either the phone-ready pages or the classic ones, and only after all are
 * written commits each writer, gathering every failure into a CreateReport. Search files come
 * last, and only when asked for.
 */
#include "generator/CreateSite.h"

#include "base/AtomicReplace.h"
#include "generator/PhoneSite.h"
#include "generator/SearchFiles.h"

#include <cstring>
#include <memory>
#include <span>

namespace velmora {
namespace {

// One file to copy: its name in the picture folder and the name it gets in the output folder,
// which differ for sets B and C.
struct PictureCopy {
    const char* source;
    const char* destination;
};

// The navigation pictures of each set, in copy order, with the names the pages use for them.
const PictureCopy kSetA[] = {
    {"order.gif", "order.gif"},
    {"company.gif", "company.gif"},
    {"faq.gif", "faq.gif"},
    {"features.gif", "features.gif"},
    {"home.gif", "home.gif"},
    {"ordernow.gif", "ordernow.gif"},
    {"testimonials.gif", "testimonials.gif"},
};
const PictureCopy kSetB[] = {
    {"faq2.gif", "faq.gif"},
    {"home2.gif", "home.gif"},
    {"features2.gif", "features.gif"},
    {"about2.gif", "about.gif"},
    {"ordernow2.gif", "ordernow.gif"},
    {"order2.gif", "order.gif"},
    {"testimonials2.gif", "testimonials.gif"},
};
const PictureCopy kSetC[] = {
    {"faq3.gif", "faq.gif"},
    {"home3.gif", "home.gif"},
    {"features3.gif", "features.gif"},
    {"about3.gif", "about.gif"},
    {"order3.gif", "order.gif"},
    {"ordernow3.gif", "ordernow.gif"},
    {"testimonials3.gif", "testimonials.gif"},
};
// A template of set B or C names its About button "about.gif"; when set A's pictures are
// copied for it (buttons A), its About picture goes under that name too.
const PictureCopy kSetAAboutForTemplate = {"company.gif", "about.gif"};

// An unknown set letter gives an empty span, so no navigation picture is copied.
std::span<const PictureCopy> picturesOf(char set)
{
    switch (set) {
    case 'A':
        return kSetA;
    case 'B':
        return kSetB;
    case 'C':
        return kSetC;
    default:
        return {};
    }
}

// Copies a picture over an older copy, which stays whole when the copy fails; a failure is
// noted and the run goes on.
void copyPicture(const std::filesystem::path& from, const std::filesystem::path& to, std::vector<FileFailure>& failures)
{
    // A nonzero result is an error number that strerror turns into text; the failure names the
    // destination, the file the site lacks.
    if (const int error = copyFileReplacing(from, to))
        failures.push_back({to, "could not copy " + from.string() + ": " + std::strerror(error)});
}

} // namespace

std::vector<std::string> CreateReport::problemLines() const
{
    std::vector<std::string> lines;
    for (const FileFailure& failure : failures)
        lines.push_back(failure.file.string() + ": " + failure.reason);
    // The lookup warning goes after all file failures; searchNote never becomes a problem line.
    if (!lookupWarning.empty())
        lines.push_back(lookupWarning);
    return lines;
}

CreateReport CreateSite(const SiteProfile& profile, const std::string& secureHost, const SiteFolders& folders,
                        PageStyle& pageStyle)
{
    CreateReport report;
    // What a CREATE that was killed half-way left behind.
    removeLeftoverTemporaries(folders.outputFolder);

    const char set = imageSet(profile.buttonSet);
    if (folders.copyPictures) {
        for (const PictureCopy& copy : picturesOf(set))
            copyPicture(folders.pictureFolder / copy.source, folders.outputFolder / copy.destination, report.failures);
        const char templateLetter = profile.buttonSet.templateChoice;
        // Set A's list has no about.gif, which a B or C template's pages name, so company.gif is
        // copied a second time under that name: set A with template 'C' makes eight copies.
        if (set == 'A' && (templateLetter == 'B' || templateLetter == 'C'))
            copyPicture(folders.pictureFolder / kSetAAboutForTemplate.source,
                        folders.outputFolder / kSetAAboutForTemplate.destination, report.failures);
    }

    std::vector<std::unique_ptr<PageWriter>> pages;
    for (const char* name : OutputDir::kPageFiles)
        pages.push_back(std::make_unique<PageWriter>(folders.outputFolder / name));
    // These names rely on OutputDir::kPageFiles holding at least seven names in this order; pages
    // itself stays whole so writePhoneSite gets every writer.
    PageWriter& index = *pages[0];
    PageWriter& testimonials = *pages[1];
    PageWriter& freq = *pages[2];
    PageWriter& features = *pages[3];
    PageWriter& about = *pages[4];
    PageWriter& order = *pages[5];
    PageWriter& salesSlip = *pages[6];

    const std::string stem = siteStem(profile.siteUrl);
    // Resolved before the context is built, since every page reads its colours through
    // context.style.
    resolvePageStyle(pageStyle, profile);

    const PageContext context{profile, pageStyle, set, secureHost, stem};
    std::vector<FileFailure> pictureFailures;
    if (profile.modernPages) {
        const bool picture = folders.copyPictures && !profile.picturePath.empty();
        writePhoneSite(pages, context,
                       {folders.outputFolder, picture ? folders.productPictureBase / profile.picturePath : "",
                        folders.searchFiles},
                       pictureFailures);
    } else {
        writeHomePage(index, context);
        // Copied as mainpic, the name the home page's image tag uses.
        if (folders.copyPictures && !profile.picturePath.empty())
            copyPicture(folders.productPictureBase / profile.picturePath, folders.outputFolder / "mainpic",
                        pictureFailures);
        writeTestimonialsPage(testimonials, context);
        writeFaqPage(freq, context);
        writeFeaturesPage(features, context);
        writeAboutPage(about, context);
        // Only hosting customers get a sales slip; the salesSlip writer is still committed with
        // the others below.
        if (profile.hostingCustomer)
            writeSalesSlip(salesSlip, secureHost, stem);
        writeOrderPage(order, context);
    }

    // Each complete page replaces its old file before the caller tells the user the outcome.
    for (const auto& page : pages) {
        page->commit();
        if (page->failed())
            report.failures.push_back({page->path(), "could not write the page: " + page->error()});
    }
    // The report lists navigation picture failures first, then pages, then these product picture
    // ones, then search files.
    report.failures.insert(report.failures.end(), pictureFailures.begin(), pictureFailures.end());
    if (folders.searchFiles) {
        // Runs only after every page is committed, stamped with the current time.
        SearchFilesResult search = writeSearchFiles(folders.outputFolder, profile, std::chrono::system_clock::now());
        report.failures.insert(report.failures.end(), search.failures.begin(), search.failures.end());
        report.searchNote = std::move(search.note);
    }
    return report;
}

} // namespace velmora
