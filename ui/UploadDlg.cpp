#include "ui/UploadDlg.h"

#include "generator/OutputDir.h"
#include "platform/Commands.h"
#include "platform/ControlFit.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "publish/UploadSite.h"
#include "ui/PublishDialogView.h"

#include <QLineEdit>

#include <string>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

using platform::ControlKind;
using platform::ControlSpec;

// In keyboard order.
constexpr ControlSpec uploadControls[] = {
    {uploadId::upload, ControlKind::PushButton, {47, 154, 58, 14}, "Upload", platform::DefaultButton},
    {uploadId::cancel, ControlKind::PushButton, {142, 154, 60, 14}, "Cancel"},
    {uploadId::serverLabel, ControlKind::Label, {15, 15, 45, 15}, "Site Address"},
    {uploadId::userLabel, ControlKind::Label, {15, 35, 45, 15}, "Username"},
    {uploadId::passwordLabel, ControlKind::Label, {15, 55, 45, 15}, "Password"},
    {uploadId::directoryLabel, ControlKind::Label, {15, 75, 45, 20}, "Destination Directory"},
    {uploadId::server, ControlKind::Edit, {70, 15, 115, 15}, ""},
    {uploadId::user, ControlKind::Edit, {70, 35, 115, 15}, ""},
    {uploadId::password, ControlKind::Edit, {70, 55, 115, 15}, "", platform::Password},
    {uploadId::directory, ControlKind::Edit, {70, 75, 115, 14}, ""},
    {uploadId::directoryHint,
     ControlKind::Text,
     {15, 95, 216, 20},
     "Please note that the Destination Directory should begin with a slash (/) followed by the path.  "
     "For example, /home/www/pages."},
    // Wider to the left than the other labels: the dialog font needs more room for this caption.
    {uploadId::statusLabel, ControlKind::Label, {9, 135, 51, 15}, "Upload Status"},
    {uploadId::progress, ControlKind::ProgressBar, {70, 135, 115, 15}, ""},
    {uploadId::hostingCustomer, ControlKind::CheckBox, {30, 115, 155, 9}, "I am a hosting customer of our partner"},
};
constexpr platform::DialogTemplate uploadTemplate{132, "Upload Gateway", 238, 175, uploadControls};

constexpr int kTabOrder[] = {uploadId::upload,   uploadId::cancel,    uploadId::server,         uploadId::user,
                             uploadId::password, uploadId::directory, uploadId::hostingCustomer};

// The boxes whose texts reach the server unchanged, and how a message names them.
constexpr std::pair<int, std::string_view> kSentAsTyped[] = {{uploadId::server, "The server address"},
                                                             {uploadId::user, "The user name"},
                                                             {uploadId::password, "The password"},
                                                             {uploadId::directory, "The destination directory"}};
constexpr std::string_view kCannotSendEnd =
    " holds a character that cannot be sent to the server (only the letters of Western European "
    "languages can be used there).  Nothing was sent.";

constexpr std::string_view kServerHint = "sftp://, ftps:// or ftp.host";
constexpr std::string_view kServerTip =
    "sftp://host for SFTP, ftps://host for FTP over TLS (explicit; ftps://host:990 for implicit TLS), "
    "ftp://host or a bare host name for plain FTP; add :port for another port.";
// SFTP logs in with the password, or with the user's SSH keys; a key file's passphrase goes here.
constexpr std::string_view kPasswordTip =
    "For sftp://: empty to log in with your SSH keys (the ssh-agent, ~/.ssh/id_ed25519 or id_rsa), or the "
    "passphrase of your key file.";

} // namespace

const platform::DialogTemplate& uploadGatewayTemplate() { return uploadTemplate; }

CUploadDlg::CUploadDlg(QWidget* parent) : QDialog(parent), folder_(OutputDir::standardFolder())
{
    platform::buildDialog(*this, uploadTemplate);
    // Check boxes whole and captions that fit, as in every other dialog.
    platform::fitControls(*this, uploadTemplate);
    platform::setTabOrder(*this, kTabOrder);
    platform::onClicked(*this, uploadId::upload, [this] { OnOK(); });
    platform::onClicked(*this, uploadId::cancel, [this] { reject(); });
    // Typing starts in the server's box.
    auto* server = platform::control<QLineEdit>(*this, uploadId::server);
    // Which address to type, shown in the empty box itself: the dialog has no room for a note.
    server->setPlaceholderText(QString::fromLatin1(kServerHint.data(), static_cast<qsizetype>(kServerHint.size())));
    server->setToolTip(QString::fromLatin1(kServerTip.data(), static_cast<qsizetype>(kServerTip.size())));
    platform::control<QLineEdit>(*this, uploadId::password)
        ->setToolTip(QString::fromLatin1(kPasswordTip.data(), static_cast<qsizetype>(kPasswordTip.size())));
    server->setFocus();
}

void CUploadDlg::OnOK()
{
    // These go to the server as they stand, so a character Windows-1252 lacks cannot be written
    // as the reference the pages take: say so before anything connects.
    for (const auto& [id, what] : kSentAsTyped) {
        if (!platform::fitsCp1252(platform::control<QLineEdit>(*this, id)->text())) {
            platform::showMessage(this, std::string(what) + std::string(kCannotSendEnd),
                                  std::string(kUploadErrorCaption), platform::MessageIcon::None);
            return;
        }
    }
    UploadForm form;
    form.server = platform::controlText(*this, uploadId::server);
    form.user = platform::controlText(*this, uploadId::user);
    form.password = platform::controlText(*this, uploadId::password);
    form.destinationDirectory = platform::controlText(*this, uploadId::directory);
    form.hostingClient = platform::isChecked(*this, uploadId::hostingCustomer);
    UploadSteps steps;
    steps.folder = folder_;
    steps.network = network_;
    // Cancel and Escape end a running upload; the files sent so far are reported.
    uploadSite(form, bar_, dialogPublishView(*this, uploadId::progress, uploadId::cancel), steps);
}

} // namespace velmora
