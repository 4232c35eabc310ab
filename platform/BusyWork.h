#pragma once

#include <functional>
#include <string>

class QAbstractButton;
class QWidget;

namespace velmora::platform {

// The one way out the user keeps while work runs: Escape in `window` or a click on `button`
// (either may be null) calls `cancel` on the user-interface thread; the event itself is still
// dropped, so the window does not close under the work.
struct CancelWatch {
    QWidget* window = nullptr;
    QAbstractButton* button = nullptr;
    std::function<void()> cancel;
};

// The wait cursor over every window while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Runs work on a worker thread while a local event loop on the user-interface thread keeps
// every window painting and timers firing. User input (mouse, keyboard, wheel, touch, close)
// to every window is discarded until the work ends. An exception thrown by the work is
// rethrown here. The work must never touch a widget: it hands such steps to postToUi.
// Must be called on the user-interface thread. With `watch`, Escape or the button asks the
// work to stop (it is the work's business to look and end early).
void runBlockingWork(const std::function<void()>& work, const CancelWatch& watch = {});

// What a cancellable wait shows and how it is ended.
struct WaitNotice {
    std::string title;   // the small window's caption (Windows-1252)
    std::string awaited; // what the work waits for, said in a sentence (Windows-1252)
    // Called once, on this thread, when the user presses Cancel or Esc in the window (or closes
    // it); it must make the work end soon.
    std::function<void()> cancel;
};

// As runBlockingWork, with a small window that says what is awaited and has a Cancel button:
// the one window that takes input while the work runs. Gone when the work has ended.
void runBlockingWork(const std::function<void()>& work, const WaitNotice& notice);

// Queues a step to the user-interface thread (inside runBlockingWork's loop), for example to
// move a progress bar. Safe from any thread. An exception from the step is rethrown by the
// runBlockingWork that is running (after its work ends), unless the work itself threw; when no
// work is running, the step runs as a command (runCommand).
void postToUi(std::function<void()> step);

// From the work runBlockingWork runs: runs `step` on the user-interface thread with user input
// let through and the normal cursor shown, for a question the user must answer, and returns
// when it is done, rethrowing what it threw. Called on the user-interface thread, it just runs
// the step.
void runOnUiAndWait(const std::function<void()>& step);

} // namespace velmora::platform
