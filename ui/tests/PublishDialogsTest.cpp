// The publishing dialogs: Upload Gateway and Promotion Links, laid out by their own tables and
// driven against local servers (FTP by pyftpdlib, a recording web server).

#include "WizardTestSupport.h"

#include "net/NetSettings.h"
#include "platform/DialogUnits.h"
#include "publish/PromotionEndpoints.h"
#include "publish/UploadSite.h"
#include "testsupport/NetTestKit.h"
#include "ui/PitchDlg.h"
#include "ui/PromoteDlg.h"
#include "ui/UploadDlg.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>

using namespace velmora;
using namespace std::chrono_literals;
using platform::control;
using platform::ControlKind;
using platform::ControlSpec;

namespace {

namespace fs = std::filesystem;

// Gives a control's numeric id as text, so each failure message names the control that failed.
QString named(const ControlSpec& spec) { return QString::number(spec.id); }

// The dialog as its own table places it: title and fixed size; every control where the table
// puts it (a check box may grow to show its box and caption whole, on the same line), shown
// unless the table hides it, with the table's caption; every shown control inside the window,
// every hidden one at or below its lower edge; in the table, no two shown controls overlap and
// every label has a box (or bar) on its right.
void expectLaidOutByItsTable(QDialog& dialog, const platform::DialogTemplate& table)
{
    // Dialog units are turned into pixels through the dialog font, so every size and position
    // below is checked in pixels for the font in use.
    const platform::DialogUnits units(platform::dialogFont());
    QCOMPARE(dialog.windowTitle().toStdString(), std::string(table.caption));
    QCOMPARE(dialog.size(), units.toPixels(table.width, table.height));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

    std::vector<std::pair<ControlSpec, QRect>> shown;
    for (const ControlSpec& spec : table.controls) {
        // A table entry with a negative id is neither looked up nor checked.
        if (spec.id < 0)
            continue;
        QWidget* widget = control<QWidget>(dialog, spec.id);
        QVERIFY2(widget, qPrintable(named(spec)));
        const QRect expected = units.toPixels(spec.rect);
        // For a check box only the left edge is fixed: it may be wider than its table rectangle
        // and its height may change, as long as its vertical centre stays within one pixel of the
        // table's.
        if (spec.kind == ControlKind::CheckBox) {
            QCOMPARE(widget->x(), expected.x());
            // Centred on its line; a box that grew by an odd number of pixels sits half a pixel off.
            const int off = widget->geometry().center().y() - expected.center().y();
            QVERIFY2(std::abs(off) <= 1, qPrintable(named(spec)));
            QVERIFY2(widget->width() >= expected.width(), qPrintable(named(spec)));
        } else {
            // Every other kind must sit exactly on the table rectangle converted to pixels.
            QVERIFY2(widget->geometry() == expected, qPrintable(named(spec)));
        }
        // The Hidden style bit in the table decides whether the widget must be visible.
        const bool hidden = spec.style & platform::Hidden;
        QVERIFY2(widget->isVisible() == !hidden, qPrintable(named(spec)));
        // Only push buttons, labels, texts and check boxes must carry a caption; for them the text
        // read back from the dialog must equal the table's caption exactly.
        if (spec.kind == ControlKind::PushButton || spec.kind == ControlKind::Label || spec.kind == ControlKind::Text ||
            spec.kind == ControlKind::CheckBox) {
            QVERIFY2(!spec.caption.empty(), qPrintable(named(spec)));
            QCOMPARE(platform::controlText(dialog, spec.id), std::string(spec.caption));
        }
        if (hidden) {
            // A hidden control is parked at or below the window's lower edge, so its y is at least
            // the dialog height; a shown one must lie wholly inside the dialog's rectangle.
            QVERIFY2(widget->y() >= dialog.height(), qPrintable(named(spec)));
        } else {
            QVERIFY2(dialog.rect().contains(widget->geometry()), qPrintable(named(spec)));
            // The table rectangle is kept, not the widget's geometry, so the overlap and label
            // checks that follow judge the table itself.
            shown.emplace_back(spec, expected);
        }
    }
    // Each pair of shown controls is compared once, j always after i.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!shown[i].second.intersects(shown[j].second),
                     qPrintable(named(shown[i].first) + " and " + named(shown[j].first)));
        // Only labels go on to the beside-a-box check.
        if (shown[i].first.kind != ControlKind::Label)
            continue;
        const QRect label = shown[i].second;
        // A label passes if some shown edit or progress bar begins at or right of the label's
        // right edge and its top-to-bottom span covers the label's centre line; with a label at x
        // 10 and width 50, right() is 59, so a box starting at x 60 qualifies.
        const bool besideABox = std::any_of(shown.begin(), shown.end(), [&](const auto& other) {
            const bool box = other.first.kind == ControlKind::Edit || other.first.kind == ControlKind::ProgressBar;
            return box && other.second.left() >= label.right() && other.second.top() <= label.center().y() &&
                   label.center().y() <= other.second.bottom();
        });
        QVERIFY2(besideABox, qPrintable(named(shown[i].first)));
    }
}

