#pragma once

#include "model/SiteProfile.h"

#include <QApplication>
#include <QIcon>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace velmora::ui {

// Makes the built-in pictures (":/pictures/...") available; safe to call more than once.
void loadPictures();

// The program icon (resource 128) in all its sizes.
QIcon programIcon();

// The program's own options, answered before any window: --help and --version print on `out`
// and give the exit status. Nothing for any other command line, which goes on to Qt (its own
// options, such as "-platform offscreen", apply).
std::optional<int> answerCommandLine(const std::vector<std::string>& args, std::ostream& out);

// The application: Qt's application object and the one site record, which lives from
// start-up to exit and outlives the window.
class CVelmoraApp {
public:
    // Without a window system to show the wizard on, prints one line saying so and ends the
    // program with status 1.
    CVelmoraApp(int& argc, char** argv);

    // Runs the wizard window until it closes; returns the program's exit status.
    int InitInstance();

    SiteProfile& profile() { return profile_; }

private:
    QApplication application_;
    SiteProfile profile_;
};

} // namespace velmora::ui
