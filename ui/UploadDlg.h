#pragma once

#include "net/NetSettings.h"
#include "platform/DialogTemplate.h"
#include "publish/PublishView.h"

#include <QDialog>

#include <filesystem>

namespace velmora {

// The Upload Gateway's control ids (template 132's numbers).
namespace uploadId {
inline constexpr int upload = 1;
inline constexpr int cancel = 2;
inline constexpr int serverLabel = 1172;
inline constexpr int userLabel = 1173;
inline constexpr int passwordLabel = 1174;
inline constexpr int directoryLabel = 1175;
inline constexpr int server = 1168;
inline constexpr int user = 1169;
inline constexpr int password = 1170;
inline constexpr int directory = 1171;
inline constexpr int directoryHint = 1176;
inline constexpr int statusLabel = 1178;
inline constexpr int progress = 1177;
inline constexpr int hostingCustomer = 1186;
} // namespace uploadId

// Template 132, the dialog's controls in keyboard order.
const platform::DialogTemplate& uploadGatewayTemplate();

// The "Upload Gateway" dialog (template 132): an FTP server, user name, password and
// destination directory; Upload sends the output folder's files and the dialog stays open.
class CUploadDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUploadDlg(QWidget* parent = nullptr);
    // The folder the files come from; the output folder unless a test says otherwise.
    void setOutputFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    // The settings of the upload's internet session; the program's own unless set.
    void setNetwork(net::Settings network) { network_ = std::move(network); }

    // The Upload button (the dialog's OK command): runs uploadSite.
    void OnOK();

private:
    std::filesystem::path folder_;
    net::Settings network_;
    ProgressBar bar_; // the range and position carry over between uploads of one opening
};

} // namespace velmora
