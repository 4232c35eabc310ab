#include "platform/BusyWork.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace velmora::platform {
namespace {

using namespace std::chrono_literals;

// Input as the window system delivers it: to the window, where modality and disabled controls
// decide who gets it (QTest's widget overloads hand the event to the widget directly).
void userClick(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

void userKey(QWidget* window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

// The close box: the window system asks the window to close.
void userCloses(QWidget* window) { window->windowHandle()->close(); }

// A work that waits until `stop` is set, at most ten seconds.
std::function<void()> waitFor(const std::atomic<bool>& stop)
{
    return [&stop] {
        for (int i = 0; i < 2000 && !stop; ++i)
            std::this_thread::sleep_for(5ms);
    };
}

// Runs `act` once the condition holds, looking every 10 ms (for at most ten seconds).
void once(std::function<bool()> ready, std::function<void()> act, int tries = 1000)
{
    QTimer::singleShot(10, [=] {
        if (ready())
            act();
        else if (tries > 0)
            once(ready, act, tries - 1);
    });
}

QWidget* visibleWaitWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("wait") && window->isVisible())
            return window;
    }
    return nullptr;
}

class BusyWorkTest : public testing::Test {
protected:
    void SetUp() override
    {
        dialog.resize(240, 120);
        button = new QPushButton(QStringLiteral("CREATE"), &dialog);
        button->setGeometry(10, 10, 100, 30);
        edit = new QLineEdit(&dialog);
        edit->setGeometry(120, 10, 100, 24);
        bar = new QProgressBar(&dialog);
        bar->setGeometry(10, 50, 150, 20);
        bar->setRange(0, 3);
        bar->setValue(0);
    }
    void show(Qt::WindowModality modality = Qt::NonModal)
    {
        dialog.setWindowModality(modality);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QDialog dialog;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QProgressBar* bar = nullptr;
};

TEST_F(BusyWorkTest, WindowKeepsPaintingAndTakesNoInputWhileTheWorkRuns)
{
    show();
    edit->setFocus();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++count;
            return false;
        }
    } counter(paints);
    button->installEventFilter(&counter);

    QSignalSpy clicked(button, &QPushButton::clicked);
    std::atomic<bool> release{false};
    bool closeRefused = false;
    bool controlsDisabled = false;
    Qt::CursorShape cursorDuringWork = Qt::ArrowCursor;
    // While the work runs, the user clicks the button, types and tries to close; the work ends
    // once the timer has fired ten times and the window has repainted.
    once([] { return true; },
         [&] {
             if (const QCursor* cursor = QApplication::overrideCursor())
                 cursorDuringWork = cursor->shape();
             controlsDisabled = !button->isEnabled() && !edit->isEnabled();
             userClick(button);
             userKey(&dialog, Qt::Key_A);
             closeRefused = !dialog.close();
             userCloses(&dialog);
             button->update();
         });
    once([&] { return ticks >= 10 && paints >= 1; }, [&] { release = true; });
    std::thread::id workThread;
    {
        BusyCursor busy;
        runBlockingWork([&] {
            workThread = std::this_thread::get_id();
            waitFor(release)();
        });
    }
    timer.stop();
    EXPECT_TRUE(release) << "the user-interface thread stopped or the window did not repaint";
    EXPECT_EQ(cursorDuringWork, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_TRUE(controlsDisabled);
    EXPECT_EQ(clicked.count(), 0) << "a click got through";
    EXPECT_EQ(edit->text(), QString()) << "a key got through";
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(dialog.isVisible());

    // Afterwards the controls take input again, the focus is back, and nothing arrives late.
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->isEnabled() && edit->isEnabled());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(clicked.count(), 0);
    userClick(button);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(BusyWorkTest, StepsPostedByTheWorkRunOnTheInterfaceThreadBeforeItReturns)
{
    show();
    std::vector<int> seenValues;
    const auto uiThread = std::this_thread::get_id();
    bool stepsOnUiThread = true;
    runBlockingWork([&] {
        for (int file = 1; file <= 3; ++file) {
            std::this_thread::sleep_for(20ms);
            postToUi([&, file] {
                stepsOnUiThread = stepsOnUiThread && std::this_thread::get_id() == uiThread;
                bar->setValue(file);
                seenValues.push_back(bar->value());
            });
        }
    });
    EXPECT_EQ(seenValues, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(stepsOnUiThread);
    EXPECT_EQ(bar->value(), 3);
}

TEST_F(BusyWorkTest, ExceptionsCrossBackToTheInterfaceThread)
{
    show();
    try {
        runBlockingWork([] { throw std::runtime_error("Cannot connect to www.example.com"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot connect to www.example.com");
    }
    EXPECT_THROW(runBlockingWork([] { throw 7; }), int);
    // A failing step is rethrown once the work ends; the work's own error comes first.
    EXPECT_THROW(runBlockingWork([] { postToUi([] { throw std::logic_error("step"); }); }), std::logic_error);
    EXPECT_THROW(runBlockingWork([] {
                     postToUi([] { throw std::logic_error("step"); });
                     std::this_thread::sleep_for(30ms);
                     throw std::range_error("work");
                 }),
                 std::range_error);
    // Input is back after a failure.
    QSignalSpy clicked(button, &QPushButton::clicked);
    userClick(button);
    EXPECT_EQ(clicked.count(), 1);
    // And a later run starts clean.
    EXPECT_NO_THROW(runBlockingWork([] {}));
}

enum class Way { CancelButton, Escape, CloseBox, SpaceOnButton };

std::string wayTag(const testing::TestParamInfo<Way>& info)
{
    constexpr const char* tags[] = {"CancelButton", "Escape", "CloseBox", "SpaceOnButton"};
    return tags[static_cast<int>(info.param)];
}

std::string wayName(Way way)
{
    switch (way) {
    case Way::CancelButton:
        return "a click on Cancel";
    case Way::Escape:
        return "Esc";
    case Way::CloseBox:
        return "the close box";
    case Way::SpaceOnButton:
        return "Space on Cancel";
    }
    return {};
}

// How a case is shown in test names and messages.
void PrintTo(Way way, std::ostream* out) { *out << wayName(way); }

// The wait window over a window that is itself modal (as the wizard's main window is): a click on
// its Cancel (or Space on it), Esc and its close box each end the wait within a second and ask to stop once; the
// window under it takes no click meanwhile.
class WaitWindowTest : public BusyWorkTest, public testing::WithParamInterface<Way> {};

TEST_P(WaitWindowTest, EachWayOutEndsTheWaitWithinASecond)
{
    show(Qt::ApplicationModal);
    const Way way = GetParam();
    QSignalSpy clicked(button, &QPushButton::clicked);
    std::atomic<bool> stop{false};
    int cancels = 0;
    QElapsedTimer sinceAsked;
    QString said;
    once([] { return visibleWaitWindow() != nullptr; },
         [&] {
             QWidget* wait = visibleWaitWindow();
             said = wait->findChild<QLabel*>()->text();
             userClick(button);
             auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("cancel"));
             sinceAsked.start();
             if (way == Way::CancelButton)
                 userClick(cancel);
             else if (way == Way::Escape)
                 userKey(wait, Qt::Key_Escape);
             else if (way == Way::SpaceOnButton)
                 userKey(wait, Qt::Key_Space);
             else
                 userCloses(wait);
         });
    runBlockingWork(waitFor(stop), WaitNotice{"Secure server", "Asking www.shop.test ...", [&] {
                                                  stop = true;
                                                  ++cancels;
                                              }});
    const qint64 elapsed = sinceAsked.isValid() ? sinceAsked.elapsed() : -1;
    std::cout << "from " << wayName(way) << " to the end of the wait: " << elapsed << " ms\n";
    EXPECT_EQ(said, QStringLiteral("Asking www.shop.test ..."));
    EXPECT_TRUE(stop) << wayName(way) << " did not reach the wait window";
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 1000);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(clicked.count(), 0) << "the window under the wait took a click";
    EXPECT_EQ(visibleWaitWindow(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, WaitWindowTest,
                         testing::Values(Way::CancelButton, Way::Escape, Way::CloseBox, Way::SpaceOnButton), wayTag);

// A window that keeps its own Cancel while its work runs (the Upload Gateway): the button, Esc
// and the close box ask the work to stop instead of closing the window, within a second; its
// other controls take nothing meanwhile.
class CancelWatchTest : public BusyWorkTest, public testing::WithParamInterface<Way> {};

TEST_P(CancelWatchTest, EachWayOutAsksToStopAndTheWindowStays)
{
    show(Qt::ApplicationModal);
    const Way way = GetParam();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setGeometry(120, 50, 100, 30);
    cancel->show();
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    edit->setFocus();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy clicked(button, &QPushButton::clicked);
    std::atomic<bool> stop{false};
    int cancels = 0;
    QElapsedTimer sinceAsked;
    bool othersDisabled = false;
    once([] { return true; },
         [&] {
             othersDisabled = !button->isEnabled() && !edit->isEnabled() && cancel->isEnabled();
             userClick(button);
             sinceAsked.start();
             if (way == Way::CancelButton) {
                 userClick(cancel);
             } else if (way == Way::SpaceOnButton) {
                 cancel->setFocus();
                 userKey(&dialog, Qt::Key_Space);
             } else if (way == Way::Escape) {
                 userKey(&dialog, Qt::Key_Escape);
             } else {
                 userCloses(&dialog);
             }
         });
    runBlockingWork(waitFor(stop), CancelWatch{&dialog, cancel, [&] {
                                                   stop = true;
                                                   ++cancels;
                                               }});
    const qint64 elapsed = sinceAsked.isValid() ? sinceAsked.elapsed() : -1;
    std::cout << "from " << wayName(way) << " to the end of the work: " << elapsed << " ms\n";
    EXPECT_TRUE(othersDisabled);
    EXPECT_TRUE(stop) << wayName(way) << " did not ask the work to stop";
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 1000);
    EXPECT_GE(cancels, 1);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(rejected.count(), 0) << "the window closed under the work";
    EXPECT_TRUE(dialog.isVisible());
    // Afterwards everything is as before: Cancel closes the window again.
    EXPECT_TRUE(edit->isEnabled() && button->isEnabled());
    userClick(cancel);
    EXPECT_EQ(rejected.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelWatchTest,
                         testing::Values(Way::CancelButton, Way::Escape, Way::CloseBox, Way::SpaceOnButton), wayTag);

// The program is asked to end (SIGTERM leads to QCoreApplication::exit) while a work runs: the
// wait ends, the work is asked to stop, and runBlockingWork returns once it has. Last in this
// file: after exit() no event loop of the process runs again (CTest runs each test alone).
class BusyWorkEndingTest : public BusyWorkTest {};

TEST_F(BusyWorkEndingTest, TheProgramEndingEndsTheWaitAndStopsTheWork)
{
    show(Qt::ApplicationModal);
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    int stepsRun = 0;
    QElapsedTimer sinceExit;
    once([&] { return started.load(); },
         [&] {
             sinceExit.start();
             QCoreApplication::exit(0);
         });
    runBlockingWork(
        [&] {
            started = true;
            waitFor(stop)();
            // A step posted after the wait ended still runs before runBlockingWork returns.
            postToUi([&] { ++stepsRun; });
        },
        CancelWatch{&dialog, nullptr, [&] { stop = true; }});
    ASSERT_TRUE(sinceExit.isValid());
    EXPECT_LT(sinceExit.elapsed(), 1000);
    EXPECT_TRUE(stop);
    EXPECT_EQ(stepsRun, 1);
}

} // namespace
} // namespace velmora::platform
