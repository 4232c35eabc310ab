// The pickers: font and colour buttons, colour buttons, the two style lists and Browse.

#include "WizardTestSupport.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdlib>
#include <vector>

using namespace velmora;
using uitest::NextModal;
using uitest::Wizard;

namespace {

// Clicks the list item whose text is `letter`.
void clickItem(QTreeWidget* list, const QString& letter)
{
    // findItems returns an empty list when no item's text matches exactly, and value(0) then gives
    // null, so QVERIFY records a failure instead of clicking at a rectangle that does not exist.
    QTreeWidgetItem* item = list->findItems(letter, Qt::MatchExactly).value(0);
    QVERIFY(item);
    // Scrolling first makes visualItemRect an on-screen rectangle in viewport coordinates, so the
    // click lands on the item's centre as a real mouse click would.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Whether a row of a style list, as the screen shows it with the focus on `elsewhere`, has the
// chosen item's frame: a line of the highlight colour down nearly its whole height and one across
// nearly its width.
bool markedOnScreen(QTreeWidget* list, int row, QWidget* elsewhere)
{
    // The Active group's highlight colour is the colour expected in the frame, even though the
    // list is about to lose the focus.
    const QColor mark = QApplication::palette(list).color(QPalette::Active, QPalette::Highlight);
    // Moving the focus away first means the grab shows the list as it looks unfocused, which is
    // when the chosen item must still carry its frame.
    elsewhere->setFocus();
    QTreeWidgetItem* item = list->topLevelItem(row);
    // PositionAtTop brings the whole row into the viewport, so the grabbed rectangle holds the
    // full row and not a clipped part of it.
    list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    const QImage shown = list->viewport()->grab(list->visualItemRect(item)).toImage();
    // A pixel counts as the highlight colour when the absolute red, green and blue differences add
    // up to at most 6. For example, off by 2 in each channel sums to 6 and counts, while off by 3,
    // 3 and 1 sums to 7 and does not.
    const auto isMark = [&](int x, int y) {
        const QColor c = shown.pixelColor(x, y);
        return std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) + std::abs(c.blue() - mark.blue()) <=
               6;
    };
    // A row is marked only when both hold: some column is nearly all highlight colour, and so is
    // some line.
    bool column = false, line = false;
    for (int x = 0; x < shown.width() && !column; ++x) {
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            count += isMark(x, y);
        // Integer test for at least 90 percent of the row's height, with no floating point. For a
        // 40-pixel row, 36 or more matching pixels are needed, since 36*10 >= 40*9. The loop stops
        // at the first such column.
        column = count * 10 >= shown.height() * 9;
    }
    for (int y = 0; y < shown.height() && !line; ++y) {
        int count = 0;
        for (int x = 0; x < shown.width(); ++x)
            count += isMark(x, y);
        // The same 90 percent rule across the width, for example at least 180 of 200 pixels on one
        // horizontal line.
        line = count * 10 >= shown.width() * 9;
    }
    return column && line;
}

// The pictures a style list's items show, in order.
std::vector<QImage> itemPictures(const QTreeWidget* list)
{
    std::vector<QImage> pictures;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        pictures.push_back(list->topLevelItem(row)->icon(0).pixmap(list->iconSize()).toImage());
    return pictures;
}

// Types a file name into an open file dialog and confirms it.
void chooseFile(QDialog& dialog, const std::filesystem::path& file)
{
    // The name field is looked up by its object name in Qt's own file dialog; if it is not there,
    // QVERIFY fails rather than typing nowhere.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    // The full path goes into the name field, and Return accepts the dialog the way a user
    // confirming a typed name would.
    name->setText(QString::fromStdString(file.string()));
    QTest::keyClick(name, Qt::Key_Return);
}

} // namespace

