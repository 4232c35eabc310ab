#include "platform/BusyWork.h"

#include "platform/Commands.h"

#include "platform/Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <exception>
#include <future>
#include <thread>

namespace velmora::platform {

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Installed on the application while work runs: drops every user input event to every object
// and refuses to close windows; only the wait window, when there is one, takes input.
class InputBlocker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()))
            return false;
        if (open && isPartOfOpen(watched))
            return false;
        if (watch && watch->cancel && asksToCancel(watched, event))
            watch->cancel();
        event->ignore();
        return true;
    }

    QWidget* open = nullptr;
    const CancelWatch* watch = nullptr;

private:
    // Escape in the watched window, or a whole click on its button.
    bool asksToCancel(QObject* target, QEvent* event) const
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            auto* widget = qobject_cast<QWidget*>(target);
            return watch->window && widget && widget->window() == watch->window;
        }
        if (event->type() == QEvent::MouseButtonRelease && watch->button && target == watch->button) {
            auto* release = static_cast<QMouseEvent*>(event);
            return release->button() == Qt::LeftButton && watch->button->rect().contains(release->position().toPoint());
        }
        return false;
    }

    // The open window, one of its widgets, or the platform window that delivers its input.
    bool isPartOfOpen(QObject* watched) const
    {
        if (watched->isWidgetType())
            return open->isAncestorOf(static_cast<QWidget*>(watched));
        return watched == open->windowHandle();
    }
};

// The window of a cancellable wait: what is awaited, and Cancel. Esc and the close box cancel
// as the button does; the window stays until the work ends.
class WaitWindow : public QDialog {
public:
    explicit WaitWindow(const WaitNotice& notice) : cancel_(notice.cancel)
    {
        setObjectName(QStringLiteral("wait"));
        setWindowTitle(fromCp1252(notice.title));
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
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

    void reject() override { cancelOnce(); }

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

struct BlockingState {
    int depth = 0;
    InputBlocker blocker;
    std::exception_ptr stepError; // first exception of a posted step
};

BlockingState& state()
{
    static BlockingState blocking;
    return blocking;
}

} // namespace

void runBlockingWork(const std::function<void()>& work, const WaitNotice& notice)
{
    WaitWindow window(notice);
    QWidget* const before = state().blocker.open;
    state().blocker.open = &window;
    struct Restore {
        QWidget* before;
        ~Restore() { state().blocker.open = before; }
    } restore{before};
    window.show();
    window.activateWindow();
    runBlockingWork(work);
}

void runBlockingWork(const std::function<void()>& work, const CancelWatch& watch)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    BlockingState& blocking = state();
    if (blocking.depth++ == 0) {
        blocking.stepError = nullptr;
        qApp->installEventFilter(&blocking.blocker);
    }
    const CancelWatch* outerWatch = std::exchange(blocking.blocker.watch, watch.cancel ? &watch : nullptr);
    struct Leave {
        BlockingState& blocking;
        const CancelWatch* outerWatch;
        ~Leave()
        {
            blocking.blocker.watch = outerWatch;
            if (--blocking.depth == 0)
                qApp->removeEventFilter(&blocking.blocker);
        }
    } leave{blocking, outerWatch};

    QEventLoop loop;
    std::exception_ptr workError;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            workError = std::current_exception();
        }
        // Queued after every step the work posted, so those run before the loop ends.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    if (workError)
        std::rethrow_exception(workError);
    if (blocking.depth == 1 && blocking.stepError)
        std::rethrow_exception(std::exchange(blocking.stepError, nullptr));
}

void postToUi(std::function<void()> step)
{
    QMetaObject::invokeMethod(
        qApp,
        [step = std::move(step)] {
            if (state().depth == 0) {
                runCommand(nullptr, step);
                return;
            }
            try {
                step();
            } catch (...) {
                // No exception may cross the event loop, and a box could not be answered
                // while input is excluded: keep it for the running work to rethrow.
                if (!state().stepError)
                    state().stepError = std::current_exception();
            }
        },
        Qt::QueuedConnection);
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
            BlockingState& blocking = state();
            // Input reaches the windows again (the question's box is modal) until the step ends.
            if (blocking.depth > 0)
                qApp->removeEventFilter(&blocking.blocker);
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            try {
                step();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
            QApplication::restoreOverrideCursor();
            if (blocking.depth > 0)
                qApp->installEventFilter(&blocking.blocker);
        },
        Qt::QueuedConnection);
    done.get_future().get();
}

} // namespace velmora::platform
