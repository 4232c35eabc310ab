// The wizard window: start-up, the pages by tab click and by Next, the keyboard order, the
// About box and the ways out.

#include "WizardTestSupport.h"

#include "model/TextFields.h"
#include "platform/DialogUnits.h"
#include "profile/ProfileFile.h"
#include "testsupport/NetTestKit.h"
#include "ui/AboutDlg.h"
#include "ui/PromoteDlg.h"
#include "ui/Velmora.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <set>

#include <csignal>

using namespace velmora;
using uitest::NextModal;
using uitest::Wizard;

namespace {

QTabBar* tabsOf(const Wizard& wizard) { return wizard.tabBar(); }

// Fails unless exactly page `page`'s controls are visible, and Next only when `nextVisible`.
void expectPage(const Wizard& wizard, int page, bool nextVisible)
{
    for (int p = 0; p < ui::kPageCount; ++p) {
        for (int id : uitest::pageIds(p)) {
            const bool expected = id == ui::id::next ? nextVisible : p == page;
            QVERIFY2(wizard.control(id)->isVisible() == expected,
                     qPrintable(QString("page %1, control %2").arg(page).arg(id)));
        }
    }
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void startsOnTheWelcomePage()
    {
        const std::filesystem::path started = std::filesystem::current_path();
        Wizard wizard;
        QCOMPARE(wizard.dialog->windowTitle(), QString("Drennic Velmora Business Edition"));
        const platform::DialogUnits units(platform::dialogFont());
        QCOMPARE(wizard.dialog->size(), units.toPixels(425, 239));
        QCOMPARE(wizard.dialog->minimumSize(), wizard.dialog->maximumSize());
        const Qt::WindowFlags flags = wizard.dialog->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

        QTabBar* tabs = tabsOf(wizard);
        QCOMPARE(tabs->count(), ui::kPageCount);
        for (int page = 0; page < ui::kPageCount; ++page)
            QCOMPARE(tabs->tabText(page).toStdString(), std::string(ui::wizardPage(page).caption));
        QCOMPARE(tabs->currentIndex(), 0);
        expectPage(wizard, 0, true);
        for (int id : {ui::id::create, ui::id::exit, ui::id::preview, ui::id::promote, ui::id::upload,
                       ui::id::webHostAdvice, ui::id::saveProfile, ui::id::loadProfile}) {
            QVERIFY(wizard.control(id)->isVisible());
            QVERIFY(wizard.control(id)->isEnabled());
        }
        QVERIFY(wizard.control<QPushButton>(ui::id::create)->isDefault());

        // The URL box starts with "www." while the record stays empty.
        QCOMPARE(wizard.text(ui::id::siteUrl), std::string("www."));
        QCOMPARE(wizard.profile.siteUrl, std::string());
        // The output folder exists; the current directory stays where the program was started.
        QCOMPARE(wizard.folder(), wizard.home / "VelmoraP");
        QVERIFY(std::filesystem::is_directory(wizard.folder()));
        QCOMPARE(std::filesystem::current_path(), started);
    }

    // The tables agree with each other: every text of the record has an edit box of its own,
    // every page's control lies inside the tab control, every command inside the window.
    void controlTablesFitTogether()
    {
        Wizard wizard;
        std::set<int> boxes;
        for (const TextField& field : textFields) {
            const int id = ui::textBoxOf(field);
            QVERIFY2(boxes.insert(id).second, field.name.data());
            QWidget* box = wizard.control(id);
            QVERIFY2(qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box), field.name.data());
        }
        const QRect tabs = wizard.control(ui::id::tabs)->geometry();
        std::set<int> ids;
        for (int page = 0; page < ui::kPageCount; ++page) {
            for (int id : uitest::pageIds(page)) {
                QVERIFY2(ids.insert(id).second, qPrintable(QString("%1 twice").arg(id)));
                QVERIFY2(tabs.contains(wizard.control(id)->geometry()), qPrintable(QString::number(id)));
            }
        }
        for (const platform::ControlSpec& spec : ui::mainTemplate().controls)
            QVERIFY(wizard.dialog->rect().contains(wizard.control(spec.id)->geometry()));
    }

