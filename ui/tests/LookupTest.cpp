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
using uitest::Wizard;

namespace {

constexpr auto kAnswerDelay = std::chrono::milliseconds(1500);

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
    void slowLookupKeepsTheWindowPaintingAndIgnoresClicks()
    {
        testkit::HttpTestServer server([](const testkit::RecordedRequest&) {
            std::this_thread::sleep_for(kAnswerDelay);
            return testkit::Answer::reply(testkit::httpReply(200, "OK", faqPage()));
        });
        net::Settings network;
        network.addConnectTo(server.connectTo("www.shop.test"));

        Wizard wizard(network);
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        wizard.setText(ui::id::siteUrl, "www.shop.test");

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        // Half-way through the lookup: a click on PREVIEW and a key press, both to be ignored.
        int ticksAtClick = -1;
        QTimer::singleShot(700, [&] {
            ticksAtClick = ticks;
            wizard.click(ui::id::preview);
            QTest::keyClick(wizard.control(ui::id::exit), Qt::Key_Escape);
        });
        int ticksAtPitch = -1;
        NextModal pitch([&](QDialog& dialog) {
            ticksAtPitch = ticks;
            dialog.reject();
        });
        QElapsedTimer clock;
        clock.start();
        wizard.click(ui::id::create);
        const auto elapsed = clock.elapsed();

        QVERIFY(pitch.ran());
        QVERIFY(elapsed >= 1400);
        // The timer kept firing while the lookup waited, long before it ended.
        QVERIFY2(ticksAtClick >= 15, qPrintable(QString::number(ticksAtClick)));
        QVERIFY(ticksAtPitch > ticksAtClick);
        QVERIFY(wizard.opened.empty());
        QVERIFY(wizard.dialog->isVisible());
        QVERIFY(platform::shownMessages().empty());

        QVERIFY(test::readFile(wizard.folder() / "order.html").find("secure42." + std::string(secureDomain)) !=
                std::string::npos);
        // The lookup's working file is in the output folder, not where the wizard started.
        QVERIFY(std::filesystem::exists(wizard.folder() / "test.txt"));
        QVERIFY(!std::filesystem::exists(wizard.home / "test.txt"));
    }

    // A site that does not answer: the wait window says what is awaited, and Esc or its Cancel
    // ends the wait at once with the warning that no server was found; no page names one.
    void theWaitCanBeCancelled_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("Cancel") << false;
    }
    void theWaitCanBeCancelled()
    {
        QFETCH(bool, byEscape);
        std::atomic<bool> release{false};
        testkit::HttpTestServer server([&release](const testkit::RecordedRequest&) {
            for (int i = 0; i < 1200 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return testkit::Answer::reply(testkit::httpReply(200, "OK", faqPage()));
        });
        net::Settings network;
        network.addConnectTo(server.connectTo("www.shop.test"));
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag = true; }
        } releaseAtEnd{release};

        Wizard wizard(network);
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        wizard.setText(ui::id::siteUrl, "www.shop.test");
        QString said;
        bool wasVisible = false;
        // Looks for the wait window every 20 ms and answers it once.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (wasVisible || window->objectName() != "wait" || !window->isVisible())
                    continue;
                wasVisible = true;
                for (const QLabel* label : window->findChildren<QLabel*>())
                    said += label->text();
                if (byEscape)
                    QTest::keyClick(window, Qt::Key_Escape);
                else
                    QTest::mouseClick(window->findChild<QPushButton*>("cancel"), Qt::LeftButton);
            }
        });
        look.start(20);
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, 10);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::create);

        QVERIFY(wasVisible);
        QVERIFY2(said.contains("www.shop.test") && said.contains("secure server"), qPrintable(said));
        QVERIFY(!pitch.ran());
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const std::string& warning = platform::shownMessages()[0].text;
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        QVERIFY2(warning.find("The secure server could not be found: the wait for www.shop.test was cancelled") !=
                     std::string::npos,
                 warning.c_str());
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(window->objectName() != "wait");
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
        QTest::qWait(300);
        QVERIFY(!pitch.ran());
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        QVERIFY(platform::shownMessages()[0].text.find(std::string(secureDomain)) != std::string::npos);
    }
};

VELMORA_WIZARD_TEST_MAIN(LookupTest)
#include "LookupTest.moc"
