// The Upload Gateway with "sftp://" in the server box: an unknown host key is a Yes/No question
// the user answers in a box that takes input while the upload waits.
#include "ui/UploadDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/MessageBox.h"
#include "platform/tests/ModalDriver.h"
#include "publish/UploadSite.h"
#include "testsupport/SftpTestServer.h"
#include "net/NetSettings.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using platform::control;
using testing::HasSubstr;
using testing::StartsWith;
using testkit::ScopedVariable;

class SftpDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::clearMessageSeam();
        net::Settings network;
        network.addConnectTo(server_.connectTo("sftp.example.test"));
        dialog_.setNetwork(network);
        fs::create_directories(server_.root() / "www");
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder_.path() / entry.local, std::string(entry.local));
        dialog_.setOutputFolder(folder_.path());
        dialog_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
        const std::pair<int, const char*> typed[] = {
            {1168, "sftp://sftp.example.test"}, {1169, "bob"}, {1170, "secret"}, {1171, "/www"}};
        for (const auto& [id, text] : typed)
            control<QLineEdit>(dialog_, id)->setText(text);
    }
    void TearDown() override { platform::clearMessageSeam(); }

    // Answers the question box by clicking its button (so input must reach it), then presses
    // OK on the box that ends the upload.
    void uploadAnswering(QMessageBox::StandardButton answer)
    {
        const auto isQuestion = [](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            return box && box->button(QMessageBox::Yes);
        };
        const auto answered = platform::test::whenModal(
            [answer](QWidget& w) {
                platform::test::whenModal([](QWidget& outcome) {
                    QTest::keyClick(&outcome, Qt::Key_Return);
                });
                QTest::mouseClick(qobject_cast<QMessageBox*>(&w)->button(answer), Qt::LeftButton);
            },
            250, isQuestion);
        QTest::mouseClick(control<QPushButton>(dialog_, 1), Qt::LeftButton);
        EXPECT_TRUE(*answered);
    }

    testkit::TempDir home_;
    ScopedVariable homeVariable_{"HOME", home_.path().string()};
    ScopedVariable dataVariable_{"XDG_DATA_HOME", (home_.path() / "data").string()};
    testkit::SftpTestServer server_{"bob", "secret"};
    testkit::TempDir folder_;
    CUploadDlg dialog_;
};

TEST_F(SftpDialogTest, NoToTheUnknownKeySendsNothingYesSendsTheSiteAndRemembersTheKey)
{
    uploadAnswering(QMessageBox::No);
    auto shown = platform::shownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Upload Gateway");
    EXPECT_EQ(shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(shown[0].icon, platform::MessageIcon::Question);
    EXPECT_THAT(shown[0].text, HasSubstr(server_.hostKey().fingerprint));
    EXPECT_THAT(shown[1].text, StartsWith(std::string(kUploadNotContacted)));
    EXPECT_THAT(shown[1].text, HasSubstr("was not trusted"));
    EXPECT_FALSE(fs::exists(server_.root() / "www" / "index.html"));

    platform::clearMessageSeam();
    uploadAnswering(QMessageBox::Yes);
    shown = platform::shownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Upload Successful");
    EXPECT_EQ(testkit::readFile(server_.root() / "www" / "index.html"), "index.html");
    EXPECT_THAT(testkit::readFile(home_.path() / "data" / "velmora" / "known_hosts"), StartsWith("sftp.example.test ssh-ed25519 "));

    // Known now: the next upload asks nothing.
    platform::clearMessageSeam();
    platform::setNextAnswer(platform::MessageAnswer::Ok);
    QTest::mouseClick(control<QPushButton>(dialog_, 1), Qt::LeftButton);
    ASSERT_EQ(platform::shownMessages().size(), 1u);
    EXPECT_EQ(platform::shownMessages()[0].text, "Upload Successful");
}

} // namespace
} // namespace velmora
