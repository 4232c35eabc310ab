// The program asked to end (SIGTERM at shutdown, SIGINT from Ctrl+C) while CREATE waits for a
// web site that takes the connection and never answers: the window, run as the program runs it
// (exec()), ends within a second with the session kept. One ending per run of this program:
// once Qt has been told to quit, no event loop of the process runs again.

#include "WizardTestSupport.h"

#include "model/SiteProfile.h"
#include "profile/ProfileFile.h"
#include "testsupport/NetTestKit.h"

#include <QElapsedTimer>

#include <csignal>

using namespace velmora;
using uitest::NextModal;
using uitest::waitWindow;
using uitest::Wizard;

class EndingTest : public QObject {
    Q_OBJECT

private slots:
    void endingDuringTheLookupKeepsTheSession_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endingDuringTheLookupKeepsTheSession()
    {
        QFETCH(int, signal);
        testkit::HttpTestServer server([](const testkit::RecordedRequest&) { return testkit::Answer::silence(); });
        net::Settings network;
        network.addConnectTo(server.connectTo("www.shop.test"));
        Wizard wizard(network);
        wizard.dialog->hide();
        wizard.setText(ui::id::companyName, "Harbor Lane");
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        wizard.setText(ui::id::siteUrl, "www.shop.test");

        // Once the request is in and the wait window up, the signal comes.
        QElapsedTimer sinceSignal;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (sinceSignal.isValid() || !waitWindow() || server.requests().empty())
                return;
            sinceSignal.start();
            ::raise(signal);
        });
        look.start(20);
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, 10);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTimer::singleShot(0, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(wizard.dialog.get()));
            uitest::userClick(wizard.control(ui::id::create));
        });
        const int result = wizard.dialog->exec();
        look.stop();

        QVERIFY(sinceSignal.isValid());
        const qint64 elapsed = sinceSignal.elapsed();
        qInfo("from the signal to the end of the window: %lld ms", elapsed);
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(waitWindow(), nullptr);
        SiteProfile session;
        loadProfile(session, wizard.folder() / ui::kLastSessionFile);
        QCOMPARE(session.companyName, std::string("Harbor Lane"));
        QCOMPARE(session.siteUrl, std::string("www.shop.test"));
    }
};

VELMORA_WIZARD_TEST_MAIN(EndingTest)
#include "EndingTest.moc"