// Drives the wizard's Styles and section pages through their buttons and lists, answers each
// dialog they open, and checks what lands in the wizard's profile and on screen.
class PickersTest : public QObject {
    Q_OBJECT

private slots:
    // Face and colour come from one dialog; it reopens at them; cancel keeps them.
    void fontButtonsSetFaceAndColour_data()
    {
        // Each row gives the tab to open, the button that opens the font dialog, and an index into
        // the styles array in the test body, so the field column must follow that array's order.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("field");
        QTest::newRow("Home") << 3 << ui::id::homeBodyStyle << 0;
        QTest::newRow("Testimonials") << 4 << ui::id::testimonialsStyle << 1;
        QTest::newRow("Features") << 6 << ui::id::featuresStyle << 2;
        QTest::newRow("FAQ") << 7 << ui::id::faqStyle << 3;
        QTest::newRow("About") << 8 << ui::id::aboutStyle << 4;
        QTest::newRow("Order") << 9 << ui::id::orderStyle << 5;
    }
    void fontButtonsSetFaceAndColour()
    {
        QFETCH(int, page);
        QFETCH(int, button);
        QFETCH(int, field);
        // An array of pointers to members lets one test body read and compare whichever section's
        // style the data row names.
        TextStyle SiteProfile::*const styles[] = {&SiteProfile::homeBodyStyle, &SiteProfile::testimonialsStyle,
                                                  &SiteProfile::featuresStyle, &SiteProfile::faqStyle,
                                                  &SiteProfile::aboutStyle,    &SiteProfile::orderStyle};
        Wizard wizard;
        wizard.clickTab(page);
        NextModal pick([](QDialog& dialog) {
            auto* fonts = qobject_cast<QFontDialog*>(&dialog);
            QVERIFY(fonts);
            fonts->setCurrentFont(QFont("Liberation Serif", 14));
            auto* colour = dialog.findChild<QComboBox*>("fontColor");
            QVERIFY(colour);
            // A section with no style yet opens with the colour list at its first entry.
            QCOMPARE(colour->currentIndex(), 0);
            colour->setCurrentIndex(colour->findText("Red"));
            dialog.accept();
        });
        wizard.click(button);
        QVERIFY(pick.ran());
        // Red is stored as the value 0x0000FF, so red sits in the lowest byte. text() writes it as
        // "0X" with eight hex digits, and htmlHex turns it into the RRGGBB order "FF0000".
        const TextStyle chosen{"Liberation Serif", ColorText::fromValue(0x0000FF)};
        QCOMPARE(wizard.profile.*styles[field], chosen);
        QCOMPARE((wizard.profile.*styles[field]).textColor.text(), std::string("0X000000FF"));
        QCOMPARE((wizard.profile.*styles[field]).textColor.htmlHex(), std::string("FF0000"));

        QString familyShown;
        int colourShown = -1;
        // The second opening records what the dialog starts at and then cancels, which must leave
        // the chosen style untouched.
        NextModal cancel([&](QDialog& dialog) {
            familyShown = static_cast<QFontDialog&>(dialog).currentFont().family();
            colourShown = dialog.findChild<QComboBox*>("fontColor")->currentIndex();
            dialog.reject();
        });
        wizard.click(button);
        QVERIFY(cancel.ran());
        QCOMPARE(familyShown, QString("Liberation Serif"));
        // Index 9 of the colour list is the Red entry chosen above.
        QCOMPARE(colourShown, 9); // Red
        QCOMPARE(wizard.profile.*styles[field], chosen);
        // The other sections keep no style.
        for (int other = 0; other < 6; ++other) {
            if (other != field)
                QCOMPARE(wizard.profile.*styles[other], TextStyle{});
        }
    }

