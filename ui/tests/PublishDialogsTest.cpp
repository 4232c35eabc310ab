#include "ui/PromoteDlg.h"
#include "ui/UploadDlg.h"

#include "platform/DialogBuilder.h"
#include "platform/DialogUnits.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/tests/ModalDriver.h"
#include "publish/InternetLink.h"
#include "publish/PromotionEndpoints.h"
#include "publish/UploadSite.h"
#include "publish/tests/NetTestKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::control;
using platform::DluRect;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

struct Place {
    int id;
    DluRect rect;
    const char* caption;  // buttons, labels, check boxes, group boxes; nullptr for the rest
};

void expectPlaces(QDialog& dialog, std::span<const Place> places, bool visible)
{
    const platform::DialogUnits units(platform::dialogFont());
    for (const Place& place : places) {
        QWidget* widget = control<QWidget>(dialog, place.id);
        ASSERT_NE(widget, nullptr) << place.id;
        const QRect expected = units.toPixels(place.rect);
        if (qobject_cast<QCheckBox*>(widget)) {
            // A check box may grow to show its box and caption whole, on the same line.
            EXPECT_EQ(widget->x(), expected.x()) << place.id;
            EXPECT_EQ(widget->geometry().center().y(), expected.center().y()) << place.id;
            EXPECT_GE(widget->width(), expected.width()) << place.id;
        } else {
            EXPECT_EQ(widget->geometry(), expected) << place.id;
        }
        EXPECT_EQ(widget->isVisible(), visible) << place.id;
        if (place.caption) {
            EXPECT_EQ(platform::controlText(dialog, place.id), place.caption) << place.id;
        }
    }
}

void show(QDialog& dialog)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Each test starts from default network settings, an empty message seam and a shell that
// records instead of opening, and leaves them as it found them.
class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = net::settings();
        net::settings() = net::Settings{};
        net::settings().connectTimeout = 2s;
        net::settings().stallTimeout = 5s;
        platform::clearMessageSeam();
        platform::setShellOpenRecorder([this](const std::string& what) { opened_.push_back(what); });
    }
    void TearDown() override
    {
        platform::setShellOpenRecorder({});
        platform::clearMessageSeam();
        net::settings() = saved_;
    }

    std::vector<std::string> opened_;

private:
    net::Settings saved_;
};

