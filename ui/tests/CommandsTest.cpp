// The command column: CREATE and its outcome, PREVIEW, the web-host advice, and the profile
// files.

#include "WizardTestSupport.h"

#include "model/TextFields.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/Text.h"
#include "profile/ProfileFile.h"
#include "ui/PartnerHost.h"
#include "ui/PitchDlg.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using uitest::NextModal;
using uitest::Wizard;

namespace {

// Builds a profile file's bytes by hand, each text preceded by its length in encodeLengthPrefix's
// form, so a test can write a file that stops wherever it chooses, for example one text in full
// and then a truncated entry.
std::string profileBytes(const std::vector<std::string>& texts)
{
    std::string bytes;
    for (const std::string& text : texts)
        bytes += encodeLengthPrefix(text.size()) + text;
    return bytes;
}

// Types `text` as a keyboard does, one key per character (an emoji is one key with two UTF-16
// units), also where QTest::keyClicks knows no key for the character.
void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate starts a pair, so both UTF-16 units go out in one key event and the box
        // never receives half a character.
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        // Steps past the low surrogate just sent. Together with the loop's own ++i, an emoji at
        // index 6 moves the index to 8, and a plain character at 6 moves it to 7.
        i += length - 1;
    }
}

// Joins the text of every label in the dialog, one per line, so a test can search the dialog's
// wording without knowing which label holds it.
QString labelsOf(const QDialog& dialog)
{
    QString text;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        text += label->text() + "\n";
    return text;
}

// Keeps files from growing past `bytes` while it lives; a write beyond fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Keeps the old limits for the destructor. Only the soft limit changes below; the hard
        // limit is copied through unchanged.
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Ignoring SIGXFSZ matters because its default action ends the process. Ignored, a write
        // past the limit fails with EFBIG and the code under test sees an ordinary error.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no write in between can exceed the test
        // limit while SIGXFSZ is back at its default action.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