// Waits until the window is both exposed and active, so simulated keys and focus checks reach it.
void show(QDialog& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// Collects the first argument of each valueChanged emission, in order, giving every value the bar
// passed through.
std::vector<int> positions(const QSignalSpy& moves)
{
    std::vector<int> values;
    for (const auto& move : moves)
        values.push_back(move.at(0).toInt());
    return values;
}

// Linear search of the collected bar values.
bool contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The close paths every dialog has: its Cancel/Close button, Escape and the close box, each
// from exec() with no parent.
template <class Dialog>
void expectEveryCloseEndsExec(int cancelId)
{
    // One closer per path, each applied to the dialog once it runs modally.
    const std::function<void(QWidget&)> closers[] = {
        [cancelId](QWidget& w) { QTest::mouseClick(control<QPushButton>(w, cancelId), Qt::LeftButton); },
        [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](QWidget& w) { w.close(); },
    };
    for (const auto& close : closers) {
        // A fresh dialog for each closer, and it must have no parent.
        Dialog dialog;
        QCOMPARE(dialog.parentWidget(), nullptr);
        // whenModal runs the closer once the dialog is modal; dereferencing its result says
        // whether that happened.
        const auto done = platform::test::whenModal(close);
        // exec() must return Rejected for every close path, and only after the closer ran.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(*done);
        QVERIFY(!dialog.isVisible());
    }
}

// How a server keeps an upload waiting: it takes the connection and never greets, it never
// answers the first file's STOR, or it never makes the active-mode data connection.
enum class Waiting { Silent, Stor, DataConnection };

// Short network time limits for every dialog of a test.
net::Settings shortWaits()
{
    // A two-second connect limit and a five-second stall limit; every other setting keeps its
    // default.
    net::Settings network;
    network.connectTimeout = 2s;
    network.stallTimeout = 5s;
    return network;
}

// An Upload Gateway over a folder of the upload list's files, filled in for an FTP server on
// loopback whose third file (freq.html) arrives only after a pause.
struct UploadRig {
    // The server accepts user bob with password secret and holds back freq.html for a pause.
    testkit::FtpTestServer server{"bob", "secret", testkit::FtpQuirks{.slow = {"freq.html"}}};
    testkit::TempDir folder;
    CUploadDlg dialog;

    UploadRig()
    {
        net::Settings network = shortWaits();
        // Connections for ftp.example.test are redirected to the loopback server, so the name need
        // not resolve.
        network.addConnectTo(server.connectTo("ftp.example.test"));
        dialog.setNetwork(network);
        // The remote /www folder must exist before an upload targets it.
        fs::create_directories(server.root() / "www");
        // Each local file holds its own name as content, so reading index.html back on the server
        // proves the right file arrived.
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder / entry.local, std::string(entry.local));
        dialog.setOutputFolder(folder.path());
        // Shown before typing so key clicks land in a focused, visible edit.
        show(dialog);
        type(uploadId::server, "ftp.example.test");
        type(uploadId::user, "bob");
        type(uploadId::password, "secret");
        type(uploadId::directory, "/www");
    }
    // Focuses the edit and sends real key clicks; they add to whatever the box already holds, so
    // replacing a value needs a clear first.
    void type(int id, const char* text)
    {
        auto* edit = control<QLineEdit>(dialog, id);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
};

// A Promotion Links dialog whose posts all reach one web server on loopback that answers 200,
// writing its report into a folder of its own.
struct PromoteRig {
    // Every request, whatever it is, gets a 200 reply with an empty body.
    testkit::HttpTestServer server{
        [](const testkit::RecordedRequest&) { return testkit::Answer::reply(testkit::httpReply(200, "OK", "")); }};
    testkit::TempDir work;
    CPromoteDlg dialog;

    PromoteRig()
    {
        net::Settings network = shortWaits();
        // Every port-80 connection is sent to the local server's port.
        network.addConnectTo(":80:127.0.0.1:" + std::to_string(server.port()));
        dialog.setNetwork(network);
        // The report, result.html, is written into this folder.
        dialog.setWorkFolder(work.path());
        show(dialog);
    }
};

} // namespace

