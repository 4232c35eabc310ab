#include "publish/UploadSite.h"

#include "base/CharClass.h"
#include "base/FileUtil.h"
#include "model/Cp1252.h"
#include "model/SearchEngines.h"
#include "net/FtpConnection.h"
#include "net/SftpConnection.h"
#include "publish/UploadTarget.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace velmora {

std::string remoteName(std::string_view destinationDirectory, const UploadEntry& entry)
{
    std::string name(destinationDirectory);
    name += entry.remoteSuffix;
    return name;
}

bool UploadReport::successful() const
{
    return contacted && std::none_of(files.begin(), files.end(), [](const UploadedFile& file) {
               return file.status == UploadedFile::Status::Failed;
           });
}

Notice UploadReport::notice() const
{
    if (!refusal.empty())
        return {refusal, std::string(kUploadErrorCaption), NoticeIcon::None};
    if (!contacted && securityRefusal)
        return {whyNotContacted, std::string(kUploadErrorCaption), NoticeIcon::None};
    if (!contacted) {
        std::string text(kUploadNotContacted);
        if (!whyNotContacted.empty())
            text += "\r\n" + whyNotContacted;
        return {text, std::string(kUploadErrorCaption), NoticeIcon::None};
    }
    const std::string passiveNote = passive ? "\r\n" + std::string(kUploadWentPassive) : std::string();
    if (successful())
        return {std::string(kUploadSuccessful) + passiveNote, {}, NoticeIcon::Warning};
    std::string text(kUploadIncomplete);
    for (const UploadedFile& file : files) {
        if (file.status == UploadedFile::Status::Failed)
            text += "\r\n" + std::string(file.entry->local) + " (to " + file.remote + "): " + file.reason;
    }
    return {text + passiveNote, std::string(kUploadErrorCaption), NoticeIcon::None};
}

namespace {

// Larger than any page the generator writes; a bigger file is read only this far.
constexpr std::size_t kMaxPageBytes = std::size_t{4} * 1024 * 1024;

bool isNameChar(char c) { return chars::isLetterOrDigit(c) || c == '.' || c == '_' || c == '-'; }

// The texts of the site's pages in the folder, to tell which pictures the site uses.
std::vector<std::string> readPages(const std::filesystem::path& folder, bool hostingClient)
{
    std::vector<std::string> pages;
    for (const UploadEntry& entry : uploadList) {
        if (entry.kind == UploadEntry::Kind::Page && (!entry.hostingClientOnly || hostingClient))
            pages.push_back(readWholeFile(folder / entry.local, kMaxPageBytes).bytes);
    }
    return pages;
}

// Whether a page names the picture as a whole file name ("src=home.gif", "src=\"mainpic\"").
bool namedByAPage(const std::vector<std::string>& pages, std::string_view picture)
{
    for (const std::string& page : pages) {
        for (std::size_t at = page.find(picture); at != std::string::npos; at = page.find(picture, at + 1)) {
            const std::size_t end = at + picture.size();
            const bool startsName = at == 0 || !isNameChar(page[at - 1]);
            const bool endsName = end == page.size() || !isNameChar(page[end]);
            if (startsName && endsName)
                return true;
        }
    }
    return false;
}

// The connection for the target's scheme, logged in. User name, password and remote names go
// out as UTF-8, as servers expect them (RFC 2640). An unknown SFTP host key is asked about
// through the view, in the Upload Gateway's name, unless steps.trustedHostKey names it.
std::unique_ptr<SiteConnection> connectTarget(InternetLink& link, const UploadTarget& target, const UploadForm& form,
                                              const PublishView& view, const UploadSteps& steps)
{
    const std::string user = cp1252::toUtf8(form.user);
    const std::string password = cp1252::toUtf8(form.password);
    if (target.scheme != UploadScheme::Sftp)
        return std::make_unique<FtpConnection>(link.ConnectFtp(
            FtpEndpoint{target.host, target.port, target.scheme == UploadScheme::Ftps, implicitTls(target)}, user,
            password));
    SftpLogin login{target.host, target.port, user, password, {}, [&view] { return view.cancelled(); }};
    login.trust.trustedFingerprint = steps.trustedHostKey;
    if (view.canAsk()) {
        login.trust.ask = [&view](const std::string& question) {
            return view.ask({question, std::string(kHostKeyQuestionCaption), NoticeIcon::Question});
        };
    }
    return std::make_unique<SftpConnection>(link.ConnectSftp(login));
}

// The form's server as a target, or nothing with why the form will not do in `why`.
std::optional<UploadTarget> readForm(const UploadForm& form, std::string& why)
{
    std::optional<UploadTarget> target = parseUploadTarget(form.server, why);
    if (!target)
        return std::nullopt;
    const std::pair<const char*, const std::string*> texts[] = {
        {"user name", &form.user}, {"password", &form.password}, {"Destination Directory", &form.destinationDirectory}};
    for (const auto& [what, text] : texts) {
        if (std::any_of(text->begin(), text->end(), chars::isControl)) {
            why = std::string("The ") + what + " holds a control character (such as a line break); nothing was sent.";
            return std::nullopt;
        }
    }
    return target;
}

} // namespace