// Each slot builds its own Wizard and judges the outcome by the files in its folder, the targets
// recorded in `opened` and the message boxes recorded by platform::shownMessages.
class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void enterInASingleLineEditRunsCreate()
    {
        Wizard wizard;
        wizard.setText(ui::id::companyName, "Harbor Lane Soap");
        wizard.setText(ui::id::pageTitle, "Soap for every season");
        // The body's CR LF pair must reach the record unchanged, as checked further down.
        wizard.setText(ui::id::homeBody, "First line\r\nsecond line");
        platform::setChecked(*wizard.dialog, ui::id::headingBold, true);
        QString text;
        bool pagesThere = false;
        // The handler runs when the next modal dialog opens, which is still inside the key press.
        // It reads the labels and checks that index.html is already non-empty at that moment, then
        // escapes.
        NextModal pitch([&](QDialog& dialog) {
            text = labelsOf(dialog);
            pagesThere = std::filesystem::file_size(wizard.folder() / "index.html") > 0;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QLineEdit* company = wizard.control<QLineEdit>(ui::id::companyName);
        company->setFocus();
        // Return in a one-line box runs CREATE just as the CREATE button does.
        QTest::keyClick(company, Qt::Key_Return);
        QVERIFY(pitch.ran());
        QCOMPARE(pitch.title(), QString("Congratulations"));
        QVERIFY(pagesThere);
        // The output folder by its real path, no drive letter.
        QVERIFY(text.contains("stored in a directory called \"" + QString::fromStdString(wizard.folder().string()) +
                              "\"."));
        // No Windows drive prefix may appear anywhere in the message.
        QVERIFY(!text.contains("C:\\"));
        // Escape closes the pitch without opening any page, so nothing reached the shell.
        QVERIFY(wizard.opened.empty());

        // CREATE writes all seven pages, not only the home page.
        for (const char* page : {"index.html", "testimonials.html", "freq.html", "features.html", "about.html",
                                 "order.html", "saleslip.html"})
            QVERIFY(std::filesystem::exists(wizard.folder() / page));
        QVERIFY(test::readFile(wizard.folder() / "index.html").find("Soap for every season") != std::string::npos);
        QCOMPARE(wizard.profile.companyName, std::string("Harbor Lane Soap"));
        QCOMPARE(wizard.profile.homeBody, std::string("First line\r\nsecond line"));
        QCOMPARE(wizard.profile.siteUrl, std::string("www."));
        QVERIFY(wizard.profile.homeHeadingBold);
        // CREATE leaves the wizard open, with the typed text still in its box.
        QVERIFY(wizard.dialog->isVisible());
        QCOMPARE(wizard.text(ui::id::companyName), std::string("Harbor Lane Soap"));
    }

    // Enter presses CREATE from a one-line box and from the multi-line boxes that leave Enter
    // to the dialog; in any other multi-line box it starts a new line.
    void enterRunsCreateWhereTheBoxLeavesItToTheDialog_data()
    {
        // page is the tab to show, box the control id, and creates whether Return should run
        // CREATE from that box.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("creates");
        QTest::newRow("Company Name, one line") << 3 << ui::id::companyName << true;
        QTest::newRow("Subheading, Enter not taken") << 3 << ui::id::homeSubheading << true;
        QTest::newRow("FAQ heading, Enter not taken") << 7 << ui::id::faqHeading << true;
        QTest::newRow("Price, one line") << 9 << ui::id::price << true;
        QTest::newRow("Body, several lines") << 3 << ui::id::homeBody << false;
        QTest::newRow("Mailing Address, several lines") << 9 << ui::id::mailingAddress << false;
    }
    void enterRunsCreateWhereTheBoxLeavesItToTheDialog()
    {
        QFETCH(int, page);
        QFETCH(int, box);
        QFETCH(bool, creates);
        Wizard wizard;
        wizard.clickTab(page);
        // The second argument to NextModal is larger where a dialog is expected than where none
        // should appear.
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, creates ? 250 : 10);
        QWidget* edit = wizard.control(box);
        edit->setFocus();
        // Keys go in as "one", Return, "two". Where Return runs CREATE the box ends with "onetwo";
        // where it starts a line the box reads back as "one\r\ntwo", with the wizard's CR LF line
        // ends.
        QTest::keyClicks(edit, "one");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "two");
        // Enter is handled before keyClick returns: a CREATE it started has shown its dialog.
        QCOMPARE(pitch.ran(), creates);
        // index.html exists only if CREATE ran.
        QCOMPARE(std::filesystem::exists(wizard.folder() / "index.html"), creates);
        QCOMPARE(wizard.text(box), std::string(creates ? "onetwo" : "one\r\ntwo"));
    }

    void getMeAWebHostOpensThePartnerPage()
    {
        Wizard wizard;
        // In the pitch dialog the Get-web-host button has the focus, so Return presses it.
        NextModal pitch([](QDialog& dialog) {
            QVERIFY(platform::control<QPushButton>(dialog, ui::pitchId::getWebHost)->hasFocus());
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        wizard.click(ui::id::create);
        QVERIFY(pitch.ran());
        // Pressing it opens the partner page and closes the pitch; afterwards no modal dialog
        // remains.
        QCOMPARE(wizard.opened, std::vector<std::string>{std::string(ui::partnerHostPage)});
        QVERIFY(!QApplication::activeModalWidget());
    }

    // An output folder that cannot be made (a file stands in its place): one message that
    // says so, instead of one line per page, and nothing else happens.
    void createWithoutAnOutputFolderSaysSoOnce()
    {
        Wizard wizard;
        // A plain file now stands where the output folder should be, so making the folder fails
        // with ENOTDIR.
        std::filesystem::remove_all(wizard.folder());
        test::writeFile(wizard.folder(), "a file, not a folder");
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, 10);
        // Answers the coming message box in advance, so the click returns without anyone pressing
        // OK.
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::create);
        // CREATE stops before the pitch dialog, and the message names the folder and the system's
        // reason.
        QVERIFY(!pitch.ran());
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const platform::ShownMessage& box = platform::shownMessages()[0];
        QCOMPARE(box.icon, platform::MessageIcon::Warning);
        QCOMPARE(box.text, "The output folder " + wizard.folder().string() + " could not be made (" +
                               std::strerror(ENOTDIR) + "), so your site was not written.");
        // The file standing in the folder's place keeps its content.
        QCOMPARE(test::readFile(wizard.folder()), std::string("a file, not a folder"));
    }

    void createThatCannotWriteAPageShowsTheWarningBox()
    {
        Wizard wizard;
        // A directory named index.html makes writing that one page fail while the other pages can
        // still be written.
        std::filesystem::create_directory(wizard.folder() / "index.html");
        NextModal pitch([](QDialog& dialog) { dialog.reject(); }, 10);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::create);
        QVERIFY(!pitch.ran());
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const platform::ShownMessage& box = platform::shownMessages()[0];
        QCOMPARE(box.icon, platform::MessageIcon::Warning);
        QCOMPARE(box.buttons, platform::MessageButtons::Ok);
        // The warning names the page that failed and not the others, and about.html is written
        // anyway, so one failed page does not stop the rest.
        QVERIFY(box.text.find("index.html") != std::string::npos);
        QVERIFY(box.text.find("testimonials.html") == std::string::npos);
        QVERIFY(test::readFile(wizard.folder() / "about.html").size() > 0);
    }

    void promoteAndUploadOpenTheirDialogs_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("PROMOTE") << ui::id::promote << "Promotion Links";
        QTest::newRow("Upload") << ui::id::upload << "Upload Gateway";
    }

    // Each button must open a dialog with its own caption and no parent widget. After it is
    // rejected no modal remains, and no message box was shown.
    void promoteAndUploadOpenTheirDialogs()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        Wizard wizard;
        QString seen;
        bool ownerless = false;
        NextModal dialog([&](QDialog& opened) {
            seen = opened.windowTitle();
            ownerless = opened.parentWidget() == nullptr;
            opened.reject();
        });
        wizard.click(button);
        QVERIFY(dialog.ran());
        QCOMPARE(seen, caption);
        QVERIFY(ownerless);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(platform::shownMessages().empty());
    }

    void previewHandsTheHomePageToTheShell()
    {
        Wizard wizard;
        wizard.click(ui::id::preview);
        // PREVIEW hands the home page's full path to the shell, and no message appears.
        QCOMPARE(wizard.opened, std::vector<std::string>{(wizard.folder() / "index.html").string()});
        QVERIFY(platform::shownMessages().empty());
    }

    // Where no program opens pages (no xdg-utils), the user is told which file to open by hand.
    void previewWithoutABrowserLauncherNamesTheFileToOpen()
    {
        Wizard wizard;
        // The recorder still logs the target, but the false argument makes it stand for a shell
        // that cannot open pages.
        platform::setShellOpenRecorder([&](const std::string& target) { wizard.opened.push_back(target); }, false);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::preview);
        const std::string page = (wizard.folder() / "index.html").string();
        QCOMPARE(wizard.opened, std::vector<std::string>{page});
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const platform::ShownMessage& box = platform::shownMessages()[0];
        // The path sits on a line of its own, between CR LF pairs in the message text.
        QVERIFY2(box.text.find("\r\n" + page + "\r\n") != std::string::npos, box.text.c_str());
        QCOMPARE(box.icon, platform::MessageIcon::Warning);
        // The failed preview leaves the wizard open.
        QVERIFY(wizard.dialog->isVisible());
    }

    void webHostAdviceOpensThePartnerPageHoweverTheBoxCloses()
    {
        Wizard wizard;
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::webHostAdvice);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const platform::ShownMessage& box = platform::shownMessages()[0];
        // rfind with position 0 is a prefix test: the advice text must begin with these words.
        QVERIFY(box.text.rfind("You have a web site.....now what?", 0) == 0);
        // The caption is the application name converted by toCp1252, and the box has no icon and
        // only OK.
        QCOMPARE(box.caption, platform::toCp1252(platform::applicationName()));
        QCOMPARE(box.icon, platform::MessageIcon::None);
        QCOMPARE(box.buttons, platform::MessageButtons::Ok);
        // The partner page is opened after the box is answered with OK.
        QCOMPARE(wizard.opened, std::vector<std::string>{std::string(ui::partnerHostPage)});
    }

    void partnerPageIsUnderAReservedName()
    {
        const std::string page(ui::partnerHostPage);
        // The partner address uses plain http and a host under the reserved .example name.
        QVERIFY(page.rfind("http://", 0) == 0);
        QVERIFY(page.ends_with(".example/"));
    }

    // Save Profile saves what is on screen, before any CREATE too, and the record follows.
    void saveBeforeAnyCreateSavesTheBoxes()
    {
        Wizard wizard;
        wizard.setText(ui::id::companyName, "typed only");
        wizard.setText(ui::id::homeBody, "two\r\nlines");
        QString folder;
        QStringList filters;
        // The file dialog must start in the output folder with only the .dat filter. The name goes
        // into the field Qt's widget-based file dialog calls fileNameEdit, and Return accepts it.
        NextModal save([&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            folder = files.directory().absolutePath();
            filters = files.nameFilters();
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText("my-site");
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The save comes before any CREATE.
        wizard.click(ui::id::saveProfile);
        QVERIFY(save.ran());
        QCOMPARE(folder, QString::fromStdString(wizard.folder().string()));
        QCOMPARE(filters, QStringList{"Data Files (*.dat)"});
        // Saved under the name as typed, no extension added.
        QVERIFY(!std::filesystem::exists(wizard.folder() / "my-site.dat"));
        SiteProfile onScreen;
        onScreen.companyName = "typed only";
        onScreen.homeBody = "two\r\nlines";
        onScreen.siteUrl = "www.";
        QCOMPARE(test::readFile(wizard.folder() / "my-site"), encodeProfile(onScreen));
        // The record itself also takes the boxes' texts during the save.
        QCOMPARE(wizard.profile.companyName, std::string("typed only"));
    }

    void replacingAFileIsConfirmed()
    {
        Wizard wizard;
        // An existing file with known content, to show later that a declined replace leaves it
        // alone.
        const auto file = wizard.folder() / "site.dat";
        test::writeFile(file, "earlier");
        QString question;
        NextModal save([&](QDialog& files) {
            // The question comes inside the Return below; say No, then give up the dialog.
            NextModal confirm([&](QDialog& box) {
                auto* message = qobject_cast<QMessageBox*>(&box);
                QVERIFY(message);
                question = message->text();
                message->button(QMessageBox::No)->click();
            });
            auto* name = files.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText("site.dat");
            QTest::keyClick(name, Qt::Key_Return);
            // After No, the confirmation has run and the file dialog is still open, so the test
            // rejects it itself.
            QVERIFY(confirm.ran());
            QVERIFY(files.isVisible());
            files.reject();
        });
        wizard.click(ui::id::saveProfile);
        QVERIFY(save.ran());
        QVERIFY2(question.contains("site.dat"), qPrintable(question));
        // The earlier bytes are untouched, and the question named the chosen file.
        QCOMPARE(test::readFile(file), std::string("earlier"));
    }

    void failedSaveSaysSoAndKeepsTheEarlierFile()
    {
        Wizard wizard;
        const auto file = wizard.folder() / "site.dat";
        test::writeFile(file, "earlier");
        // A 200000-character body makes the profile larger than the 100000-byte limit set below,
        // so the write fails partway through.
        wizard.setText(ui::id::homeBody, std::string(200000, 'x'));
        platform::setNextFileAnswer(file);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        {
            // The limit lasts only for the click; later file reads in the test are not limited.
            FileSizeLimit limit(100000);
            wizard.click(ui::id::saveProfile);
        }
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const platform::ShownMessage& box = platform::shownMessages()[0];
        QCOMPARE(box.icon, platform::MessageIcon::Stop);
        // The stop box starts with "Cannot save" and the path, and the system's reason follows.
        QVERIFY2(box.text.rfind("Cannot save " + file.string() + ": ", 0) == 0, box.text.c_str());
        // After the failed save, the earlier file still holds its earlier bytes.
        QCOMPARE(test::readFile(file), std::string("earlier"));
        QVERIFY(wizard.dialog->isVisible());
    }

    void loadFillsTheRecordAndTheBoxes()
    {
        Wizard wizard;
        std::vector<std::string> texts;
        // Each field gets its own name plus a CR LF second line, so a text landing in the wrong
        // box or losing its line break would show.
        for (const TextField& field : textFields)
            texts.push_back(std::string(field.name) + "\r\ntwo lines");
        SiteProfile expected;
        for (std::size_t i = 0; i < textFields.size(); ++i)
            textFields[i].of(expected) = texts[i];
        const auto file = wizard.folder() / "site.dat";
        saveProfile(expected, file);
        // The fonts, button set and hosting check box are set to values of their own before the
        // load. Afterwards they still hold those values, so this load changes only the texts.
        wizard.profile.faqStyle = {"DejaVu Sans", ColorText::fromValue(0xFF)};
        wizard.profile.buttonSet = {'B', 'D'};
        platform::setChecked(*wizard.dialog, ui::id::hostingCustomer, true);
        platform::setNextFileAnswer(file);
        wizard.click(ui::id::loadProfile);
        QVERIFY(platform::shownMessages().empty());
        for (const TextField& field : textFields) {
            // as_const selects the const overload of `of` on both sides.
            QCOMPARE(field.of(std::as_const(wizard.profile)), field.of(std::as_const(expected)));
            // Each box shows the text of its field as loaded.
            QCOMPARE(wizard.text(ui::textBoxOf(field)), field.of(std::as_const(expected)));
        }
        QCOMPARE(wizard.profile.faqStyle.faceName, std::string("DejaVu Sans"));
        QCOMPARE(wizard.profile.buttonSet, (ButtonSet{'B', 'D'}));
        QVERIFY(platform::isChecked(*wizard.dialog, ui::id::hostingCustomer));
    }

    // A load that ends early changes neither the record nor the boxes; a save after it keeps
    // what the boxes show.
    void loadThatEndsEarlyChangesNothing()
    {
        Wizard wizard;
        wizard.setText(ui::id::pageTitle, "typed title");
        wizard.setText(ui::id::homeHeading, "typed heading");
        // Boxes and record differ on purpose: the boxes hold typed text and the record an earlier
        // heading, so the checks show which side a failed load touched.
        wizard.profile.homeHeading = "earlier heading";
        const auto file = wizard.folder() / "short.dat";
        // The title in full, then a heading whose stated length runs past the end.
        test::writeFile(file, profileBytes({"loaded title"}) + "\x10"
                                                               "abc");
        platform::setNextFileAnswer(file);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::loadProfile);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Stop);
        // A file that ends inside an entry is refused with a stop box using
        // kProfilePastEndMessage.
        QCOMPARE(platform::shownMessages()[0].text, std::string(kProfilePastEndMessage));
        // The title was read in full, yet the record's title stays empty: a load that fails takes
        // none of its texts.
        QCOMPARE(wizard.profile.pageTitle, std::string());
        QCOMPARE(wizard.profile.homeHeading, std::string("earlier heading"));
        // The boxes still show what was typed.
        QCOMPARE(wizard.text(ui::id::pageTitle), std::string("typed title"));
        QCOMPARE(wizard.text(ui::id::homeHeading), std::string("typed heading"));
        QVERIFY(wizard.dialog->isVisible());

        const auto saved = wizard.folder() / "saved.dat";
        platform::setNextFileAnswer(saved);
        // A save after the failed load writes what the boxes show, as loading that file back
        // confirms.
        wizard.click(ui::id::saveProfile);
        SiteProfile kept;
        loadProfile(kept, saved);
        QCOMPARE(kept.pageTitle, std::string("typed title"));
        QCOMPARE(kept.homeHeading, std::string("typed heading"));
    }

    void loadOfAFileThatCannotBeOpenedDoesNothing()
    {
        Wizard wizard;
        wizard.setText(ui::id::pageTitle, "typed title");
        platform::setNextFileAnswer(wizard.folder() / "missing.dat");
        // A file that cannot be opened is passed over without any message, and the boxes keep
        // their text.
        wizard.click(ui::id::loadProfile);
        QVERIFY(platform::shownMessages().empty());
        QCOMPARE(wizard.text(ui::id::pageTitle), std::string("typed title"));
    }

    // Cyrillic, Greek, CJK and an emoji typed into the boxes reach the page as references, and a
    // profile saved and loaded again shows them as typed.
    void charactersBeyondTheCodePageReachThePageAndRoundTripAProfile()
    {
        Wizard wizard;
        wizard.clickTab(3);
        const QString title = QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600");
        auto* titleBox = wizard.control<QLineEdit>(ui::id::pageTitle);
        // Typed key by key, so the characters arrive the way a keyboard sends them and not by
        // setText.
        typeText(titleBox, title);
        auto* body = wizard.control<QPlainTextEdit>(ui::id::homeBody);
        typeText(body, QString::fromUtf8("\u03A9mega"));
        // Return starts the body's second line.
        QTest::keyClick(body, Qt::Key_Return);
        typeText(body, QString::fromUtf8("\u4E2D caf\u00E9"));
        QCOMPARE(titleBox->text(), title);

        NextModal congratulations([](QDialog& dialog) { dialog.reject(); });
        wizard.click(ui::id::create);
        QVERIFY(congratulations.ran());
        const std::string index = test::readFile(wizard.folder() / "index.html");
        // Characters beyond the code page appear on the page as numeric character references. The
        // emoji appears as one reference for the whole character, not one per surrogate.
        QVERIFY2(index.find("<title>&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &#128512;</title>\r\n") !=
                     std::string::npos,
                 index.c_str());
        // The body's line break and the character the code page has appear as written here; only
        // the characters outside it become references.
        QVERIFY2(index.find("&#937;mega<br></p>\r\n\r\n&#20013; caf\xE9</font></p>") != std::string::npos,
                 index.c_str());
        // No '?' anywhere on the page, so no character was replaced as unmappable.
        QVERIFY(index.find('?') == std::string::npos);

        const auto file = wizard.folder() / "wide.dat";
        platform::setNextFileAnswer(file);
        wizard.click(ui::id::saveProfile);
        QVERIFY(test::readFile(file).starts_with("\xFF\xFE\xFF")); // the title in the 2-byte form
        // Both boxes are emptied, then the same file is loaded back into them.
        wizard.setText(ui::id::pageTitle, "");
        wizard.setText(ui::id::homeBody, "");
        platform::setNextFileAnswer(file);
        wizard.click(ui::id::loadProfile);
        QVERIFY(platform::shownMessages().empty());
        QCOMPARE(titleBox->text(), title);
        // The body reads back with LF line ends, as QPlainTextEdit gives them, and its text is
        // unchanged.
        QCOMPARE(body->toPlainText(), QString::fromUtf8("\u03A9mega\n\u4E2D caf\u00E9"));
    }

    // A pipe is refused with a stop box naming it, without waiting for a writer; a watchdog
    // thread opens the pipe's other end should the load block, so the test cannot hang.
    void loadOfAPipeIsRefusedWithoutWaiting()
    {
        Wizard wizard;
        wizard.setText(ui::id::pageTitle, "typed title");
        const auto pipe = wizard.folder() / "pipe.dat";
        // mkfifo makes a named pipe. Opening it for reading blocks until something opens the other
        // end for writing.
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        std::atomic<bool> returned{false};
        std::atomic<bool> released{false};
        // The watchdog waits up to 100 rounds of 20 ms. If the click has still not returned, it
        // sets released and opens the write end without blocking, which lets a blocked open go on,
        // so the test fails instead of hanging.
        std::thread watchdog([&] {
            for (int tries = 0; tries < 100 && !returned; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!returned) {
                released = true;
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        platform::setNextFileAnswer(pipe);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::loadProfile);
        // Set as soon as the click returns, so the watchdog leaves the pipe alone.
        returned = true;
        watchdog.join();
        // released is true only if the load stayed blocked long enough for the watchdog to step
        // in.
        QVERIFY2(!released, "the load waited for a writer");
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Stop);
        QCOMPARE(platform::shownMessages()[0].text,
                 "Cannot open " + pipe.string() +
                     ": it is not a regular file (a pipe or a device), so it cannot be a profile");
        QCOMPARE(wizard.text(ui::id::pageTitle), std::string("typed title"));
    }

    // Save Profile onto a pipe is refused as Load refuses one, before it is opened: a stop box
    // names it and the window goes on. A watchdog opens the pipe's reading end (until the click
    // has returned) should the save block, so the test cannot hang.
    void saveOntoAPipeIsRefusedWithoutWaiting()
    {
        Wizard wizard;
        wizard.setText(ui::id::pageTitle, "typed title");
        const auto pipe = wizard.folder() / "pipe.dat";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        std::atomic<bool> returned{false};
        std::atomic<int> reader{-1};
        // Here the watchdog opens the read end. A save blocked opening the pipe for writing would
        // then proceed, and the descriptor left in `reader` marks the failure.
        std::thread watchdog([&] {
            for (int tries = 0; tries < 100 && !returned; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!returned)
                reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        });
        platform::setNextFileAnswer(pipe);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::saveProfile);
        returned = true;
        watchdog.join();
        // The reader, if the watchdog opened one, is closed before the check, so no descriptor
        // outlives the test.
        if (reader >= 0)
            ::close(reader);
        QVERIFY2(reader < 0, "the save waited for a reader");
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Stop);
        QCOMPARE(platform::shownMessages()[0].text,
                 "Cannot save " + pipe.string() +
                     ": it is not a regular file (a pipe or a device), so a profile cannot be saved there");
        // The path is still a pipe: the refused save did not replace it with a regular file.
        QVERIFY(std::filesystem::is_fifo(pipe));
        QCOMPARE(wizard.text(ui::id::pageTitle), std::string("typed title"));
    }

    // A one-line box keeps 32767 characters: a load says which boxes show only the start of
    // their text; the multi-line boxes take any length.
    void loadSaysWhichOneLineBoxesCannotHoldTheirText()
    {
        Wizard wizard;
        SiteProfile loaded;
        // Four cases: 40000 characters is over the limit, 32767 fits exactly, 32768 is one over,
        // and the 100000-character body is multi-line and takes it all.
        loaded.companyName = std::string(40000, 'c');
        loaded.faqQuestions[0] = std::string(32767, 'q'); // just fits
        loaded.faqQuestions[1] = std::string(32768, 'r');
        loaded.homeBody = std::string(100000, 'b');
        const auto file = wizard.folder() / "long.dat";
        saveProfile(loaded, file);
        platform::setNextFileAnswer(file);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::loadProfile);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        // Only the two over-long one-line boxes are listed, each with its caption, its page and
        // the full length that was loaded.
        QCOMPARE(platform::shownMessages()[0].text,
                 std::string("These boxes hold at most 32767 characters and show only the start of what was "
                             "loaded; only what they show is kept:\n"
                             "\n\"Company Name\" on the Home page: 40000 characters"
                             "\n\"FAQ 2\" on the FAQ page: 32768 characters"));
        // The Company Name box shows only the first 32767 characters, while the multi-line body
        // shows all 100000.
        QCOMPARE(wizard.text(ui::id::companyName), std::string(32767, 'c'));
        QCOMPARE(wizard.text(ui::id::faqQuestion1), loaded.faqQuestions[0]);
        QCOMPARE(wizard.text(ui::id::homeBody), loaded.homeBody);
        // Right after the load the record still holds all 40000 characters.
        QCOMPARE(wizard.profile.companyName, loaded.companyName);
    }

    void pasteCutByAOneLineBoxIsTold()
    {
        Wizard wizard;
        wizard.clickTab(9);
        auto* price = wizard.control<QLineEdit>(ui::id::price);
        price->setFocus();
        // A 40000-character paste is cut to the box's 32767 characters and reported once.
        QApplication::clipboard()->setText(QString(40000, u'9'));
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTest::keyClick(price, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(price->text().size(), 32767);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        QCOMPARE(platform::shownMessages()[0].text,
                 std::string("The box \"Price (in $)\" on the Order page holds at most 32767 characters: the rest "
                             "of what was typed or pasted was left out."));
        // A paste that fits says nothing.
        price->clear();
        // A paste that fits raises no message, so the count stays at one.
        QApplication::clipboard()->setText("9.95");
        QTest::keyClick(price, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(price->text(), QStringLiteral("9.95"));
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
    }

    // "Product Description" cannot scroll sideways: of a paste or of typing it keeps what fits
    // and says how much, as the other one-line boxes say when they cut.
    void productDescriptionSaysWhenItCuts()
    {
        Wizard wizard;
        wizard.clickTab(9);
        auto* description = wizard.control<QLineEdit>(ui::id::productDescription);
        description->setFocus();
        const QString pasted = QStringLiteral("Hand-made olive oil soap with lavender, 120 g, wrapped in paper");
        // The text is longer than the box is wide. How much fits depends on the box's width, so
        // the test checks a range and a prefix rather than an exact count.
        QCOMPARE(pasted.size(), 63);
        QApplication::clipboard()->setText(pasted);
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
        // QTRY_COMPARE retries while events are processed, so the message may arrive after the key
        // event has returned.
        QTRY_COMPARE(platform::shownMessages().size(), std::size_t{1});
        const QString kept = description->text();
        QVERIFY2(kept.size() > 10 && kept.size() < pasted.size(), qPrintable(kept));
        QVERIFY(pasted.startsWith(kept));
        QCOMPARE(platform::shownMessages()[0].icon, platform::MessageIcon::Warning);
        // The message states the count actually kept, taken from the box's text.
        QCOMPARE(platform::shownMessages()[0].text,
                 "The box \"Product Description\" on the Order page fits " + std::to_string(kept.size()) +
                     " characters of this text: the rest of what was typed or pasted was left out.");

        // Typing on at the end: the key is refused and told; the text stays.
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        // One more key at the end is refused and reported as a second message.
        QTest::keyClick(description, Qt::Key_W);
        QTRY_COMPARE(platform::shownMessages().size(), std::size_t{2});
        QCOMPARE(description->text(), kept);

        // Typed from empty, key by key, it stops where the box is full.
        description->clear();
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        // Typed from empty, key by key, the text stops at a prefix of what was typed, and a third
        // message is raised.
        QTest::keyClicks(description, pasted);
        QTRY_COMPARE(platform::shownMessages().size(), std::size_t{3});
        QVERIFY(pasted.startsWith(description->text()));
        QVERIFY(description->text().size() < pasted.size());

        // What fits says nothing.
        description->clear();
        QTest::keyClicks(description, "Olive soap");
        // processEvents lets any late message appear before the count is checked.
        QApplication::processEvents();
        QCOMPARE(description->text(), QStringLiteral("Olive soap"));
        QCOMPARE(platform::shownMessages().size(), std::size_t{3});
    }

    void loadStartsInTheOutputFolderAndCancelChangesNothing()
    {
        Wizard wizard;
        wizard.setText(ui::id::pageTitle, "typed title");
        QString folder;
        NextModal open([&](QDialog& dialog) {
            // The open dialog starts in the output folder.
            folder = static_cast<QFileDialog&>(dialog).directory().absolutePath();
            dialog.reject();
        });
        wizard.click(ui::id::loadProfile);
        QVERIFY(open.ran());
        QCOMPARE(folder, QString::fromStdString(wizard.folder().string()));
        // Rejecting the dialog leaves both the box and the record as they were.
        QCOMPARE(wizard.text(ui::id::pageTitle), std::string("typed title"));
        QCOMPARE(wizard.profile.pageTitle, std::string());
    }
};

// The moc output included after this line supplies the meta-object code the Q_OBJECT test class in
// this .cpp needs for its slots to run as tests.
VELMORA_WIZARD_TEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