// Each test starts from an empty message seam and a shell that records instead of opening, and
// leaves them as it found them.
class PublishDialogsTest : public QObject {
    Q_OBJECT

    std::vector<std::string> opened_;

private slots:
    // Each test starts with no recorded openings, an empty message seam, and shell openings
    // captured into opened_.
    void init()
    {
        opened_.clear();
        platform::clearMessageSeam();
        platform::setShellOpenRecorder([this](const std::string& what) { opened_.push_back(what); });
    }
    void cleanup()
    {
        // An empty function removes the recorder again.
        platform::setShellOpenRecorder({});
        platform::clearMessageSeam();
    }

    // ---- Upload Gateway ------------------------------------------------------------------

    void uploadGatewayOpensLaidOutByItsTableEmptyAndUnticked()
    {
        CUploadDlg dialog;
        show(dialog);
        // QVERIFY inside the helper returns only from the helper; checking currentTestFailed stops
        // this test after the first layout failure.
        expectLaidOutByItsTable(dialog, uploadGatewayTemplate());
        if (QTest::currentTestFailed())
            return;
        // As default button, Upload is what Return in any edit triggers.
        QVERIFY(control<QPushButton>(dialog, uploadId::upload)->isDefault());
        // The password box masks what is typed; the server box does not.
        QCOMPARE(control<QLineEdit>(dialog, uploadId::password)->echoMode(), QLineEdit::Password);
        QCOMPARE(control<QLineEdit>(dialog, uploadId::server)->echoMode(), QLineEdit::Normal);
        for (int box : {uploadId::server, uploadId::user, uploadId::password, uploadId::directory})
            QCOMPARE(platform::controlText(dialog, box), std::string());
        QVERIFY(!control<QCheckBox>(dialog, uploadId::hostingCustomer)->isChecked());
        // A fresh dialog's bar runs 0..100 and stands at 0.
        auto* bar = control<QProgressBar>(dialog, uploadId::progress);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        // Focus starts in the server box.
        QVERIFY(control<QLineEdit>(dialog, uploadId::server)->hasFocus());
    }

    void uploadGatewayClosesByCancelEscapeAndTheCloseBox() { expectEveryCloseEndsExec<CUploadDlg>(uploadId::cancel); }