// The close paths every dialog has: its Cancel/Close button, Escape and the close box, each
// from exec() with no parent.
template <class Dialog>
void expectEveryCloseEndsExec(int cancelId)
{
    const std::function<void(QWidget&)> closers[] = {
        [cancelId](QWidget& w) { QTest::mouseClick(control<QPushButton>(w, cancelId), Qt::LeftButton); },
        [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](QWidget& w) { w.close(); },
    };
    for (const auto& close : closers) {
        Dialog dialog;
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        const auto done = platform::test::whenModal(close);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(*done);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// ---- Upload Gateway ----------------------------------------------------------------------

constexpr Place uploadPlaces[] = {
    {uploadId::upload, {47, 154, 58, 14}, "Upload"},
    {uploadId::cancel, {142, 154, 60, 14}, "Cancel"},
    {uploadId::serverLabel, {15, 15, 45, 15}, "Site Address"},
    {uploadId::userLabel, {15, 35, 45, 15}, "Username"},
    {uploadId::passwordLabel, {15, 55, 45, 15}, "Password"},
    {uploadId::directoryLabel, {15, 75, 45, 20}, "Destination Directory"},
    {uploadId::server, {70, 15, 115, 15}, ""},
    {uploadId::user, {70, 35, 115, 15}, ""},
    {uploadId::password, {70, 55, 115, 15}, ""},
    {uploadId::directory, {70, 75, 115, 14}, ""},
    {uploadId::directoryHint, {15, 95, 216, 20},
     "Please note that the Destination Directory should begin with a slash (/) followed by the path.  For "
     "example, /home/www/pages."},
    {uploadId::statusLabel, {9, 135, 51, 15}, "Upload Status"},
    {uploadId::progress, {70, 135, 115, 15}, nullptr},
    {uploadId::hostingCustomer, {30, 115, 155, 9}, nullptr},
};

TEST_F(DialogTest, UploadGatewayOpensWithEveryControlInPlaceEmptyAndUnticked)
{
    CUploadDlg dialog;
    show(dialog);
    const platform::DialogUnits units(platform::dialogFont());
    EXPECT_EQ(dialog.windowTitle(), "Upload Gateway");
    EXPECT_EQ(dialog.size(), units.toPixels(238, 175));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    expectPlaces(dialog, uploadPlaces, true);
    EXPECT_TRUE(control<QPushButton>(dialog, uploadId::upload)->isDefault());
    EXPECT_EQ(control<QLineEdit>(dialog, uploadId::password)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QLineEdit>(dialog, uploadId::server)->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(control<QCheckBox>(dialog, uploadId::hostingCustomer)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, uploadId::hostingCustomer)->text().isEmpty());
    auto* bar = control<QProgressBar>(dialog, uploadId::progress);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(control<QLineEdit>(dialog, uploadId::server)->hasFocus());
}

TEST_F(DialogTest, UploadGatewayClosesByCancelEscapeAndTheCloseBox)
{
    expectEveryCloseEndsExec<CUploadDlg>(uploadId::cancel);
}

class UploadDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        net::settings().addConnectTo(server_.connectTo("ftp.example.test"));
        fs::create_directories(server_.root() / "www");
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder_ / entry.local, std::string(entry.local));
        dialog_.setOutputFolder(folder_.path());
        show(dialog_);
        type(uploadId::server, "ftp.example.test");
        type(uploadId::user, "bob");
        type(uploadId::password, "secret");
        type(uploadId::directory, "/www");
    }
    void type(int id, const char* text)
    {
        auto* edit = control<QLineEdit>(dialog_, id);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    testkit::FtpTestServer server_{"bob", "secret", testkit::FtpQuirks{.slow = {"freq.html"}}};
    testkit::TempDir folder_;
    CUploadDlg dialog_;
};

TEST_F(UploadDialogTest, EnterInAnEditUploadsTheBarMovesBetweenFilesAndTheDialogStaysOpen)
{
    auto* bar = control<QProgressBar>(dialog_, uploadId::progress);
    QSignalSpy moves(bar, &QProgressBar::valueChanged);
    platform::setNextAnswer(platform::MessageAnswer::Ok);
    QTest::keyClick(control<QLineEdit>(dialog_, uploadId::password), Qt::Key_Return);

    ASSERT_EQ(platform::shownMessages().size(), 1u);
    EXPECT_EQ(platform::shownMessages()[0].text, "Upload Successful");
    EXPECT_EQ(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(testkit::readFile(server_.root() / "www" / "index.html"), "index.html");
    EXPECT_FALSE(fs::exists(server_.root() / "www" / "shop"));
    std::vector<int> values;
    for (const auto& move : moves)
        values.push_back(move.at(0).toInt());
    EXPECT_THAT(values, Contains(55));
    EXPECT_THAT(values, Contains(100));
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 150);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(platform::controlText(dialog_, uploadId::password), "secret");

    // A second upload in the same opening climbs from 1 to 146 of 1..150.
    moves.clear();
    platform::setNextAnswer(platform::MessageAnswer::Ok);
    QTest::mouseClick(control<QPushButton>(dialog_, uploadId::upload), Qt::LeftButton);
    values.clear();
    for (const auto& move : moves)
        values.push_back(move.at(0).toInt());
    EXPECT_THAT(values, Contains(146));
    EXPECT_EQ(platform::shownMessages().size(), 2u);
}