    // Every picture named by the window's pages, its style lists and the program icon is built
    // in: a misspelt resource name would only leave an empty place.
    void everyNamedPictureIsBuiltIn()
    {
        Wizard wizard;
        int pictures = 0;
        for (const platform::ControlSpec& spec : ui::mainTemplate().controls) {
            if (spec.kind != platform::ControlKind::Picture)
                continue;
            ++pictures;
            QVERIFY2(!wizard.control<QLabel>(spec.id)->pixmap().isNull(), spec.picture.data());
        }
        QCOMPARE(pictures, 4);
        for (const ui::StyleListSpec& list : ui::kStyleLists) {
            const QPixmap strip(QString::fromLatin1(list.strip.data(), static_cast<qsizetype>(list.strip.size())));
            QVERIFY2(strip.width() >= list.columnWidth * static_cast<int>(list.items.size()), list.strip.data());
            // The phone-ready pictures take the classic ones' place: the same size.
            if (!list.phoneStrip.empty()) {
                const QPixmap phone(
                    QString::fromLatin1(list.phoneStrip.data(), static_cast<qsizetype>(list.phoneStrip.size())));
                QCOMPARE(phone.size(), strip.size());
            }
        }
        QCOMPARE(ui::programIcon().availableSizes().size(), 6);
    }

    void startsWhenTheOutputFolderExists()
    {
        Wizard first;
        test::writeFile(first.folder() / "index.html", "old");
        first.dialog.reset();
        setenv("HOME", first.home.path().c_str(), 1);
        SiteProfile profile;
        ui::CVelmoraDlg again(profile);
        QCOMPARE(test::readFile(again.outputFolder() / "index.html"), std::string("old"));
    }

    // Started from any folder, the wizard keeps to its output folder without moving the current
    // directory: a typed relative picture path names a picture there, Browse starts there, and
    // the promotion's report lands there.
    void worksInTheOutputFolderWhereverItWasStarted()
    {
        test::TempDir started;
        const test::CurrentDirectory startedThere(started.path());
        testkit::HttpTestServer engines(
            [](const testkit::RecordedRequest&) { return testkit::Answer::reply(testkit::httpReply(200, "OK", "")); });
        net::Settings network;
        network.addConnectTo(":80:127.0.0.1:" + std::to_string(engines.port()));
        Wizard wizard(network);
        test::writeFile(started / "soap.jpg", "the picture where the program started");
        test::writeFile(wizard.folder() / "soap.jpg", "the picture in the output folder");

        wizard.clickTab(5);
        QString browseFolder;
        NextModal browse([&](QDialog& dialog) {
            browseFolder = static_cast<QFileDialog&>(dialog).directory().absolutePath();
            dialog.reject();
        });
        wizard.click(ui::id::browse);
        QVERIFY(browse.ran());
        QCOMPARE(browseFolder, QString::fromStdString(wizard.folder().string()));

        wizard.setText(ui::id::picturePath, "soap.jpg");
        // Congratulations comes only once every page is complete and in place.
        std::vector<std::string> complete;
        bool temporaries = false;
        NextModal pitch([&](QDialog& dialog) {
            for (const std::string& name : test::listFolder(wizard.folder())) {
                temporaries = temporaries || name[0] == '.';
                if (name.ends_with(".html") && test::readFile(wizard.folder() / name).ends_with("</html>\r\n"))
                    complete.push_back(name);
            }
            dialog.reject();
        });
        wizard.click(ui::id::create);
        QVERIFY(pitch.ran());
        QCOMPARE(complete, (std::vector<std::string>{"about.html", "features.html", "freq.html", "index.html",
                                                     "order.html", "testimonials.html"}));
        QVERIFY(!temporaries);
        QCOMPARE(test::readFile(wizard.folder() / "mainpic"), std::string("the picture in the output folder"));
        QCOMPARE(wizard.profile.picturePath, std::string("soap.jpg")); // kept as typed

        // Also when the folder has gone since.
        std::filesystem::remove_all(wizard.folder());
        NextModal promote([](QDialog& dialog) {
            QTest::keyClick(platform::control<QLineEdit>(dialog, promoteId::title), Qt::Key_Return);
            dialog.reject();
        });
        wizard.click(ui::id::promote);
        QVERIFY(promote.ran());
        QCOMPARE(wizard.opened, std::vector<std::string>{(wizard.folder() / "result.html").string()});
        QVERIFY(std::filesystem::exists(wizard.folder() / "result.html"));

        QCOMPARE(test::listFolder(started.path()), std::vector<std::string>{"soap.jpg"});
        QCOMPARE(std::filesystem::current_path(), started.path());
    }

