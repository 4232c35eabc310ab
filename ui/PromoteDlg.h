#pragma once

#include "net/NetSettings.h"
#include "publish/PublishView.h"

#include <QDialog>

#include <filesystem>

class QKeyEvent;

namespace velmora {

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
    net::Settings network_;
    ProgressBar bar_;  // carries over between runs of one opening
};

} // namespace velmora