TEST_F(UploadDialogTest, WhileAFileIsOnItsWayTheWindowPaintsTheBarAndTakesNoInput)
{
    // The server takes freq.html, the third file, only after 0.4 s: meanwhile the interface
    // thread runs, shows the bar at 5 + 2 x 10, and drops what the user types.
    auto* bar = control<QProgressBar>(dialog_, uploadId::progress);
    auto* server = control<QLineEdit>(dialog_, uploadId::server);
    std::vector<int> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        seen.push_back(bar->value());
        QTest::keyClick(server, Qt::Key_X);
    });
    watch.start(50);
    platform::setNextAnswer(platform::MessageAnswer::Ok);
    QTest::mouseClick(control<QPushButton>(dialog_, uploadId::upload), Qt::LeftButton);
    watch.stop();

    EXPECT_GE(std::count(seen.begin(), seen.end(), 25), 3) << "the bar stood at 25 while freq.html waited";
    EXPECT_EQ(platform::controlText(dialog_, uploadId::server), "ftp.example.test") << "typing was excluded";
    ASSERT_EQ(platform::shownMessages().size(), 1u);
    EXPECT_EQ(platform::shownMessages()[0].text, "Upload Successful");
}

TEST_F(UploadDialogTest, AWrongPasswordShowsTheCongestionBoxAndLeavesTheBar)
{
    control<QLineEdit>(dialog_, uploadId::password)->clear();
    type(uploadId::password, "wrong");
    platform::setNextAnswer(platform::MessageAnswer::Ok);
    QTest::keyClick(control<QLineEdit>(dialog_, uploadId::server), Qt::Key_Return);
    ASSERT_EQ(platform::shownMessages().size(), 1u);
    EXPECT_EQ(platform::shownMessages()[0].text,
              "Internet Congestion! The site could not be contacted.  Please try again.");
    EXPECT_EQ(platform::shownMessages()[0].caption, "ERROR!");
    EXPECT_EQ(platform::shownMessages()[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(control<QProgressBar>(dialog_, uploadId::progress)->value(), 0);
    EXPECT_TRUE(dialog_.isVisible());
}

// ---- Promotion Links ---------------------------------------------------------------------

constexpr Place promoteShown[] = {
    {promoteId::googleLabel, {38, 10, 50, 14}, "Google"},
    {promoteId::name, {93, 10, 150, 14}, nullptr},
    {promoteId::alexaLabel, {38, 30, 50, 14}, "Alexa"},
    {promoteId::email, {93, 30, 150, 14}, nullptr},
    {promoteId::seoLabel, {38, 50, 50, 14}, "Promotion/Seo"},
    {promoteId::keyword3, {93, 50, 150, 14}, nullptr},
    {promoteId::emailOptimizeLabel, {38, 70, 50, 14}, "Email optimize"},
    {promoteId::title, {93, 70, 150, 14}, nullptr},
    {promoteId::submitterLabel, {38, 90, 50, 14}, "Site submitter"},
    {promoteId::description, {93, 90, 150, 14}, nullptr},
    {promoteId::close, {38, 114, 205, 16}, "Close"},
};

constexpr int kCheckBoxes[] = {promoteId::lycos,        promoteId::magellan,     promoteId::searchHound,
                               promoteId::altaVista,    promoteId::excite,       promoteId::webCrawler,
                               promoteId::ffaLinkPages, promoteId::awards,       promoteId::marketingCourse,
                               promoteId::newsletter};

TEST_F(DialogTest, PromotionLinksShowsFiveAddressesAndHidesATickedSubmissionPanel)
{
    CPromoteDlg dialog;
    show(dialog);
    const platform::DialogUnits units(platform::dialogFont());
    EXPECT_EQ(dialog.windowTitle(), "Promotion Links");
    EXPECT_EQ(dialog.size(), units.toPixels(281, 142));
    expectPlaces(dialog, promoteShown, true);
    const int addressEdits[] = {promoteId::name, promoteId::email, promoteId::keyword3, promoteId::title,
                                    promoteId::description};
    for (std::size_t i = 0; i < std::size(addressEdits); ++i)
        EXPECT_EQ(platform::controlText(dialog, addressEdits[i]), promotionEndpoints.shownAddresses[i]);
    EXPECT_TRUE(control<QLineEdit>(dialog, promoteId::name)->hasFocus());

    for (const int id : {promoteId::url, promoteId::keywordsLabel, promoteId::keyword1, promoteId::keyword2,
                          promoteId::progress, promoteId::submit})
        EXPECT_FALSE(control<QWidget>(dialog, id)->isVisible()) << id;
    EXPECT_EQ(platform::controlText(dialog, promoteId::url), "http://");
    EXPECT_EQ(platform::controlText(dialog, promoteId::keyword1), "");
    EXPECT_EQ(platform::controlText(dialog, promoteId::keyword2), "");
    EXPECT_EQ(platform::controlText(dialog, promoteId::submit), "Submit My Site Now");
    EXPECT_TRUE(control<QPushButton>(dialog, promoteId::submit)->isDefault());
    for (const int id : kCheckBoxes) {
        EXPECT_TRUE(platform::isChecked(dialog, id)) << id;
        EXPECT_FALSE(control<QWidget>(dialog, id)->isVisible()) << id;
    }
    const auto* group = dialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Submit To");
    EXPECT_FALSE(group->isVisible());
    auto* bar = control<QProgressBar>(dialog, promoteId::progress);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(DialogTest, PromotionLinksClosesByCloseEscapeAndTheCloseBox)
{
    expectEveryCloseEndsExec<CPromoteDlg>(promoteId::close);
}

class PromoteDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        net::settings().addConnectTo(":80:127.0.0.1:" + std::to_string(server_.port()));
        show(dialog_);
    }

    testkit::HttpTestServer server_{
        [](const testkit::RecordedRequest&) { return testkit::Answer::reply(testkit::httpReply(200, "OK", "")); }};
    testkit::TempDir work_;
    testkit::ScopedCurrentDir inWork_{work_.path()};
    CPromoteDlg dialog_;
};

TEST_F(PromoteDialogTest, EnterInAnEditSubmitsWritesTheReportAndOpensIt)
{
    auto* bar = control<QProgressBar>(dialog_, promoteId::progress);
    QSignalSpy moves(bar, &QProgressBar::valueChanged);
    QTest::keyClick(control<QLineEdit>(dialog_, promoteId::title), Qt::Key_Return);

    EXPECT_EQ(server_.requests().size(), 17u);
    EXPECT_THAT(opened_, ElementsAre("result.html"));
    EXPECT_TRUE(testkit::readFile(work_.path() / "result.html").ends_with("</table></div></body></html>"));
    std::vector<int> values;
    for (const auto& move : moves)
        values.push_back(move.at(0).toInt());
    EXPECT_THAT(values, Contains(25));
    EXPECT_EQ(bar->maximum(), 30);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_THAT(platform::shownMessages(), IsEmpty());
    EXPECT_TRUE(dialog_.isVisible());
}

TEST_F(PromoteDialogTest, AnInternetFailureShowsTheStopBoxAndOpensNothing)
{
    testkit::RefusingPort refusing;
    net::settings().clearConnectTo();
    net::settings().addConnectTo(":80:127.0.0.1:" + std::to_string(refusing.port()));
    platform::setNextAnswer(platform::MessageAnswer::Ok);
    QTest::keyClick(control<QLineEdit>(dialog_, promoteId::name), Qt::Key_Enter, Qt::KeypadModifier);

    ASSERT_EQ(platform::shownMessages().size(), 1u);
    EXPECT_EQ(platform::shownMessages()[0].text, "Couldn't connect to server");
    EXPECT_EQ(platform::shownMessages()[0].icon, platform::MessageIcon::Stop);
    EXPECT_THAT(opened_, IsEmpty());
    EXPECT_EQ(testkit::readFile(work_.path() / "result.html").find("<tr><td width=50%>Award"), std::string::npos);
    EXPECT_EQ(control<QProgressBar>(dialog_, promoteId::progress)->value(), 5);
    EXPECT_TRUE(dialog_.isVisible());
}

} // namespace
} // namespace velmora