    // Next stays where it was and covers no control of the pages it walks through.
    void nextNineTimesVisitsEveryPage()
    {
        Wizard wizard;
        const QRect next = wizard.control(ui::id::next)->geometry();
        for (int page = 1; page < ui::kPageCount; ++page) {
            wizard.click(ui::id::next);
            QCOMPARE(tabsOf(wizard)->currentIndex(), page);
            expectPage(wizard, page, page != ui::kLastPage);
            for (int id : uitest::pageIds(page)) {
                if (id != ui::id::next && page != ui::kLastPage)
                    QVERIFY2(!wizard.control(id)->geometry().intersects(next),
                             qPrintable(QString("page %1: Next covers control %2").arg(page).arg(id)));
            }
        }
    }

    void tabClicksHideNextButWelcomeBringsItBack()
    {
        Wizard wizard;
        for (int i = 0; i < 4; ++i)
            wizard.click(ui::id::next);
        expectPage(wizard, 4, true);
        wizard.clickTab(6);
        expectPage(wizard, 6, false);
        wizard.clickTab(0);
        expectPage(wizard, 0, true);
        // Next from a tab click walks on as well.
        wizard.click(ui::id::next);
        expectPage(wizard, 1, true);
    }

    void tabClickFocusesThePagesFirstControl()
    {
        Wizard wizard;
        for (int page : {3, 1, 2, 4, 5, 6, 7, 8, 9, 0}) {
            wizard.clickTab(page);
            QWidget* first = wizard.control(ui::wizardPage(page).firstFocus);
            QVERIFY2(first->hasFocus(), qPrintable(QString("page %1").arg(page)));
        }
    }

