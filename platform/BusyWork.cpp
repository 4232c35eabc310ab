#include "platform/BusyWork.h"

#include "platform/Commands.h"
#include "platform/Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <future>
#include <utility>
#include <vector>

namespace velmora::platform {

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

namespace {

// The thread a work runs on. Steps the work posts are queued to this object, which lives on
// the user-interface thread, so they run there, in order, before its `finished` arrives.
class WorkThread : public QThread {
public:
    explicit WorkThread(const std::function<void()>& work) : work_(work) {}
    ~WorkThread() override { wait(); }

    std::exception_ptr workError;
    std::exception_ptr stepError; // the first exception of a posted step

protected:
    void run() override
    {
        try {
            work_();
        } catch (...) {
            workError = std::current_exception();
        }
    }

private:
    const std::function<void()>& work_;
};

// The window the user was working in: the one a wait is modal to when none is named.
QWidget* activeWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Runs `wait` (which returns when the work's `finished` arrives or when the program is asked to
// end) and then hands back what the work and its steps threw. A wait ended from outside asks
// the work to stop and waits for it: the work holds references into its caller.
void runAndWait(WorkThread& worker, const std::function<void()>& wait, const std::function<void()>& cancel)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    worker.start();
    wait();
    if (!worker.isFinished() && cancel)
        cancel();
    // Steps and questions the work still sends run meanwhile: it may be waiting for an answer.
    while (!worker.wait(QDeadlineTimer(10)))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Steps still queued (the wait ended early) run now, while what they refer to exists.
    QCoreApplication::sendPostedEvents(&worker, QEvent::MetaCall);
    if (worker.workError)
        std::rethrow_exception(worker.workError);
    if (worker.stepError)
        std::rethrow_exception(worker.stepError);
}

// While work runs for a window without a wait window of its own: its controls are disabled
// but the watched button, which with Escape and the close box asks the work to stop instead of
// closing the window. Everything is as before when the pause ends.
class InputPause : public QObject {
public:
    InputPause(QWidget* window, const CancelWatch& watch)
        : window_(window), button_(watch.button), cancel_(watch.cancel)
    {
        if (!window_)
            return;
        focus_ = window_->focusWidget();
        disableAllBut(*window_, button_);
        window_->installEventFilter(this);
        if (button_)
            button_->installEventFilter(this);
    }
    ~InputPause() override
    {
        for (const QPointer<QWidget>& widget : disabled_) {
            if (widget)
                widget->setEnabled(true);
        }
        if (focus_)
            focus_->setFocus(Qt::OtherFocusReason);
    }
    InputPause(const InputPause&) = delete;
    InputPause& operator=(const InputPause&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == button_ && button_)
            return filterButton(event);
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Close) {
            event->ignore();
            askToCancel();
            return true;
        }
        // Escape reaches the window when the focused control does not take it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            askToCancel();
            return true;
        }
        return false;
    }

private:
    // Disables every child of `parent` that is not `keep` and does not hold it.
    void disableAllBut(QWidget& parent, const QWidget* keep)
    {
        for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child == keep || child->isWindow() || !child->isEnabled())
                continue;
            if (keep && child->isAncestorOf(keep)) {
                disableAllBut(*child, keep);
                continue;
            }
            child->setEnabled(false);
            disabled_.emplace_back(child);
        }
    }

    // The button asks to stop instead of doing its own job (closing the window): a whole click,
    // or Space, Enter or Return while it has the focus.
    bool filterButton(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() == Qt::LeftButton && button_->rect().contains(release->position().toPoint()))
                askToCancel();
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Select)
                return false;
            if (event->type() == QEvent::KeyPress)
                askToCancel();
            return true;
        }
        default:
            return false;
        }
    }

    void askToCancel()
    {
        if (cancel_)
            cancel_();
    }

    QPointer<QWidget> window_;
    QPointer<QAbstractButton> button_;
    std::function<void()> cancel_;
    QPointer<QWidget> focus_;
    std::vector<QPointer<QWidget>> disabled_;
};

// The window of a cancellable wait, modal to the window the user was working in: what is
// awaited, and Cancel. Esc and the close box cancel as the button does; the window stays until
// the work ends.
class WaitWindow : public QDialog {
public:
    WaitWindow(const WaitNotice& notice, QWidget* owner) : QDialog(owner), cancel_(notice.cancel)
    {
        setObjectName(QStringLiteral("wait"));
        setWindowTitle(fromCp1252(notice.title));
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
        setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        auto* text = new QLabel(fromCp1252(notice.awaited), this);
        text->setWordWrap(true);
        button_ = new QPushButton(QStringLiteral("Cancel"), this);
        button_->setObjectName(QStringLiteral("cancel"));
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(button_);
        auto* column = new QVBoxLayout(this);
        column->addWidget(text);
        column->addLayout(row);
        setMinimumWidth(320);
        connect(button_, &QPushButton::clicked, this, [this] { cancelOnce(); });
    }

    // Ends exec() once the work has ended.
    void finish() { QDialog::done(QDialog::Accepted); }

    void reject() override { cancelOnce(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        cancelOnce();
    }

private:
    void cancelOnce()
    {
        if (!button_->isEnabled())
            return;
        button_->setEnabled(false);
        if (cancel_)
            cancel_();
    }

    std::function<void()> cancel_;
    QPushButton* button_ = nullptr;
};

} // namespace

void runBlockingWork(const std::function<void()>& work, const WaitNotice& notice)
{
    WorkThread worker(work);
    WaitWindow window(notice, activeWindow());
    QObject::connect(&worker, &QThread::finished, &window, &WaitWindow::finish);
    runAndWait(
        worker, [&window] { window.exec(); }, [&window] { window.reject(); });
}

void runBlockingWork(const std::function<void()>& work, const CancelWatch& watch)
{
    WorkThread worker(work);
    const InputPause pause(watch.window ? watch.window : activeWindow(), watch);
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    runAndWait(
        worker, [&loop] { loop.exec(); }, watch.cancel);
}

void postToUi(std::function<void()> step)
{
    // From a work: queued to its thread object, which keeps the first failure for the work's
    // caller (no exception may cross the event loop, and a box could not be answered here).
    if (auto* worker = dynamic_cast<WorkThread*>(QThread::currentThread())) {
        QMetaObject::invokeMethod(
            worker,
            [worker, step = std::move(step)] {
                try {
                    step();
                } catch (...) {
                    if (!worker->stepError)
                        worker->stepError = std::current_exception();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        qApp, [step = std::move(step)] { runCommand(nullptr, step); }, Qt::QueuedConnection);
}

void runOnUiAndWait(const std::function<void()>& step)
{
    if (QThread::currentThread() == qApp->thread()) {
        step();
        return;
    }
    std::promise<void> done;
    QMetaObject::invokeMethod(
        qApp,
        [&step, &done] {
            // The question's box is modal and takes input; the normal cursor while it is up.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            try {
                step();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
            QApplication::restoreOverrideCursor();
        },
        Qt::QueuedConnection);
    done.get_future().get();
}

} // namespace velmora::platform
