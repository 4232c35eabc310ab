#include "ui/PublishDialogView.h"

#include "platform/BusyWork.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <memory>

namespace velmora {
namespace {

platform::MessageIcon messageIcon(NoticeIcon icon)
{
    switch (icon) {
    case NoticeIcon::Information:
        return platform::MessageIcon::Information;
    case NoticeIcon::Warning:
        return platform::MessageIcon::Warning;
    case NoticeIcon::Stop:
        return platform::MessageIcon::Stop;
    case NoticeIcon::Question:
        return platform::MessageIcon::Question;
    case NoticeIcon::None:
        break;
    }
    return platform::MessageIcon::None;
}

} // namespace

PublishView dialogPublishView(QDialog& dialog, int progressBarId, int cancelButtonId)
{
    PublishView view;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The dialog takes no input while the work runs, but its Cancel and Escape when it has one.
    platform::CancelWatch watch{&dialog, nullptr, {}};
    if (cancelButtonId != 0) {
        watch = {&dialog, platform::control<QAbstractButton>(dialog, cancelButtonId),
                 [cancelled] { *cancelled = true; }};
        view.cancelRequested = [cancelled] { return cancelled->load(); };
    }
    view.runNetworkWork = [cancelled, watch](const std::function<void()>& work) {
        platform::BusyCursor busy;
        *cancelled = false;
        platform::runBlockingWork(work, watch);
    };
    // The file on its way, written on the bar while it goes.
    if (cancelButtonId != 0) {
        view.showActivity = [bar = QPointer<QProgressBar>(platform::control<QProgressBar>(dialog, progressBarId))](
                                const std::string& what) {
            platform::postToUi([bar, what] {
                if (!bar)
                    return;
                bar->setFormat(platform::fromCp1252(what));
                bar->setTextVisible(!what.empty());
            });
        };
    }
    // From the worker: the bar moves on the user-interface thread, between transfers.
    view.showProgress = [bar = QPointer<QProgressBar>(platform::control<QProgressBar>(dialog, progressBarId))](
                            const ProgressBar& state) {
        platform::postToUi([bar, state] {
            if (!bar)
                return;
            bar->setRange(state.low, state.high);
            bar->setValue(state.position);
        });
    };
    view.showNotice = [owner = &dialog](const Notice& notice) {
        platform::showMessage(owner, notice.text, notice.caption, messageIcon(notice.icon));
    };
    // From the worker, which waits for the answer; the box takes input while it is up.
    view.askQuestion = [owner = QPointer<QDialog>(&dialog)](const Notice& question) {
        bool yes = false;
        platform::runOnUiAndWait([&] {
            yes = owner && platform::showMessage(owner, question.text, question.caption, messageIcon(question.icon),
                                                 platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
        });
        return yes;
    };
    return view;
}

} // namespace velmora