    // A section without a style of its own opens at the last face and colour chosen anywhere;
    // one with a style opens at its own.
    void fontDialogStartsAtItsSectionsOrTheLastChoice()
    {
        Wizard wizard;
        // Opens the page, picks a face and a colour in the next font dialog and accepts, so the
        // choice is stored for that section.
        const auto choose = [&](int page, int button, const QString& family, const QString& colour) {
            wizard.clickTab(page);
            NextModal pick([&](QDialog& dialog) {
                static_cast<QFontDialog&>(dialog).setCurrentFont(QFont(family));
                auto* colours = dialog.findChild<QComboBox*>("fontColor");
                colours->setCurrentIndex(colours->findText(colour));
                dialog.accept();
            });
            wizard.click(button);
            QVERIFY(pick.ran());
        };
        // Opens the font dialog on a section, reads the face and colour it starts at as "family
        // colour", and cancels.
        const auto shownBy = [&](int page, int button) {
            wizard.clickTab(page);
            QString shown;
            NextModal look([&](QDialog& dialog) {
                shown = static_cast<QFontDialog&>(dialog).currentFont().family() + " " +
                        dialog.findChild<QComboBox*>("fontColor")->currentText();
                dialog.reject();
            });
            wizard.click(button);
            return shown;
        };
        // Trace: Home gets DejaVu Serif in Blue. FAQ has no style, so it opens at that last
        // choice, and cancelling leaves FAQ without one. Testimonials then gets DejaVu Sans Mono
        // in Green. Home still opens at its own Serif Blue, while Order, having no style, opens at
        // the newer Mono Green.
        choose(3, ui::id::homeBodyStyle, "DejaVu Serif", "Blue");
        QCOMPARE(shownBy(7, ui::id::faqStyle), QString("DejaVu Serif Blue"));
        QCOMPARE(wizard.profile.faqStyle, TextStyle{}); // cancelled: still none
        choose(4, ui::id::testimonialsStyle, "DejaVu Sans Mono", "Green");
        QCOMPARE(shownBy(3, ui::id::homeBodyStyle), QString("DejaVu Serif Blue"));
        QCOMPARE(shownBy(9, ui::id::orderStyle), QString("DejaVu Sans Mono Green"));
    }

