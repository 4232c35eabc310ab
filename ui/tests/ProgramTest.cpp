// The velmora program as a shell starts it: its own options answer without a window, and
// without a window system it says so in one line instead of aborting.
#include "testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program with `environment` (env(1) arguments) and a home folder of its own.
Outcome runProgram(const test::TempDir& work, const std::string& environment, const std::string& args)
{
    const fs::path home = work / "home";
    fs::create_directories(home);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" + home.string() + "' " +
                                environment + " '" + VELMORA_WIZARD_PROGRAM + "' " + args + " >'" +
                                (work / "out").string() + "' 2>'" + (work / "err").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), test::readFile(work / "out"),
            test::readFile(work / "err")};
}

TEST(Program, HelpAndVersionPrintAndExitWithoutAWindow)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--help", "usage: velmora [--help] [--version]"},
        {"-h", "usage: velmora [--help] [--version]"},
        {"--version", "velmora " VELMORA_VERSION "\n"},
        {"-platform offscreen --version", "velmora " VELMORA_VERSION "\n"},
    };
    for (const auto& [args, start] : cases) {
        test::TempDir work;
        const Outcome run = runProgram(work, "", args);
        EXPECT_EQ(run.status, 0) << args << ": " << run.err;
        EXPECT_THAT(run.out, ::testing::StartsWith(start)) << args;
        EXPECT_EQ(run.err, "") << args;
        EXPECT_TRUE(fs::is_empty(work / "home")) << args << ": no output folder was made";
    }
}

TEST(Program, WithoutAWindowSystemSaysSoInOneLine)
{
    const char* expected = "velmora: a graphical session is needed to open the wizard window, and none could be "
                           "reached (velmora-build writes the site without one)\n";
    // No display at all; a display that is not there; a window system Qt does not have.
    for (const char* environment : {"", "DISPLAY=:97531", "QT_QPA_PLATFORM=nosuchplatform"}) {
        test::TempDir work;
        const Outcome run = runProgram(work, environment, "");
        EXPECT_EQ(run.status, 1) << environment;
        EXPECT_EQ(run.err, expected) << environment;
        EXPECT_EQ(run.out, "") << environment;
    }
}

} // namespace
} // namespace velmora
