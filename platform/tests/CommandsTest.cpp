/*
 * Tests that runCommand ends any command whose exception escapes with exactly one Stop box, that
 * clicks wired with onClicked take the same path without closing the dialog, and that shell
 * targets become URLs, with a failed launch reported in a Warning box. The message seam records
 * each box instead of showing it, and setNextAnswer queues the reply that box will get; the
 * fixture clears the seam before and after each test so no test counts another's boxes. The shell
 * open recorder stands in for the launcher, and passing false as its second argument makes each
 * launch fail while still recording it.
 */
#include "platform/Commands.h"

#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora::platform {
namespace {

class CommandsTest : public testing::Test {
protected:
    void SetUp() override { clearMessageSeam(); }
    void TearDown() override { clearMessageSeam(); }
};

// The what() text is empty, so the box is expected to fall back to the same generic text as a
// thrown int.
struct NoDescription : std::exception {
    const char* what() const noexcept override { return ""; }
};

TEST_F(CommandsTest, AnEscapingErrorEndsTheCommandWithAStopBox)
{
    struct Case {
        std::function<void()> command;
        std::string text;
    };
    // Each case pairs a throwing command with the exact text its box must carry.
    const Case cases[] = {
        {[] { throw std::runtime_error("Cannot save /tmp/x.dat: Permission denied"); },
         "Cannot save /tmp/x.dat: Permission denied"},
        {[] { throw 42; }, "Internal application error."},
        {[] { throw NoDescription(); }, "Internal application error."},
        // A system message or file name in UTF-8 reaches the box as the same characters.
        {[] { throw std::runtime_error("Cannot open caf\xC3\xA9.dat"); }, "Cannot open caf\xE9.dat"},
        // Our own texts are Windows-1252 already.
        {[] { throw std::runtime_error("caf\xE9"); }, "caf\xE9"},
    };
    for (const Case& c : cases) {
        // Cleared per case so the size check counts only this case's box.
        clearMessageSeam();
        setNextAnswer(MessageAnswer::Ok);
        bool after = false;
        runCommand(nullptr, [&] {
            c.command();
            after = true;
        });
        // The command stops at its throw, and runCommand swallows the exception rather than
        // rethrowing, since the loop goes on.
        EXPECT_FALSE(after);
        ASSERT_EQ(shownMessages().size(), 1u) << c.text;
        EXPECT_EQ(shownMessages()[0].text, c.text);
        EXPECT_EQ(shownMessages()[0].icon, MessageIcon::Stop);
        EXPECT_EQ(shownMessages()[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(shownMessages()[0].caption, "platform_tests");
    }
    // A command that returns normally runs and adds no box, so the count stays at the one left by
    // the last case.
    bool ran = false;
    runCommand(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shownMessages().size(), 1u);
}

// A default push button that can take clicks and a label, id 1001, that onClicked must refuse.
constexpr ControlSpec buttons[] = {
    {1, ControlKind::PushButton, {10, 10, 50, 14}, "CREATE", DefaultButton},
    {1001, ControlKind::Label, {10, 30, 50, 14}, "Label"},
};

TEST_F(CommandsTest, ClicksRunThroughTheDispatchAndTheWindowStaysUsable)
{
    QDialog dialog;
    buildDialog(dialog, DialogTemplate{102, "Dispatch", 100, 60, buttons});
    dialog.show();
    int runs = 0;
    // The handler throws on every click; the loop proves the dialog survives and the same button
    // still runs a second time.
    onClicked(dialog, 1, [&] {
        ++runs;
        throw std::runtime_error("Profile ends early");
    });
    for (int click = 1; click <= 2; ++click) {
        setNextAnswer(MessageAnswer::Ok);
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
        EXPECT_EQ(runs, click);
        // The seam is not cleared inside the loop, so the count grows by one per click.
        ASSERT_EQ(shownMessages().size(), static_cast<std::size_t>(click));
        EXPECT_EQ(shownMessages().back().text, "Profile ends early");
        EXPECT_TRUE(dialog.isVisible());
    }
    // onClicked throws invalid_argument both for a control that is not a button and for an id with
    // no control.
    EXPECT_THROW(onClicked(dialog, 1001, [] {}), std::invalid_argument);
    EXPECT_THROW(onClicked(dialog, 4242, [] {}), std::invalid_argument);
}

TEST(Shell, FilesBecomeFileAddressesAndAddressesStay)
{
    EXPECT_EQ(shellUrl("http://www.example.com/a?b=c"), QUrl("http://www.example.com/a?b=c"));
    EXPECT_EQ(shellUrl("https://secure.example.org/"), QUrl("https://secure.example.org/"));
    EXPECT_EQ(shellUrl("mailto:shop@example.com"), QUrl("mailto:shop@example.com"));
    EXPECT_EQ(shellUrl("www.example.com"), QUrl("http://www.example.com"));
    EXPECT_EQ(shellUrl("/home/u/VelmoraP/index.html"), QUrl::fromLocalFile("/home/u/VelmoraP/index.html"));
    // The # is percent-escaped so it is not read as a fragment, while the space stays as it is in
    // toString.
    EXPECT_EQ(shellUrl("/tmp/a b#1.html").toString(), "file:///tmp/a b%231.html");
    EXPECT_TRUE(shellUrl("result.html").isLocalFile());
    // A relative name is resolved to an absolute local path.
    EXPECT_TRUE(QDir::isAbsolutePath(shellUrl("result.html").toLocalFile()));

    std::vector<std::string> opened;
    // shellOpen hands the recorder the target string as given, not the URL made from it.
    setShellOpenRecorder([&](const std::string& what) { opened.push_back(what); });
    shellOpen("/home/u/VelmoraP/index.html");
    shellOpen("http://www.example.com");
    setShellOpenRecorder({});
    EXPECT_EQ(opened, (std::vector<std::string>{"/home/u/VelmoraP/index.html", "http://www.example.com"}));
}

TEST(Shell, WhatNothingOpensIsNamedInABox)
{
    clearMessageSeam();
    std::vector<std::string> opened;
    setShellOpenRecorder([&](const std::string& what) { opened.push_back(what); });
    // With the recorder reporting success, nothing is shown.
    openInBrowser(nullptr, "/home/u/VelmoraP/index.html");
    EXPECT_TRUE(shownMessages().empty()) << "opened: nothing to say";

    // No launcher: the box names the page as a path, or the address, to open by hand.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/VelmoraP/index.html", "/home/u/VelmoraP/index.html"},
        {"result.html", QDir::current().absoluteFilePath("result.html").toStdString()},
        {"www.example.com", "http://www.example.com"},
    };
    // false makes each launch fail, so every case must produce one Warning box naming the target.
    setShellOpenRecorder([&](const std::string& what) { opened.push_back(what); }, false);
    for (const auto& [target, named] : cases) {
        clearMessageSeam();
        setNextAnswer(MessageAnswer::Ok);
        openInBrowser(nullptr, target);
        ASSERT_EQ(shownMessages().size(), 1u) << target;
        EXPECT_EQ(shownMessages()[0].text,
                  "No program could be started to open this in your web browser:\r\n\r\n" + named +
                      "\r\n\r\nOpen it in your browser by hand. (With the xdg-utils package installed, Velmora "
                      "opens it for you.)");
        EXPECT_EQ(shownMessages()[0].icon, MessageIcon::Warning);
    }
    setShellOpenRecorder({});
    clearMessageSeam();
    // Four: the one successful open plus three failed attempts, showing the recorder is still
    // called when launching fails.
    EXPECT_EQ(opened.size(), 4u);
}

} // namespace
} // namespace velmora::platform
