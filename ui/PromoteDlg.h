#pragma once

#include "net/NetSettings.h"
#include "platform/DialogTemplate.h"
#include "publish/PublishView.h"

#include <QDialog>

#include <filesystem>

class QKeyEvent;

namespace velmora {

// The Promotion Links dialog's control ids (template 131's numbers).
namespace promoteId {
inline constexpr int submit = 1;
inline constexpr int close = 2;
// The five services shown.
inline constexpr int googleLabel = 1146;
inline constexpr int name = 1138;
inline constexpr int alexaLabel = 1147;
inline constexpr int email = 1139;
inline constexpr int seoLabel = 1148;
inline constexpr int keyword3 = 1145;
inline constexpr int emailOptimizeLabel = 1149;
inline constexpr int title = 1141;
inline constexpr int submitterLabel = 1150;
inline constexpr int description = 1142;
// The hidden submission panel.
inline constexpr int url = 1140;
inline constexpr int keywordsLabel = 1151;
inline constexpr int keyword1 = 1143;
inline constexpr int keyword2 = 1144;
inline constexpr int lycos = 1152;
inline constexpr int magellan = 1153;
inline constexpr int searchHound = 1154;
inline constexpr int altaVista = 1155;
inline constexpr int excite = 1156;
inline constexpr int webCrawler = 1157;
inline constexpr int ffaLinkPages = 1158;
inline constexpr int awards = 1159;
inline constexpr int marketingCourse = 1161;
inline constexpr int newsletter = 1179;
inline constexpr int progress = 1163;
// Shown below the services: IndexNow on this run too (off when the dialog opens).
inline constexpr int indexNow = 1301;
} // namespace promoteId

// Template 131: the shown services first, then the hidden submission panel.
const platform::DialogTemplate& promotionLinksTemplate();

// The "Promotion Links" dialog (template 131): five promotion services with their addresses
// and a Close button. A hidden submission panel lies below; Enter in an edit box runs its
// OK command, which submits the site and opens result.html.
class CPromoteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPromoteDlg(QWidget* parent = nullptr);
    // The folder result.html is written into: the wizard's working folder, the output folder
    // unless set.
    void setWorkFolder(std::filesystem::path folder) { workFolder_ = std::move(folder); }
    // The settings of the submissions' internet sessions; the program's own unless set.
    void setNetwork(net::Settings network) { network_ = std::move(network); }
    // The output folder, whose sitemap.xml and key IndexNow sends; the standard one unless set.
    void setSiteFolder(std::filesystem::path folder) { siteFolder_ = std::move(folder); }

    // The OK command: one submission run.
    void OnOK();

protected:
    // Enter issues the OK command, the default button itself being hidden.
    void keyPressEvent(QKeyEvent* event) override;
    // A long address that takes the focus stays shown from its start.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    std::filesystem::path workFolder_;
    std::filesystem::path siteFolder_;
    net::Settings network_;
    ProgressBar bar_; // carries over between runs of one opening
};

} // namespace velmora
