#include "publish/UploadSite.h"

#include "publish/InternetLink.h"
#include "publish/SftpConnection.h"
#include "publish/UploadTarget.h"

#include <optional>
#include <system_error>
#include <variant>

namespace velmora {

std::string remoteName(std::string_view destinationDirectory, const UploadEntry& entry)
{
    std::string name(destinationDirectory);
    name += entry.remoteSuffix;
    return name;
}

bool UploadReport::successful() const
{
    return contacted && std::none_of(files.begin(), files.end(),
                                     [](const UploadedFile& file) { return file.status == UploadedFile::Status::Failed; });
}

Notice UploadReport::notice() const
{
    if (!refusal.empty())
        return {refusal, std::string(kUploadErrorCaption), NoticeIcon::None};
    if (!contacted) {
        std::string text(kUploadNotContacted);
        if (!contactFailure.empty())
            text += "\r\n" + contactFailure;
        return {text, std::string(kUploadErrorCaption), NoticeIcon::None};
    }
    if (successful())
        return {std::string(kUploadSuccessful), {}, NoticeIcon::Warning};
    std::string text(kUploadIncomplete);
    for (const UploadedFile& file : files) {
        if (file.status == UploadedFile::Status::Failed)
            text += "\r\n" + std::string(file.entry->local) + " (to " + file.remote + "): " + file.reason;
    }
    return {text, std::string(kUploadErrorCaption), NoticeIcon::None};
}

namespace {

// A logged-in connection of either kind; the files go through it alike.
using SiteConnection = std::variant<FtpConnection, SftpConnection>;

// The connection for the target's scheme, logged in.
SiteConnection connectTarget(InternetLink& link, const UploadTarget& target, const UploadForm& form,
                             const PublishView& view, const UploadSteps& steps)
{
    if (target.scheme != UploadScheme::Sftp)
        return link.ConnectFtp(FtpEndpoint{target.host, target.port, target.scheme == UploadScheme::Ftps}, form.user,
                               form.password);
    SftpLogin login{target.host, target.port, form.user, form.password, {}};
    login.trust.trustedFingerprint = steps.trustedHostKey;
    if (view.canAsk()) {
        login.trust.ask = [&view](const std::string& question) {
            return view.ask({question, std::string(kHostKeyQuestionCaption), NoticeIcon::Question});
        };
    }
    return link.ConnectSftp(login);
}

UploadedFile sendEntry(SiteConnection& connection, const UploadEntry& entry, const UploadForm& form,
                       const std::filesystem::path& folder)
{
    UploadedFile file;
    file.entry = &entry;
    file.local = folder / entry.local;
    file.remote = remoteName(form.destinationDirectory, entry);
    std::error_code error;
    if (!std::filesystem::exists(file.local, error)) {
        if (entry.kind == UploadEntry::Kind::Picture) {
            file.status = UploadedFile::Status::Skipped;
            file.reason = "not in the output folder, not part of this site";
        } else {
            file.status = UploadedFile::Status::Failed;
            file.reason = "it is not in the output folder";
        }
        return file;
    }
    PutResult result =
        std::visit([&](auto& remote) { return remote.PutFile(file.local, file.remote); }, connection);
    if (!result) {
        file.status = UploadedFile::Status::Failed;
        file.reason = std::move(result.reason);
    }
    return file;
}

} // namespace

UploadReport uploadSite(const UploadForm& form, ProgressBar& bar, const PublishView& view, const UploadSteps& steps)
{
    UploadReport report;
    const std::optional<UploadTarget> target = parseUploadTarget(form.server, report.refusal);
    if (!target) {
        view.notify(report.notice());
        return report;
    }
    InternetLink link;
    std::optional<SiteConnection> connection;
    view.runNetwork([&] {
        link.OpenSession(kUploadAgent);
        try {
            connection.emplace(connectTarget(link, *target, form, view, steps));
        } catch (const CInternetException& e) {
            // An SFTP refusal (a host key above all) must say why; the FTP box stays as it was.
            if (target->scheme == UploadScheme::Sftp)
                report.contactFailure = e.description();
            return;
        }
        report.contacted = true;
        bar.advance(kUploadStepAfterLogin);
        view.progress(bar);
        for (const UploadEntry& entry : uploadList) {
            if (entry.hostingClientOnly && !form.hostingClient)
                continue;
            report.files.push_back(sendEntry(*connection, entry, form, steps.folder));
            if (steps.fileDone)
                steps.fileDone(report.files.back());
            if (entry.progressStep > 0) {
                bar.advance(entry.progressStep);
                view.progress(bar);
            }
        }
        bar.advance(kUploadStepAtEnd);
        view.progress(bar);
        bar = kUploadBarAtEnd;
        view.progress(bar);
    });
    view.notify(report.notice());
    // Logging out waits for the server, so it is network work too.
    if (connection)
        view.runNetwork([&] { std::visit([](auto& remote) { remote.CloseConnection(); }, *connection); });
    link.CloseSession();
    return report;
}

} // namespace velmora