std::string checkUploadForm(const UploadForm& form)
{
    std::string why;
    readForm(form, why);
    return why;
}

namespace {

// The run has stopped (the server stopped answering, or Cancel): why the rest is not sent.
std::string stopReason(const PutResult& result)
{
    for (const net::FailureKind kind : {net::FailureKind::Cancelled, net::FailureKind::TimedOut}) {
        if (result.outcome == outcomeOf(kind))
            return "not sent: " + std::string(net::stopWording(kind));
    }
    return {};
}

// The search-engine files of the folder, each with its name there.
std::vector<std::pair<const UploadEntry*, std::string>> searchFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::pair<const UploadEntry*, std::string>> files;
    for (const UploadEntry& entry : searchFileUploads) {
        std::string name(entry.local);
        if (&entry == &searchFileUploads.back()) {
            const std::string key = search::readIndexNowKey(folder).key;
            if (key.empty())
                continue;
            name = search::keyFileName(key);
        }
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / name, error))
            files.emplace_back(&entry, std::move(name));
    }
    return files;
}

struct Sender {
    SiteConnection& connection;
    const UploadForm& form;
    const std::filesystem::path& folder;
    const std::vector<std::string>& pages;
    std::string stopped; // set once the run stops; every later file fails with it

    // `name`, when given, is the file's name in the folder and on the server instead of the
    // entry's.
    UploadedFile send(const UploadEntry& entry, std::string_view name = {})
    {
        UploadedFile file;
        file.entry = &entry;
        file.local = folder / (name.empty() ? entry.local : name);
        file.remote = name.empty() ? remoteName(form.destinationDirectory, entry)
                                   : form.destinationDirectory + "/" + std::string(name);
        const auto fail = [&file](std::string reason) {
            file.status = UploadedFile::Status::Failed;
            file.reason = std::move(reason);
            return file;
        };
        if (!stopped.empty())
            return fail(stopped);
        std::error_code error;
        if (!std::filesystem::exists(file.local, error)) {
            if (entry.kind == UploadEntry::Kind::Page)
                return fail("it is not in the output folder");
            if (namedByAPage(pages, entry.local))
                return fail("it is not in the output folder, and a page of the site shows it");
            file.status = UploadedFile::Status::Skipped;
            file.reason = "not in the output folder, not part of this site";
            return file;
        }
        PutResult result = connection.PutFile(file.local, cp1252::toUtf8(file.remote));
        if (result)
            return file;
        stopped = stopReason(result);
        return fail(std::move(result.reason));
    }
};

} // namespace

UploadReport uploadSite(const UploadForm& form, ProgressBar& bar, const PublishView& view, const UploadSteps& steps)
{
    UploadReport report;
    const std::optional<UploadTarget> target = readForm(form, report.refusal);
    if (!target) {
        view.notify(report.notice());
        return report;
    }
    const std::vector<std::string> pages = readPages(steps.folder, form.hostingClient);
    InternetLink link(steps.network);
    // Cancel counts from the first connection attempt on, a server that never answers included.
    link.SetAbortCheck([&view] { return view.cancelled(); });
    std::unique_ptr<SiteConnection> connection;
    view.runNetwork([&] {
        link.OpenSession(kUploadAgent);
        try {
            connection = connectTarget(link, *target, form, view, steps);
        } catch (const CInternetException& e) {
            report.whyNotContacted = e.description();
            report.securityRefusal = e.securityRefusal();
            return;
        }
        connection->SetAbortCheck([&view] { return view.cancelled(); });
        report.contacted = true;
        bar.advance(kUploadStepAfterLogin);
        view.progress(bar);
        Sender sender{*connection, form, steps.folder, pages, {}};
        for (const UploadEntry& entry : uploadList) {
            if (entry.hostingClientOnly && !form.hostingClient)
                continue;
            if (sender.stopped.empty())
                view.activity(std::string(entry.local));
            report.files.push_back(sender.send(entry));
            if (steps.fileDone)
                steps.fileDone(report.files.back());
            if (entry.progressStep > 0) {
                bar.advance(entry.progressStep);
                view.progress(bar);
            }
        }
        for (const auto& [entry, name] : searchFilesIn(steps.folder)) {
            report.files.push_back(sender.send(*entry, name));
            if (steps.fileDone)
                steps.fileDone(report.files.back());
        }
        report.passive = connection->wentPassive();
        view.activity({});
        bar.advance(kUploadStepAtEnd);
        view.progress(bar);
        bar = kUploadBarAtEnd;
        view.progress(bar);
    });
    view.notify(report.notice());
    // Logging out waits for the server, so it is network work too.
    if (connection)
        view.runNetwork([&] { connection->CloseConnection(); });
    link.CloseSession();
    return report;
}

} // namespace velmora