    void tabKeyFollowsTheFixedOrderOverVisibleControls()
    {
        Wizard wizard;
        wizard.clickTab(3);
        // From the page's first control, a label, Tab goes on to the box beside it.
        QVERIFY(wizard.control(ui::id::companyNameLabel)->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::number(ui::id::companyName));
        wizard.control(ui::id::create)->setFocus();
        // The tab strip after EXIT; the heading's check boxes below the heading, before the body.
        const std::vector<int> expected = {
            ui::id::exit,           ui::id::tabs,        ui::id::companyName,   ui::id::pageTitle,
            ui::id::homeHeading,    ui::id::headingBold, ui::id::headingItalic, ui::id::headingUnderline,
            ui::id::homeSubheading, ui::id::homeBody,    ui::id::homeBodyStyle, ui::id::preview,
            ui::id::promote,        ui::id::upload,      ui::id::saveProfile,   ui::id::loadProfile,
            ui::id::webHostAdvice,  ui::id::create};
        const auto widgetOf = [&](int id) { return id == ui::id::tabs ? tabsOf(wizard) : wizard.control(id); };
        for (int id : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() == widgetOf(id), qPrintable(QString("expected %1").arg(id)));
        }
        // Shift+Tab walks back the same way.
        for (auto id = expected.rbegin() + 1; id != expected.rend(); ++id) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(QApplication::focusWidget() == widgetOf(*id), qPrintable(QString("back to %1").arg(*id)));
        }
    }

    // The keys of every tabbed window, from wherever the focus is: a box of one line or of
    // several (which must not take the key as a tab character), a button, the strip itself.
    void keysSwitchPagesFromAnywhere_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("steps");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << -1;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << -1;
    }
    void keysSwitchPagesFromAnywhere()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, steps);
        Wizard wizard;
        const auto press = [&](QWidget* where) {
            QTest::keyClick(where, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };
        // From a box on the Home page: the next or previous page, its first control focused.
        wizard.clickTab(3);
        wizard.setText(ui::id::homeBody, "body");
        for (int id : {ui::id::homeBody, ui::id::companyName, ui::id::homeBodyStyle}) {
            wizard.clickTab(3);
            QWidget* box = wizard.control(id);
            box->setFocus();
            press(box);
            const int page = 3 + steps;
            QCOMPARE(tabsOf(wizard)->currentIndex(), page);
            expectPage(wizard, page, page == 0);
            QVERIFY(wizard.control(ui::wizardPage(page).firstFocus)->hasFocus());
        }
        QCOMPARE(wizard.text(ui::id::homeBody), std::string("body"));
        // Round the ends: from the last page to the first and back.
        wizard.clickTab(steps > 0 ? ui::kLastPage : 0);
        press(QApplication::focusWidget());
        QCOMPARE(tabsOf(wizard)->currentIndex(), steps > 0 ? 0 : ui::kLastPage);
        // On the focused strip the keys switch too and the focus stays there.
        tabsOf(wizard)->setFocus(Qt::TabFocusReason);
        const int from = tabsOf(wizard)->currentIndex();
        press(tabsOf(wizard));
        QCOMPARE(tabsOf(wizard)->currentIndex(), (from + steps + ui::kPageCount) % ui::kPageCount);
        QVERIFY(tabsOf(wizard)->hasFocus());
    }

    // Tab reaches the strip; there the arrow keys switch pages and keep the focus on it, so
    // they can go on; a click on a tab still takes the focus to the page.
    void arrowKeysOnTheFocusedStripSwitchPages()
    {
        Wizard wizard;
        wizard.control(ui::id::exit)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTabBar* strip = tabsOf(wizard);
        QVERIFY(strip->hasFocus());
        for (int page = 1; page <= 3; ++page) {
            QTest::keyClick(strip, Qt::Key_Right);
            QCOMPARE(strip->currentIndex(), page);
            expectPage(wizard, page, false);
            QVERIFY(strip->hasFocus());
        }
        QTest::keyClick(strip, Qt::Key_Left);
        QCOMPARE(strip->currentIndex(), 2);
        expectPage(wizard, 2, false);
        // Tab goes on from the strip into the shown page.
        QTest::keyClick(strip, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), wizard.control(ui::id::templateList));
        tabsOf(wizard)->setFocus(Qt::TabFocusReason);
        wizard.clickTab(7);
        QVERIFY(wizard.control(ui::wizardPage(7).firstFocus)->hasFocus());
    }

    void typedTextStaysThroughPageChangesAndIsNotInTheRecord()
    {
        Wizard wizard;
        wizard.clickTab(3);
        QTest::keyClicks(wizard.control(ui::id::companyName), "Harbor Lane");
        wizard.clickTab(9);
        wizard.clickTab(3);
        QCOMPARE(wizard.text(ui::id::companyName), std::string("Harbor Lane"));
        QCOMPARE(wizard.profile.companyName, std::string());
    }

    void pageButtonsAppearOnlyOnTheirPages()
    {
        Wizard wizard;
        for (int page = 0; page < ui::kPageCount; ++page) {
            wizard.clickTab(page);
            QCOMPARE(wizard.control(ui::id::testimonialsStyle)->isVisible(), page == 4);
            QCOMPARE(wizard.control(ui::id::faqStyle)->isVisible(), page == 7);
        }
    }

    void aboutBoxOpensFromF1AndTheContextMenu()
    {
        Wizard wizard;
        const QList<QAction*> actions = wizard.dialog->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions[0]->text(), QString("&About Velmora..."));
        QCOMPARE(wizard.dialog->contextMenuPolicy(), Qt::ActionsContextMenu);

        QString note;
        int icons = 0;
        NextModal about([&](QDialog& dialog) {
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                note += label->text();
                icons += label->pixmap().isNull() ? 0 : 1;
            }
            QTest::mouseClick(platform::control<QPushButton>(dialog, ui::aboutId::ok), Qt::LeftButton);
        });
        QTest::keyClick(wizard.dialog.get(), Qt::Key_F1);
        QTRY_VERIFY(about.ran());
        QCOMPARE(about.title(), QString("About Velmora"));
        QVERIFY(note.contains("last-session.dat"));
        QCOMPARE(icons, 1);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(wizard.dialog->isVisible());
    }

    // EXIT, Esc and the close box end at once and keep the boxes' texts in last-session.dat.
    void endingKeepsTheLastSession_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("EXIT") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void endingKeepsTheLastSession()
    {
        QFETCH(int, way);
        Wizard wizard;
        wizard.profile.picturePath = "/pictures/browsed.jpg";
        wizard.setText(ui::id::picturePath, "/pictures/soap.jpg");
        wizard.setText(ui::id::companyName, "Harbor Lane");
        wizard.setText(ui::id::homeBody, "line one\r\nline two");
        if (way == 0)
            wizard.click(ui::id::exit);
        else if (way == 1)
            QTest::keyClick(wizard.control(ui::id::create), Qt::Key_Escape);
        else
            wizard.dialog->close();
        QVERIFY(!wizard.dialog->isVisible());
        QCOMPARE(wizard.dialog->result(), int(QDialog::Rejected));
        QVERIFY(platform::shownMessages().empty());

        SiteProfile session;
        loadProfile(session, wizard.folder() / ui::kLastSessionFile);
        QCOMPARE(session.companyName, std::string("Harbor Lane"));
        QCOMPARE(session.homeBody, std::string("line one\r\nline two"));
        QCOMPARE(session.siteUrl, std::string("www."));
        QCOMPARE(session.picturePath, std::string("/pictures/soap.jpg")); // as the box shows it
        // The record itself is not touched on the way out.
        QCOMPARE(wizard.profile.companyName, std::string());
    }

    // A start and an exit do not wipe the kept session; an ending with other texts keeps the
    // earlier session as last-session.bak.
    void endingNeverWipesTheKeptSession()
    {
        SiteProfile earlier;
        earlier.companyName = "Harbor Lane";
        earlier.siteUrl = "www.harbor.test";
        const std::string earlierBytes = encodeProfile(earlier);
        {
            Wizard wizard;
            test::writeFile(wizard.folder() / ui::kLastSessionFile, earlierBytes);
            wizard.click(ui::id::exit);
            QVERIFY(!wizard.dialog->isVisible());
            QCOMPARE(test::readFile(wizard.folder() / ui::kLastSessionFile), earlierBytes);
            QVERIFY(!std::filesystem::exists(wizard.folder() / "last-session.bak"));
        }
        Wizard wizard;
        test::writeFile(wizard.folder() / ui::kLastSessionFile, earlierBytes);
        wizard.setText(ui::id::companyName, "Soap Works");
        wizard.click(ui::id::exit);
        SiteProfile session;
        loadProfile(session, wizard.folder() / ui::kLastSessionFile);
        QCOMPARE(session.companyName, std::string("Soap Works"));
        QCOMPARE(test::readFile(wizard.folder() / "last-session.bak"), earlierBytes);
    }

    // Logout, shutdown and Ctrl+C in the terminal (SIGHUP, SIGTERM, SIGINT) keep the session as
    // EXIT does, and end the window.
    void terminationSignalsKeepTheSession_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalsKeepTheSession()
    {
        QFETCH(int, signal);
        Wizard wizard;
        wizard.setText(ui::id::companyName, "Harbor Lane");
        ::raise(signal);
        QTRY_VERIFY(!wizard.dialog->isVisible());
        QCOMPARE(wizard.dialog->result(), int(QDialog::Rejected));
        SiteProfile session;
        loadProfile(session, wizard.folder() / ui::kLastSessionFile);
        QCOMPARE(session.companyName, std::string("Harbor Lane"));
    }

    // Esc inside a multi-line box (Enter taken or not) leaves the window open; in a single-line
    // box it ends the program as anywhere else.
    void escapeInsideAMultiLineBoxKeepsTheWindow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Body") << 3 << ui::id::homeBody << false;
        QTest::newRow("Subheading, Enter not taken") << 3 << ui::id::homeSubheading << false;
        QTest::newRow("Mailing Address") << 9 << ui::id::mailingAddress << false;
        QTest::newRow("Company Name, one line") << 3 << ui::id::companyName << true;
    }
    void escapeInsideAMultiLineBoxKeepsTheWindow()
    {
        QFETCH(int, page);
        QFETCH(int, box);
        QFETCH(bool, ends);
        Wizard wizard;
        wizard.clickTab(page);
        QWidget* edit = wizard.control(box);
        edit->setFocus();
        QTest::keyClicks(edit, "typed");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(!wizard.dialog->isVisible(), ends);
        QCOMPARE(wizard.text(box), std::string("typed"));
    }

    void endingWhenTheSessionCannotBeKept()
    {
        Wizard wizard;
        std::filesystem::create_directory(wizard.folder() / ui::kLastSessionFile);
        wizard.click(ui::id::exit);
        QVERIFY(!wizard.dialog->isVisible());
        QVERIFY(platform::shownMessages().empty());
        QVERIFY(std::filesystem::is_directory(wizard.folder() / ui::kLastSessionFile));
    }
};

VELMORA_WIZARD_TEST_MAIN(WindowTest)
#include "WindowTest.moc"
