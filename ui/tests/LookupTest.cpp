// CREATE for a customer of the partner web host: the secure-server lookup runs while the
// window keeps painting and takes no input, and its working file lands in the output folder.

#include "WizardTestSupport.h"

#include "publish/Probe.h"
#include "publish/SecureDomain.h"
#include "testsupport/NetTestKit.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

using namespace velmora;
using uitest::NextModal;
using uitest::waitWindow;
using uitest::Wizard;

namespace {

// The partner's note on the site's FAQ page, naming the server "secure42".
std::string faqPage()
{
    return "<html><body>\n" + std::string(probeMarker) + "\n<br>\n<p>\n     https://secure42." +
           std::string(secureDomain) + "/~shop/\n</body></html>\n";
}

} // namespace

class LookupTest : public QObject {
    Q_OBJECT

private slots:
    // The site answers only once the user has tried the main window: meanwhile the window
    // keeps painting and timers firing, and a click on PREVIEW and Esc reach nothing.
    void slowLookupKeepsTheWindowPaintingAndIgnoresClicks()
    {
        std::atomic<bool> release{false};
        std::atomic<bool> asked{false};
        testkit::HttpTestServer server([&release, &asked](const testkit::RecordedRequest&) {
            asked = true;
            for (int i = 0; i < 2000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return testkit::Answer::reply(testkit::httpReply(200, "OK", faqPage()));
        });
        net::Settings network;
        network.addConnectTo(server.connectTo("www.shop.test"));
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag = true; }
        } releaseAtEnd{release};

        Wizard wizard(network);
        wizard.makeModal();
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        wizard.setText(ui::id::siteUrl, "www.shop.test");

        // Fifteen ticks into the wait: a click on PREVIEW and Esc, both to be ignored; then the
        // site answers.
        int ticks = 0;
        int ticksAtClick = -1;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (waitWindow() && asked)
                ++ticks;
            if (ticks < 15 || ticksAtClick >= 0)
                return;
            ticksAtClick = ticks;
            uitest::userClick(wizard.control(ui::id::preview));
            uitest::userKey(wizard.dialog.get(), Qt::Key_Escape);
            release = true;
        });
        ticker.start(20);
        int ticksAtPitch = -1;
        NextModal pitch([&](QDialog& dialog) {
            ticksAtPitch = ticks;
            dialog.reject();
        });
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        uitest::userClick(wizard.control(ui::id::create));

        for (const platform::ShownMessage& box : platform::shownMessages())
            QFAIL(box.text.c_str());
        QVERIFY(pitch.ran());
        QCOMPARE(ticksAtClick, 15);
        QVERIFY(ticksAtPitch >= ticksAtClick);
        QVERIFY(wizard.opened.empty());
        QVERIFY(wizard.dialog->isVisible());

        QVERIFY(test::readFile(wizard.folder() / "order.html").find("secure42." + std::string(secureDomain)) !=
                std::string::npos);
        // The lookup's working file is in the output folder, not where the wizard started.
        QVERIFY(std::filesystem::exists(wizard.folder() / "test.txt"));
        QVERIFY(!std::filesystem::exists(wizard.home / "test.txt"));
    }

    // A site that takes the connection and never answers, the window modal as the program runs
    // it: the wait window says what is awaited, the main window takes no click meanwhile, and a
    // real click on Cancel, Esc or the close box ends the wait within a second with the warning
    // that no server was found; no page names one.
    void theWaitCanBeCancelled_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void theWaitCanBeCancelled()
    {
        QFETCH(int, way);
        testkit::HttpTestServer server([](const testkit::RecordedRequest&) { return testkit::Answer::silence(); });
        net::Settings network;
        network.addConnectTo(server.connectTo("www.shop.test"));

        Wizard wizard(network);
        wizard.makeModal();
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        wizard.setText(ui::id::siteUrl, "www.shop.test");
        QString said;
        QElapsedTimer sinceCancel;
        // Looks for the wait window every 20 ms and answers it once the request is in.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* wait = waitWindow();
            if (sinceCancel.isValid() || !wait || server.requests().empty())
                return;
            for (const QLabel* label : wait->findChildren<QLabel*>())
                said += label->text();
            uitest::userClick(wizard.control(ui::id::preview));
            sinceCancel.start();
            if (way == 0)
                uitest::userClick(wait->findChild<QPushButton*>("cancel"));
            else if (way == 1)
                uitest::userKey(wait, Qt::Key_Escape);
            else
                uitest::userCloses(wait);
        });
        look.start(20);
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, 10);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        uitest::userClick(wizard.control(ui::id::create));
        look.stop();

        QVERIFY(sinceCancel.isValid());
        const qint64 elapsed = sinceCancel.elapsed();
        qInfo("from the cancel to the end of the wait: %lld ms", elapsed);
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QVERIFY2(said.contains("www.shop.test") && said.contains("secure server"), qPrintable(said));
        QVERIFY(wizard.opened.empty());
        QVERIFY(!pitch.ran());
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const std::string& warning = platform::shownMessages()[0].text;
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        QVERIFY2(warning.find("The secure server could not be found: the wait for www.shop.test was cancelled") !=
                     std::string::npos,
                 warning.c_str());
        QCOMPARE(waitWindow(), nullptr);
        QVERIFY(wizard.dialog->isVisible());
    }

    void lookupThatFindsNoServerShowsTheWarningBox()
    {
        testkit::RefusingPort refusing;
        net::Settings network;
        network.addConnectTo("www.shop.test:80:127.0.0.1:" + std::to_string(refusing.port()));
        Wizard wizard(network);
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        wizard.setText(ui::id::siteUrl, "www.shop.test");
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, 10);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::create);
        QVERIFY(!pitch.ran());
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        QVERIFY(platform::shownMessages()[0].text.find(std::string(secureDomain)) != std::string::npos);
    }
};

VELMORA_WIZARD_TEST_MAIN(LookupTest)
#include "LookupTest.moc"
