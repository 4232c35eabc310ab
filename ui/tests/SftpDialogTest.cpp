// The Upload Gateway with "sftp://" in the server box: an unknown host key is a Yes/No question
// the user answers in a box that takes input while the upload waits.
#include "WizardTestSupport.h"

#include "net/NetSettings.h"
#include "platform/MessageBox.h"
#include "publish/UploadSite.h"
#include "testsupport/SftpTestServer.h"
#include "ui/UploadDlg.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

using namespace velmora;
using platform::control;

namespace {

namespace fs = std::filesystem;

bool startsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

// A home and data folder of its own, an SFTP server on loopback, and the dialog filled in for it.
struct SftpRig {
    testkit::TempDir home;
    testkit::ScopedVariable homeVariable{"HOME", home.path().string()};
    testkit::ScopedVariable dataVariable{"XDG_DATA_HOME", (home.path() / "data").string()};
    testkit::SftpTestServer server{"bob", "secret"};
    testkit::TempDir folder;
    CUploadDlg dialog;

    SftpRig()
    {
        net::Settings network;
        network.addConnectTo(server.connectTo("sftp.example.test"));
        dialog.setNetwork(network);
        fs::create_directories(server.root() / "www");
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder.path() / entry.local, std::string(entry.local));
        dialog.setOutputFolder(folder.path());
        dialog.show();
        const std::pair<int, const char*> typed[] = {{uploadId::server, "sftp://sftp.example.test"},
                                                     {uploadId::user, "bob"},
                                                     {uploadId::password, "secret"},
                                                     {uploadId::directory, "/www"}};
        for (const auto& [id, text] : typed)
            control<QLineEdit>(dialog, id)->setText(text);
    }

    // Answers the question box by clicking its button (so input must reach it), then presses
    // OK on the box that ends the upload. Says whether the question came.
    bool uploadAnswering(QMessageBox::StandardButton answer)
    {
        const auto isQuestion = [](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            return box && box->button(QMessageBox::Yes);
        };
        const auto answered = platform::test::whenModal(
            [answer](QWidget& w) {
                platform::test::whenModal([](QWidget& outcome) { QTest::keyClick(&outcome, Qt::Key_Return); });
                QTest::mouseClick(qobject_cast<QMessageBox*>(&w)->button(answer), Qt::LeftButton);
            },
            250, isQuestion);
        QTest::mouseClick(control<QPushButton>(dialog, uploadId::upload), Qt::LeftButton);
        return *answered;
    }
};

} // namespace

class SftpDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { platform::clearMessageSeam(); }
    void cleanup() { platform::clearMessageSeam(); }

    void noToTheUnknownKeySendsNothingYesSendsTheSiteAndRemembersTheKey()
    {
        SftpRig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.dialog));
        QVERIFY(rig.uploadAnswering(QMessageBox::No));
        auto shown = platform::shownMessages();
        QCOMPARE(shown.size(), std::size_t{2});
        QCOMPARE(shown[0].caption, std::string("Upload Gateway"));
        QCOMPARE(shown[0].buttons, platform::MessageButtons::YesNo);
        QCOMPARE(shown[0].icon, platform::MessageIcon::Question);
        QVERIFY2(shown[0].text.find(rig.server.hostKey().fingerprint) != std::string::npos, shown[0].text.c_str());
        // The refusal alone: "Please try again" would invite retrying a security stop.
        QVERIFY2(startsWith(shown[1].text, "The key of the server"), shown[1].text.c_str());
        QVERIFY2(shown[1].text.find("was not trusted") != std::string::npos, shown[1].text.c_str());
        QVERIFY(!fs::exists(rig.server.root() / "www" / "index.html"));

        platform::clearMessageSeam();
        QVERIFY(rig.uploadAnswering(QMessageBox::Yes));
        shown = platform::shownMessages();
        QCOMPARE(shown.size(), std::size_t{2});
        QCOMPARE(shown[1].text, std::string("Upload Successful"));
        QCOMPARE(testkit::readFile(rig.server.root() / "www" / "index.html"), std::string("index.html"));
        QVERIFY(startsWith(testkit::readFile(rig.home.path() / "data" / "velmora" / "known_hosts"),
                           "sftp.example.test ssh-ed25519 "));

        // Known now: the next upload asks nothing.
        platform::clearMessageSeam();
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTest::mouseClick(control<QPushButton>(rig.dialog, uploadId::upload), Qt::LeftButton);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].text, std::string("Upload Successful"));
    }
};

VELMORA_WIZARD_TEST_MAIN(SftpDialogTest)
#include "SftpDialogTest.moc"
