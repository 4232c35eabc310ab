#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora::platform::test {

// Arms a timer that waits for a modal dialog and hands it to act. It looks every 20 ms and gives
// up after `tries`; a dialog that act leaves open is rejected three seconds later, so a failing
// test cannot hang inside exec(). Returns a flag that tells whether act ran.
// With `wanted`, only a modal dialog it accepts counts (for a box that a dialog opens over itself).
inline std::shared_ptr<bool> whenModal(std::function<void(QWidget&)> act, int tries = 150,
                                       std::function<bool(QWidget&)> wanted = {})
{
    auto done = std::make_shared<bool>(false);
    // The pending timer holds the poller; the poller holds itself only weakly, so it is freed
    // once it stops re-arming, also when the program ends while it still waits.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [act = std::move(act), wanted = std::move(wanted), done,
             self = std::weak_ptr<std::function<void(int)>>(poll)](int left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (!wanted || wanted(*modal))) {
            *done = true;
            act(*modal);
            QTimer::singleShot(3000, [dialog = QPointer<QDialog>(qobject_cast<QDialog*>(modal))] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
            return;
        }
        if (left <= 0)
            return;
        QTimer::singleShot(20, [next = self.lock(), left] {
            if (next)
                (*next)(left - 1);
        });
    };
    QTimer::singleShot(20, [poll, tries] { (*poll)(tries); });
    return done;
}

} // namespace velmora::platform::test