    void colourButtonsSetTheirColourAndCancelKeepsIt_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("field");
        QTest::newRow("Background Color") << ui::id::backgroundColor << 0;
        QTest::newRow("Navigation Bar Color") << ui::id::navBarColor << 1;
        QTest::newRow("Navigation Link Color") << ui::id::navLinkColor << 2;
    }
    void colourButtonsSetTheirColourAndCancelKeepsIt()
    {
        QFETCH(int, button);
        QFETCH(int, field);
        Wizard wizard;
        // The order of this array matches the field column of the data rows above.
        ColorText SiteProfile::*const fields[] = {&SiteProfile::backgroundColor, &SiteProfile::navBarColor,
                                                  &SiteProfile::navLinkColor};
        wizard.clickTab(2);
        NextModal pick([](QDialog& dialog) {
            auto* colours = qobject_cast<QColorDialog*>(&dialog);
            QVERIFY(colours);
            // QColor(0x55, 0x77, 0xAA) is red 0x55, green 0x77 and blue 0xAA. It is stored with
            // red lowest as 0x00AA7755, and its text is "0X00AA7755".
            colours->setCurrentColor(QColor(0x55, 0x77, 0xAA));
            colours->accept();
        });
        wizard.click(button);
        QVERIFY(pick.ran());
        QCOMPARE(wizard.profile.*fields[field], ColorText::fromValue(0x00AA7755));
        QCOMPARE((wizard.profile.*fields[field]).text(), std::string("0X00AA7755"));

        // Moving the dialog to green and then cancelling must leave the colour accepted before.
        NextModal cancel([](QDialog& dialog) {
            static_cast<QColorDialog&>(dialog).setCurrentColor(Qt::green);
            dialog.reject();
        });
        wizard.click(button);
        QVERIFY(cancel.ran());
        QCOMPARE(wizard.profile.*fields[field], ColorText::fromValue(0x00AA7755));
    }

    // The phone-ready choice is taken at once, and the Styles page names in one line the texts
    // the user's own colours would make hard to read; a design, whose colours are shaded, clears it.
    void phoneReadyPagesAndTheLineOnHardToReadColours()
    {
        Wizard wizard;
        wizard.clickTab(2);
        QVERIFY(!wizard.profile.modernPages);
        QVERIFY(!wizard.control(ui::id::modernPages)->toolTip().isEmpty());
        // Each click flips the profile's modernPages straight away, with no CREATE in between.
        wizard.click(ui::id::modernPages);
        QVERIFY(wizard.profile.modernPages);
        wizard.click(ui::id::modernPages);
        QVERIFY(!wizard.profile.modernPages);

        QCOMPARE(wizard.text(ui::id::contrastNote), std::string());
        NextModal pick([](QDialog& dialog) {
            // A dark blue background (0x20, 0x20, 0x60) gives the one-line note that names both
            // the navigation links and the Home text.
            static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x20, 0x20, 0x60));
            dialog.accept();
        });
        wizard.click(ui::id::backgroundColor);
        QVERIFY(pick.ran());
        const std::string note = wizard.text(ui::id::contrastNote);
        QVERIFY2(note.find("navigation links") != std::string::npos && note.find("Home text") != std::string::npos,
                 note.c_str());
        QVERIFY(note.find('\n') == std::string::npos);
        QVERIFY(wizard.control(ui::id::contrastNote)->isVisible());

        // Picking design B clears the note, since a design's colours are shaded.
        clickItem(wizard.control<QTreeWidget>(ui::id::templateList), "B");
        QCOMPARE(wizard.text(ui::id::contrastNote), std::string());
    }

    void customColoursAreSharedForTheRun()
    {
        Wizard wizard;
        wizard.clickTab(2);
        NextModal define([](QDialog& dialog) {
            // The custom colour is set inside the first dialog and then cancelled. QColorDialog's
            // custom colours are application-wide, so the navigation bar's dialog must still see
            // it.
            QColorDialog::setCustomColor(0, QColor(1, 2, 3));
            dialog.reject();
        });
        wizard.click(ui::id::backgroundColor);
        QVERIFY(define.ran());
        QColor seen;
        NextModal pick([&](QDialog& dialog) {
            seen = QColorDialog::customColor(0);
            dialog.reject();
        });
        wizard.click(ui::id::navBarColor);
        QVERIFY(pick.ran());
        QCOMPARE(seen, QColor(1, 2, 3));
    }

    void aMouseClickPicksAStyleTheKeyboardDoesNot()
    {
        Wizard wizard;
        wizard.clickTab(2);
        auto* templates = wizard.control<QTreeWidget>(ui::id::templateList);
        auto* buttons = wizard.control<QTreeWidget>(ui::id::buttonList);
        // Three designs and four button sets are expected, with items named by single letters.
        QCOMPARE(templates->topLevelItemCount(), 3);
        QCOMPARE(buttons->topLevelItemCount(), 4);
        QCOMPARE(templates->headerItem()->text(0), QString("Custom Templates"));
        QCOMPARE(buttons->headerItem()->text(0), QString("Custom Buttons"));

        clickItem(templates, "C");
        // After only a design is clicked, the button part of ButtonSet is still '\0'.
        QCOMPARE(wizard.profile.buttonSet, (ButtonSet{'C', '\0'}));
        clickItem(buttons, "D");
        QCOMPARE(wizard.profile.buttonSet, (ButtonSet{'C', 'D'}));

        // The arrow keys move the highlight and change nothing.
        templates->setFocus();
        // Two Up presses from C (row 2) reach A (row 0). The current item moves, but the chosen
        // pair stays C and D.
        QTest::keyClick(templates, Qt::Key_Up);
        QTest::keyClick(templates, Qt::Key_Up);
        QCOMPARE(templates->currentItem()->text(0), QString("A"));
        QCOMPARE(wizard.profile.buttonSet, (ButtonSet{'C', 'D'}));

        // A click below the items clears the highlight and changes nothing.
        QTest::mouseClick(templates->viewport(), Qt::LeftButton, {}, QPoint(5, templates->viewport()->height() - 2));
        clickItem(templates, "A");
        QCOMPARE(wizard.profile.buttonSet, (ButtonSet{'A', 'D'}));
    }

    // The chosen design and button set stay visibly marked (a frame in the highlight colour)
    // once the lists lose the focus; the keyboard's highlight does not move the mark.
    void theChosenStylesStayMarked()
    {
        Wizard wizard;
        wizard.clickTab(2);
        auto* templates = wizard.control<QTreeWidget>(ui::id::templateList);
        auto* buttons = wizard.control<QTreeWidget>(ui::id::buttonList);
        QWidget* elsewhere = wizard.control(ui::id::backgroundColor);
        const auto marked = [&](QTreeWidget* list, int row) { return markedOnScreen(list, row, elsewhere); };
        // Before any click, none of the three design rows carries the frame.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!marked(templates, row));

        clickItem(templates, "B");
        clickItem(buttons, "D");
        QVERIFY(marked(templates, 1));
        QVERIFY(!marked(templates, 0));
        QVERIFY(!marked(templates, 2));
        QVERIFY(marked(buttons, 3));
        QVERIFY(!marked(buttons, 0));

        templates->setFocus();
        // Down from B moves the keyboard highlight to C, while the frame and the profile stay on
        // B.
        QTest::keyClick(templates, Qt::Key_Down);
        QCOMPARE(templates->currentItem()->text(0), QString("C"));
        QVERIFY(marked(templates, 1));
        QVERIFY(!marked(templates, 2));
        QCOMPARE(wizard.profile.buttonSet, (ButtonSet{'B', 'D'}));
    }

    // Ticking "Phone-ready pages" turns the designs' pictures into the same designs as phone-ready
    // pages (on a phone); unticking brings the classic ones back. The chosen design keeps its mark
    // through both, and the button pictures, which the phone-ready pages show alike, stay.
    void theDesignListPreviewsThePhoneReadyPages()
    {
        Wizard wizard;
        wizard.clickTab(2);
        auto* templates = wizard.control<QTreeWidget>(ui::id::templateList);
        auto* buttons = wizard.control<QTreeWidget>(ui::id::buttonList);
        QWidget* elsewhere = wizard.control(ui::id::backgroundColor);
        clickItem(templates, "B");
        // The classic pictures are taken after B is chosen. Row 1 therefore includes B's frame,
        // which is why back[1] differs from classic[1] later on.
        const std::vector<QImage> classic = itemPictures(templates);
        const std::vector<QImage> buttonPictures = itemPictures(buttons);
        const QSize size = templates->iconSize();

        wizard.click(ui::id::modernPages);
        QVERIFY(wizard.profile.modernPages);
        const std::vector<QImage> phone = itemPictures(templates);
        // Each phone picture must exist, differ from its classic picture and keep its size, and
        // the three must all differ from one another.
        QCOMPARE(phone.size(), std::size_t{3});
        for (std::size_t row = 0; row < phone.size(); ++row) {
            QVERIFY2(!phone[row].isNull() && phone[row] != classic[row], qPrintable(QString::number(row)));
            QCOMPARE(phone[row].size(), classic[row].size());
        }
        QVERIFY(phone[0] != phone[1] && phone[1] != phone[2] && phone[0] != phone[2]);
        QCOMPARE(templates->iconSize(), size);
        QVERIFY(markedOnScreen(templates, 1, elsewhere));
        QVERIFY(!markedOnScreen(templates, 0, elsewhere));
        QVERIFY(itemPictures(buttons) == buttonPictures);

        // A design picked while the box is ticked is marked among the phone pictures.
        clickItem(templates, "C");
        QCOMPARE(wizard.profile.buttonSet.templateChoice, 'C');
        QVERIFY(markedOnScreen(templates, 2, elsewhere));
        QVERIFY(!markedOnScreen(templates, 1, elsewhere));
        // Moving the frame from B to C leaves row 0's picture as it was, since A is neither.
        QVERIFY(itemPictures(templates)[0] == phone[0]);

        wizard.click(ui::id::modernPages);
        QVERIFY(!wizard.profile.modernPages);
        const std::vector<QImage> back = itemPictures(templates);
        // A was never chosen, so its classic picture comes back unchanged.
        QVERIFY(back[0] == classic[0]);
        QVERIFY(back[1] != classic[1]); // B's frame has gone to C
        QVERIFY(markedOnScreen(templates, 2, elsewhere));
        clickItem(templates, "B");
        // Choosing B again puts the frame back on B, which makes the whole list equal to the
        // pictures first taken.
        QVERIFY(itemPictures(templates) == classic);
        QVERIFY(itemPictures(buttons) == buttonPictures);
    }

    void browseSetsThePictureAndCancelKeepsIt()
    {
        Wizard wizard;
        wizard.clickTab(5);
        const auto picture = wizard.home / "soap.jpg";
        // The file is not an image, and Browse still takes its path, so its content is not checked
        // here.
        test::writeFile(picture, "not even a picture");
        NextModal pick([&](QDialog& dialog) { chooseFile(dialog, picture); });
        wizard.click(ui::id::browse);
        QVERIFY(pick.ran());
        QCOMPARE(wizard.profile.picturePath, picture.string());
        QCOMPARE(wizard.text(ui::id::picturePath), picture.string());

        // Cancelling Browse keeps the path in both the profile and the box.
        NextModal cancel([](QDialog& dialog) { dialog.reject(); });
        wizard.click(ui::id::browse);
        QVERIFY(cancel.ran());
        QCOMPARE(wizard.profile.picturePath, picture.string());
        QCOMPARE(wizard.text(ui::id::picturePath), picture.string());
    }

    // A path typed into the Pictures box is the picture CREATE copies, not the last Browse; a
    // typed path that leads nowhere is named in the warning as the box shows it.
    void aTypedPicturePathIsThePicture()
    {
        Wizard wizard;
        const auto browsed = wizard.home / "browsed.jpg";
        const auto typed = wizard.home / "typed.jpg";
        test::writeFile(browsed, "browsed picture");
        test::writeFile(typed, "typed picture");
        NextModal pick([&](QDialog& dialog) { chooseFile(dialog, browsed); });
        wizard.click(ui::id::browse);
        QVERIFY(pick.ran());

        // The typed path replaces the browsed one, and CREATE must copy the typed file.
        wizard.setText(ui::id::picturePath, typed.string());
        NextModal pitch([](QDialog& dialog) { dialog.reject(); });
        wizard.click(ui::id::create);
        // The pitch dialog running shows that CREATE went through; its being rejected does not
        // undo the copy.
        QVERIFY(pitch.ran());
        QCOMPARE(wizard.profile.picturePath, typed.string());
        // The output folder's mainpic holds the typed file's bytes, not the browsed file's.
        QCOMPARE(test::readFile(wizard.folder() / "mainpic"), std::string("typed picture"));

        // A path with spaces that leads nowhere, to be named in the warning exactly as the box
        // shows it.
        const std::string missing = (wizard.home / "no such picture.jpg").string();
        wizard.setText(ui::id::picturePath, missing);
        // Sets the answer for the warning box, so the test is not left waiting on it.
        platform::setNextAnswer(platform::MessageAnswer::Ok);
        wizard.click(ui::id::create);
        QCOMPARE(platform::shownMessages().size(), std::size_t{1});
        const std::string& warning = platform::shownMessages()[0].text;
        // The warning quotes the missing path followed by a colon.
        QVERIFY2(warning.find("could not copy " + missing + ":") != std::string::npos, warning.c_str());
        // The failed copy leaves the mainpic from the earlier CREATE as it was.
        QCOMPARE(test::readFile(wizard.folder() / "mainpic"), std::string("typed picture"));
    }
};

VELMORA_WIZARD_TEST_MAIN(PickersTest)
#include "PickersTest.moc"