    void enterInAnEditUploadsTheBarMovesBetweenFilesAndTheDialogStaysOpen()
    {
        UploadRig rig;
        auto* bar = control<QProgressBar>(rig.dialog, uploadId::progress);
        QSignalSpy moves(bar, &QProgressBar::valueChanged);
        // The queued answer closes the message box that ends the upload, so the click does not
        // block on it.
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        // Return in the password edit starts the upload through the default button; keyClick
        // returns only after the upload and its message box are done.
        QTest::keyClick(control<QLineEdit>(rig.dialog, uploadId::password), Qt::Key_Return);

        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].text, std::string("Upload Successful"));
        // The success box carries the Warning icon.
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        QCOMPARE(testkit::readFile(rig.server.root() / "www" / "index.html"), std::string("index.html"));
        // No shop folder appears on the server.
        QVERIFY(!fs::exists(rig.server.root() / "www" / "shop"));
        // During the run the bar passed 55 and 100; afterwards its range is 1..150 and it rests at
        // 1.
        QVERIFY(contains(positions(moves), 55));
        QVERIFY(contains(positions(moves), 100));
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 150);
        QCOMPARE(bar->value(), 1);
        QVERIFY(rig.dialog.isVisible());
        // The boxes keep their contents after an upload.
        QCOMPARE(platform::controlText(rig.dialog, uploadId::password), std::string("secret"));

        // A second upload in the same opening climbs from 1 to 146 of 1..150.
        moves.clear();
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTest::mouseClick(control<QPushButton>(rig.dialog, uploadId::upload), Qt::LeftButton);
        // Moves are cleared first, so 146 must come from the second run.
        QVERIFY(contains(positions(moves), 146));
        QCOMPARE(platform::shownMessages().size(), std::size_t{2});
    }

    void whileAFileIsOnItsWayTheWindowPaintsTheBarAndTakesNoInput()
    {
        // The server takes freq.html, the third file, only after 0.4 s: meanwhile the interface
        // thread runs, shows the bar at 5 + 2 x 10, and drops what the user types.
        UploadRig rig;
        auto* bar = control<QProgressBar>(rig.dialog, uploadId::progress);
        auto* server = control<QLineEdit>(rig.dialog, uploadId::server);
        std::vector<int> seen;
        // Every 50 ms the watch records the bar's value and types an X into the server box, both
        // while the upload runs.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            seen.push_back(bar->value());
            QTest::keyClick(server, Qt::Key_X);
        });
        watch.start(50);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTest::mouseClick(control<QPushButton>(rig.dialog, uploadId::upload), Qt::LeftButton);
        // The click returns only once the upload has ended.
        watch.stop();

        // The pause on freq.html is 0.4 s, so with 50 ms samples at least three must catch the bar
        // at 25.
        QVERIFY2(std::count(seen.begin(), seen.end(), 25) >= 3, "the bar stood at 25 while freq.html waited");
        // None of the typed X's reached the server box.
        QCOMPARE(platform::controlText(rig.dialog, uploadId::server), std::string("ftp.example.test"));
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].text, std::string("Upload Successful"));
    }

    void cancelAndEscapeEndARunningUploadTheBarNamingTheFileOnItsWay()
    {
        // While freq.html waits at the server, the bar names it; then the user gives up.
        UploadRig rig;
        // The two ways to give up: a click on Cancel, or Escape in an edit.
        const std::function<void()> giveUps[] = {
            [&] { QTest::mouseClick(control<QPushButton>(rig.dialog, uploadId::cancel), Qt::LeftButton); },
            [&] { QTest::keyClick(control<QLineEdit>(rig.dialog, uploadId::server), Qt::Key_Escape); },
        };
        auto* bar = control<QProgressBar>(rig.dialog, uploadId::progress);
        for (const auto& giveUp : giveUps) {
            // Messages are cleared per round; the server and dialog are reused.
            platform::shownMessages().clear();
            QStringList shown;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // The bar's text is recorded only while it is shown.
                if (bar->isTextVisible())
                    shown.append(bar->format());
                // Once the bar names freq.html the user gives up, from inside the running upload.
                if (bar->format() == "freq.html")
                    giveUp();
            });
            watch.start(20);
            platform::setNextAnswer(platform::MessageAnswer::Ok);
            QTest::mouseClick(control<QPushButton>(rig.dialog, uploadId::upload), Qt::LeftButton);
            watch.stop();

            QVERIFY2(shown.contains("freq.html"), qPrintable(shown.join(",")));
            // After the run the bar no longer shows a file name.
            QVERIFY(!bar->isTextVisible());
            QCOMPARE(platform::shownMessages().size(), std::size_t{1});
            const std::string& text = platform::shownMessages()[0].text;
            // The report starts with the failure heading and lists order.html, which was never
            // sent.
            QVERIFY2(text.rfind("Upload Failed!  These files were not sent:", 0) == 0, text.c_str());
            QVERIFY2(text.find("order.html (to /www/order.html): not sent: the upload was cancelled") !=
                         std::string::npos,
                     text.c_str());
            // Only the upload ends; the dialog stays open for another try.
            QVERIFY2(rig.dialog.isVisible(), "the upload ends, not the dialog");
        }
        // index.html arrived before each give-up, in both rounds.
        QCOMPARE(testkit::readFile(rig.server.root() / "www" / "index.html"), std::string("index.html"));
    }

    // A server that keeps the upload waiting, with the program's own time limits: a real click
    // on Cancel (or Esc) ends the run within a second, the box says what was not sent and why,
    // and the dialog stays open.
    void cancelEndsAWaitOnTheServerWithinASecond_data()
    {
        // The server column holds a Waiting value cast to int, since a fetched enum column needs
        // no registration as an int.
        QTest::addColumn<int>("server");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("reported");
        const QString cancelledWhileConnecting =
            "Internet Congestion! The site could not be contacted.  Please try "
            "again.\r\nThe upload was cancelled while connecting; nothing was sent.";
        const QString firstFileCancelled = "index.html (to /www/index.html): the upload was cancelled";
        // A silent server is cancelled while connecting; the Stor and data-connection rows stall
        // on index.html, the first file.
        QTest::newRow("silent server, Cancel") << int(Waiting::Silent) << false << cancelledWhileConnecting;
        QTest::newRow("silent server, Esc") << int(Waiting::Silent) << true << cancelledWhileConnecting;
        QTest::newRow("STOR never answered, Cancel") << int(Waiting::Stor) << false << firstFileCancelled;
        QTest::newRow("no data connection, Esc") << int(Waiting::DataConnection) << true << firstFileCancelled;
    }
    void cancelEndsAWaitOnTheServerWithinASecond()
    {
        QFETCH(int, server);
        QFETCH(bool, byEscape);
        QFETCH(QString, reported);
        const auto waiting = static_cast<Waiting>(server);
        // An HTTP test server that answers nothing covers the Silent case: it takes the connection
        // on ftp.example.test port 21 and never greets.
        testkit::HttpTestServer silent([](const testkit::RecordedRequest&) { return testkit::Answer::silence(); });
        testkit::FtpQuirks quirks;
        // Stor stalls the STOR of index.html; DataConnection has the server never open the
        // active-mode data connection.
        if (waiting == Waiting::Stor)
            quirks.stall = {"index.html"};
        if (waiting == Waiting::DataConnection)
            quirks.active = testkit::FtpQuirks::Active::NeverConnects;
        testkit::FtpTestServer ftp("bob", "secret", quirks);
        // Default settings here, not shortWaits(), so the program's own limits apply.
        net::Settings network;
        // Only one of the two servers is the target, chosen by the row.
        network.addConnectTo(waiting == Waiting::Silent ? silent.connectTo("ftp.example.test", 21)
                                                        : ftp.connectTo("ftp.example.test"));
        testkit::TempDir folder;
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder / entry.local, std::string(entry.local));
        fs::create_directories(ftp.root() / "www");
        CUploadDlg dialog;
        dialog.setNetwork(network);
        dialog.setOutputFolder(folder.path());
        show(dialog);
        const std::pair<int, const char*> typed[] = {{uploadId::server, "ftp.example.test"},
                                                     {uploadId::user, "bob"},
                                                     {uploadId::password, "secret"},
                                                     {uploadId::directory, "/www"}};
        // setText fills the boxes directly, without key events.
        for (const auto& [id, text] : typed)
            control<QLineEdit>(dialog, id)->setText(QString::fromLatin1(text));

        // Once the upload waits (connecting for a while, or with index.html on its way), the
        // user gives up.
        auto* upload = control<QPushButton>(dialog, uploadId::upload);
        auto* bar = control<QProgressBar>(dialog, uploadId::progress);
        QElapsedTimer sinceStart, sinceCancel;
        QTimer look;
        // Every 20 ms: ticks after the cancel, or while the Upload button is enabled (before the
        // run starts), do nothing.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (sinceCancel.isValid() || upload->isEnabled())
                return;
            // sinceStart begins at the first tick that finds the upload running.
            if (!sinceStart.isValid())
                sinceStart.start();
            // Silent: give up after 300 ms of connecting; otherwise once the bar names index.html.
            const bool waits = waiting == Waiting::Silent ? sinceStart.elapsed() >= 300 : bar->format() == "index.html";
            if (!waits)
                return;
            // sinceCancel being valid both stops further ticks and times the end of the run.
            sinceCancel.start();
            if (byEscape)
                uitest::userKey(&dialog, Qt::Key_Escape);
            else
                uitest::userClick(control<QPushButton>(dialog, uploadId::cancel));
        });
        look.start(20);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        // userClick returns only when the upload has ended, after the cancel and the message box.
        uitest::userClick(upload);
        look.stop();

        QVERIFY(sinceCancel.isValid());
        const qint64 elapsed = sinceCancel.elapsed();
        qInfo("from %s to the end of the upload: %lld ms", byEscape ? "Esc" : "Cancel", elapsed);
        // From the cancel to the end of the upload must take under one second.
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const QString text = QString::fromStdString(platform::shownMessages()[0].text);
        QVERIFY2(text.contains(reported), qPrintable(text));
        // For the FTP rows the report also names order.html as never sent.
        if (waiting != Waiting::Silent)
            QVERIFY2(text.contains("order.html (to /www/order.html): not sent: the upload was cancelled"),
                     qPrintable(text));
        QVERIFY(dialog.isVisible());
        // Upload is enabled again once the run is over.
        QVERIFY(upload->isEnabled());
    }

    // A user name the code page cannot hold would reach the server as "&#1048;...": refused
    // before anything connects, naming the box; the boxes keep what was typed.
    void aCharacterTheServerCannotBeSentIsRefusedBeforeConnecting()
    {
        UploadRig rig;
        auto* user = control<QLineEdit>(rig.dialog, uploadId::user);
        // Four non-Latin letters that, as the comment above says, the code page cannot hold.
        const QString typed = QString::fromUtf8("\u0418\u0432\u0430\u043D");
        user->setText(typed);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTest::mouseClick(control<QPushButton>(rig.dialog, uploadId::upload), Qt::LeftButton);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].caption, std::string("ERROR!"));
        const std::string& text = platform::shownMessages()[0].text;
        QVERIFY2(text.rfind("The user name holds a character that cannot be sent", 0) == 0, text.c_str());
        // Nothing reached the server, since the refusal comes before connecting.
        QVERIFY(!fs::exists(rig.server.root() / "www" / "index.html"));
        QCOMPARE(user->text(), typed);
        // The bar never moved.
        QCOMPARE(control<QProgressBar>(rig.dialog, uploadId::progress)->value(), 0);
    }

    void aWrongPasswordShowsTheCongestionBoxAndLeavesTheBar()
    {
        UploadRig rig;
        // Cleared first because type() adds to the box's text.
        control<QLineEdit>(rig.dialog, uploadId::password)->clear();
        rig.type(uploadId::password, "wrong");
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        // Return in the server edit starts the upload too.
        QTest::keyClick(control<QLineEdit>(rig.dialog, uploadId::server), Qt::Key_Return);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].text,
                 std::string("Internet Congestion! The site could not be contacted.  Please try again.\r\n"
                             "The server refused the login: the server answered \"530 Authentication failed.\""));
        QCOMPARE(platform::shownMessages()[0].caption, std::string("ERROR!"));
        // The error box has no icon, unlike the success box's Warning.
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::None);
        // A login refusal leaves the bar at 0.
        QCOMPARE(control<QProgressBar>(rig.dialog, uploadId::progress)->value(), 0);
        QVERIFY(rig.dialog.isVisible());
    }

    // ---- Congratulations -----------------------------------------------------------------

    // With the phone-ready pages the dialog gains one line of advice: whole, above the buttons,
    // touching nothing else.
    void congratulationsShowsTheSearchAdviceAboveItsButtons()
    {
        const QString advice = "Google: in Search Console (https://search.google.com/search-console), open Sitemaps "
                               "and add https://www.harbor-lane.com/sitemap.xml";
        // The same dialog built without and with advice, for comparison.
        ui::CPitchDlg plain(std::filesystem::path("/tmp/site"));
        ui::CPitchDlg withAdvice(std::filesystem::path("/tmp/site"), advice.toStdString());
        show(plain);
        show(withAdvice);
        QLabel* adviceLabel = nullptr;
        QList<QWidget*> parts;
        // Every label and push button is gathered; the advice label is the one whose text equals
        // the advice.
        for (QLabel* label : withAdvice.findChildren<QLabel*>()) {
            parts.push_back(label);
            if (label->text() == advice)
                adviceLabel = label;
        }
        for (QPushButton* button : withAdvice.findChildren<QPushButton*>())
            parts.push_back(button);
        QVERIFY(adviceLabel && adviceLabel->isVisible());
        // The label is tall enough for its wrapped text at its width.
        QVERIFY(adviceLabel->height() >= adviceLabel->heightForWidth(adviceLabel->width()));
        for (QWidget* part : parts) {
            QVERIFY2(withAdvice.rect().contains(part->geometry()), qPrintable(part->objectName()));
            // No two gathered parts overlap, and each lies inside the window.
            for (QWidget* other : parts)
                QVERIFY(part == other || !part->geometry().intersects(other->geometry()));
        }
        // The Close button starts below the advice label's bottom edge.
        QVERIFY(control<QPushButton>(withAdvice, ui::pitchId::close)->y() > adviceLabel->geometry().bottom());
        // Exactly one label more than the plain dialog, and a taller window.
        QCOMPARE(plain.findChildren<QLabel*>().size() + 1, withAdvice.findChildren<QLabel*>().size());
        QVERIFY(withAdvice.height() > plain.height());
    }

    // ---- Promotion Links -----------------------------------------------------------------

    void promotionLinksShowsFiveAddressesAndHidesATickedSubmissionPanel()
    {
        CPromoteDlg dialog;
        show(dialog);
        expectLaidOutByItsTable(dialog, promotionLinksTemplate());
        if (QTest::currentTestFailed())
            return;
        // The five edits are matched, in this order, to the endpoint list's shown addresses.
        const int addressEdits[] = {promoteId::name, promoteId::email, promoteId::keyword3, promoteId::title,
                                    promoteId::description};
        for (std::size_t i = 0; i < std::size(addressEdits); ++i)
            QCOMPARE(platform::controlText(dialog, addressEdits[i]), std::string(promotionEndpoints.shownAddresses[i]));
        QVERIFY(control<QLineEdit>(dialog, promoteId::name)->hasFocus());

        QCOMPARE(platform::controlText(dialog, promoteId::url), std::string("http://"));
        QCOMPARE(platform::controlText(dialog, promoteId::keyword1), std::string());
        QCOMPARE(platform::controlText(dialog, promoteId::keyword2), std::string());
        QVERIFY(control<QPushButton>(dialog, promoteId::submit)->isDefault());
        // Counts every check box but IndexNow; each must start ticked.
        int boxes = 0;
        // IndexNow is asked for only by the user's tick.
        QVERIFY(!platform::isChecked(dialog, promoteId::indexNow));
        QVERIFY(control<QCheckBox>(dialog, promoteId::indexNow)->isVisible());
        for (const ControlSpec& spec : promotionLinksTemplate().controls) {
            if (spec.kind != ControlKind::CheckBox || spec.id == promoteId::indexNow)
                continue;
            ++boxes;
            QVERIFY2(platform::isChecked(dialog, spec.id), qPrintable(named(spec)));
        }
        // Exactly ten such boxes.
        QCOMPARE(boxes, 10);
        const auto* group = dialog.findChild<QGroupBox*>();
        QVERIFY(group);
        QCOMPARE(group->title(), QString("Submit To"));
        // The Submit To group stays hidden although its boxes are ticked.
        QVERIFY(!group->isVisible());
        auto* bar = control<QProgressBar>(dialog, promoteId::progress);
        // A fresh bar runs to 100 and stands at 0.
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
    }

    void promotionLinksClosesByCloseEscapeAndTheCloseBox() { expectEveryCloseEndsExec<CPromoteDlg>(promoteId::close); }

    void enterInAnEditSubmitsWritesTheReportAndOpensIt()
    {
        PromoteRig rig;
        auto* bar = control<QProgressBar>(rig.dialog, promoteId::progress);
        QSignalSpy moves(bar, &QProgressBar::valueChanged);
        // Return in the title edit submits through the default Submit button.
        QTest::keyClick(control<QLineEdit>(rig.dialog, promoteId::title), Qt::Key_Return);

        // The web server recorded 17 requests in all.
        QCOMPARE(rig.server.requests().size(), std::size_t{17});
        // The report was opened once, through the recorder, by its path in the work folder.
        QCOMPARE(opened_, std::vector<std::string>{(rig.work.path() / "result.html").string()});
        // The report file is complete, ending with its closing tags.
        QVERIFY(testkit::readFile(rig.work.path() / "result.html").ends_with("</table></div></body></html>"));
        QVERIFY(contains(positions(moves), 25));
        // During the run the bar passed 25; afterwards its maximum is 30 and it rests at 1.
        QCOMPARE(bar->maximum(), 30);
        QCOMPARE(bar->value(), 1);
        // A successful submission shows no message box.
        QVERIFY(platform::shownMessages().empty());
        QVERIFY(rig.dialog.isVisible());
    }

    void anInternetFailureShowsTheStopBoxAndOpensNothing()
    {
        PromoteRig rig;
        // A port that refuses connections replaces the rig's web server for every post.
        testkit::RefusingPort refusing;
        net::Settings network = shortWaits();
        network.addConnectTo(":80:127.0.0.1:" + std::to_string(refusing.port()));
        rig.dialog.setNetwork(network);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        // The keypad Enter also submits.
        QTest::keyClick(control<QLineEdit>(rig.dialog, promoteId::name), Qt::Key_Enter, Qt::KeypadModifier);

        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].text, std::string("Couldn't connect to server"));
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Stop);
        QVERIFY(opened_.empty());
        // The report holds no award row.
        QCOMPARE(testkit::readFile(rig.work.path() / "result.html").find("<tr><td width=50%>Award"), std::string::npos);
        // The bar stays at 5, where the failure stopped it.
        QCOMPARE(control<QProgressBar>(rig.dialog, promoteId::progress)->value(), 5);
        QVERIFY(rig.dialog.isVisible());
    }
};

// Runs the slots above, init and cleanup around each test.
VELMORA_WIZARD_TEST_MAIN(PublishDialogsTest)
#include "PublishDialogsTest.moc"
