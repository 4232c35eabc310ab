#pragma once

#include <functional>
#include <string>

class QAbstractButton;
class QWidget;

namespace velmora::platform {

// The one way out the user keeps while work runs in `window`: Escape in it, its close box and
// a click on `button` (or Space or Enter on it) call `cancel` on the user-interface thread
// instead of closing the window under the work. Either may be null; without a window, the work
// pauses the active window.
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

// Runs work on a thread of its own while the user-interface thread keeps every window painting
// and timers firing, and returns when it has ended. The watched window takes no input but the
// watched ways out: its other controls are disabled until the work ends. An exception thrown by
// the work is rethrown here. The work must never touch a widget: it hands such steps to
// postToUi. Must be called on the user-interface thread. With `watch`, Escape or the button
// asks the work to stop (it is the work's business to look and end early). When the program is
// asked to end (QCoreApplication::exit) the wait ends, asks the work to stop the same way and
// waits for it.
void runBlockingWork(const std::function<void()>& work, const CancelWatch& watch = {});

// What a cancellable wait shows and how it is ended.
struct WaitNotice {
    std::string title;   // the small window's caption (Windows-1252)
    std::string awaited; // what the work waits for, said in a sentence (Windows-1252)
    // Called once, on this thread, when the user presses Cancel or Esc in the window (or closes
    // it); it must make the work end soon.
    std::function<void()> cancel;
};

// As runBlockingWork, with a small window, modal to the active window, that says what is
// awaited and has a Cancel button: the one window that takes input while the work runs. Gone
// when the work has ended.
void runBlockingWork(const std::function<void()>& work, const WaitNotice& notice);

// Queues a step to the user-interface thread (inside runBlockingWork's wait), for example to
// move a progress bar. Safe from any thread. From a work, its steps run in order before its
// runBlockingWork returns, and an exception from one is rethrown there (after the work ends),
// unless the work itself threw; from elsewhere, the step runs as a command (runCommand).
void postToUi(std::function<void()> step);

// From the work runBlockingWork runs: runs `step` on the user-interface thread with the normal
// cursor shown, for a question the user must answer in a modal box, and returns when it is
// done, rethrowing what it threw. Called on the user-interface thread, it just runs the step.
void runOnUiAndWait(const std::function<void()>& step);

} // namespace velmora::platform
