/*
 * Tests buildDialog, which creates one widget per ControlSpec on a QDialog, places it at its
 * rectangle converted from dialog units, and lets control<W> find it again by id and widget type.
 * The tests cover control kinds and geometry, hit testing over group boxes, Enter routing to the
 * default button, password masking, the FittingLineEdit that refuses text wider than its box,
 * focus and tab order through setTabOrder, Windows-1252 text through controlText and
 * setControlText, TabControl signals and drawing, pictures, and whether captions fit. The fixture
 * builds sampleTemplate and waits until the window is exposed and active, because the keyboard and
 * focus checks need an active window.
 */
#include "platform/DialogBuilder.h"

#include "platform/DialogUnits.h"
#include "platform/Edits.h"
#include "platform/ListView.h"
#include "platform/TabControl.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace velmora::platform {
namespace {

// Table order matters: the Tab tests from a focused static control go to the next ordered control
// after it in this table, so label 1001 must precede edit 1005 and picture 1200 must precede list
// 1118.
constexpr ControlSpec sampleControls[] = {
    {1000, ControlKind::TabControl, {7, 7, 350, 225}, ""},
    {1, ControlKind::PushButton, {368, 7, 50, 14}, "CREATE", DefaultButton},
    {2, ControlKind::PushButton, {368, 24, 50, 14}, "EXIT"},
    {1093, ControlKind::GroupBox, {24, 77, 312, 99}, "Special Features"},
    {1001, ControlKind::Label, {36, 37, 58, 13}, "Company Name"},
    {1005, ControlKind::Edit, {99, 37, 163, 13}, ""},
    {1092, ControlKind::Edit, {99, 52, 163, 12}, "", MultiLine | EnterNotTaken},
    {1008, ControlKind::Edit, {99, 125, 163, 63}, "", MultiLine | VScroll},
    {1095, ControlKind::Edit, {36, 87, 144, 26}, "", MultiLine},
    {1130, ControlKind::Edit, {280, 190, 63, 14}, "", NoHScroll},
    {1190, ControlKind::Edit, {200, 220, 100, 14}, "", Password},
    {1063, ControlKind::CheckBox, {99, 70, 37, 8}, "Bold"},
    {1119, ControlKind::Text, {212, 87, 124, 25}, "Choose \x93one\x94", Centered},
    {1200, ControlKind::Picture, {14, 27, 20, 20}, ""},
    {1118, ControlKind::ListView, {24, 177, 169, 40}, "Custom Templates"},
    {1197, ControlKind::ProgressBar, {24, 218, 169, 8}, "", Hidden},
};
// The whole window measures 425 by 239 dialog units.
constexpr DialogTemplate sampleTemplate{102, "Sample \xA9 Dialog", 425, 239, sampleControls};

class DialogBuilderTest : public testing::Test {
protected:
    void SetUp() override
    {
        buildDialog(dialog, sampleTemplate);
        dialog.show();
        // An ASSERT in SetUp stops the test when the window never appears, instead of running the
        // key tests on a hidden dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Throws instead of returning null, so a missing or wrongly typed control fails the test with
    // its id rather than crashing on a null dereference.
    template <class W>
    W& get(int id)
    {
        W* widget = control<W>(dialog, id);
        if (!widget)
            throw std::runtime_error("no control " + std::to_string(id));
        return *widget;
    }
    QDialog dialog;
};

TEST_F(DialogBuilderTest, EveryControlSitsAtItsConvertedRectangleNamedByItsId)
{
    const DialogUnits units(dialogFont());
    EXPECT_EQ(dialog.size(), units.toPixels(425, 239));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Sample \u00A9 Dialog"));
    for (const ControlSpec& spec : sampleControls) {
        QWidget* widget = control<QWidget>(dialog, spec.id);
        ASSERT_NE(widget, nullptr) << spec.id;
        EXPECT_EQ(widget->parentWidget(), &dialog) << spec.id;
        // Each control sits exactly at its converted rectangle, with no layout moving it.
        EXPECT_EQ(widget->geometry(), units.toPixels(spec.rect)) << spec.id;
        EXPECT_EQ(widget->font(), dialogFont()) << spec.id;
        // Only a control with the Hidden flag, here the progress bar, stays invisible after
        // show().
        EXPECT_EQ(widget->isVisible(), (spec.style & Hidden) == 0) << spec.id;
    }
    EXPECT_NE(control<TabControl>(dialog, 1000), nullptr);
    EXPECT_NE(control<QGroupBox>(dialog, 1093), nullptr);
    EXPECT_NE(control<QCheckBox>(dialog, 1063), nullptr);
    EXPECT_NE(control<QLabel>(dialog, 1200), nullptr);
    EXPECT_NE(control<StyleList>(dialog, 1118), nullptr);
    EXPECT_NE(control<QProgressBar>(dialog, 1197), nullptr);
    EXPECT_NE(control<QLineEdit>(dialog, 1005), nullptr);
    EXPECT_NE(control<QPlainTextEdit>(dialog, 1008), nullptr);
    // control<W> returns null when the widget is of another type: 1008 is MultiLine and so a
    // QPlainTextEdit, while 1005 without that flag is a QLineEdit.
    EXPECT_EQ(control<QLineEdit>(dialog, 1008), nullptr);
    EXPECT_EQ(control<QWidget>(dialog, 4242), nullptr);
    EXPECT_TRUE(get<QPushButton>(1).isDefault());
    EXPECT_FALSE(get<QPushButton>(2).isDefault());
    EXPECT_EQ(get<QLabel>(1119).text(), QString::fromUtf8("Choose \u201Cone\u201D"));
    EXPECT_EQ(get<QLabel>(1119).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // A Label kind is right-aligned, whereas a Text kind with Centered is centred.
    EXPECT_EQ(get<QLabel>(1001).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // VScroll gives an always-on vertical bar, and a multi-line box never gets a horizontal one.
    EXPECT_EQ(get<QPlainTextEdit>(1008).verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(get<QPlainTextEdit>(1095).horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(DialogBuilderTest, ControlsLaidOverGroupBoxesAndTabControlsShowAndTakeClicks)
{
    // The edit sits inside the group box and over the tab control, so the hit test shows it is
    // stacked above both.
    QWidget& edit = get<QWidget>(1095); // inside group box 1093, on the tab control's frame
    QWidget* hit = dialog.childAt(edit.geometry().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == &edit || edit.isAncestorOf(hit)) << hit->metaObject()->className();
    const QRect box = get<QGroupBox>(1093).geometry();
    // A point just inside the group box's bottom-left corner must hit the box itself, not the tab
    // control beneath it.
    EXPECT_EQ(dialog.childAt(box.topLeft() + QPoint(2, box.height() - 3)), &get<QGroupBox>(1093));
}

// An EnterNotTaken box lets Return and keypad Enter press the default button, while Ctrl+Return
// still inserts a line break.
TEST_F(DialogBuilderTest, EnterInABoxThatDoesNotTakeItPressesTheDefaultButton)
{
    QSignalSpy create(&get<QPushButton>(1), &QPushButton::clicked);
    auto& subheading = get<QPlainTextEdit>(1092);
    subheading.setFocus();
    QTest::keyClicks(&subheading, "Fresh");
    QTest::keyClick(&subheading, Qt::Key_Return);
    EXPECT_EQ(create.count(), 1);
    QTest::keyClick(&subheading, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(create.count(), 2);
    // Neither Enter key added a line break to the text.
    EXPECT_EQ(controlText(dialog, 1092), "Fresh");
    QTest::keyClick(&subheading, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(&subheading, "daily");
    EXPECT_EQ(create.count(), 2);
    // controlText reports line breaks as CR LF, although the widget stores a bare newline.
    EXPECT_EQ(controlText(dialog, 1092), "Fresh\r\ndaily");

    // A single-line edit leaves Enter to the dialog too; an ordinary multi-line box keeps it.
    get<QLineEdit>(1005).setFocus();
    QTest::keyClick(&get<QLineEdit>(1005), Qt::Key_Return);
    EXPECT_EQ(create.count(), 3);
    auto& body = get<QPlainTextEdit>(1008);
    body.setFocus();
    QTest::keyClicks(&body, "one");
    QTest::keyClick(&body, Qt::Key_Return);
    QTest::keyClicks(&body, "two");
    EXPECT_EQ(create.count(), 3);
    EXPECT_EQ(controlText(dialog, 1008), "one\r\ntwo");
    // Pressing the default button does not close the dialog.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogBuilderTest, PasswordBoxMasksWhatIsTyped)
{
    auto& password = get<QLineEdit>(1190);
    password.setFocus();
    QTest::keyClicks(&password, "s3cret");
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    EXPECT_EQ(controlText(dialog, 1190), "s3cret");
    // The display shows six mask characters, while controlText still returns the real text.
    EXPECT_FALSE(password.displayText().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(password.displayText().size(), 6);
}

// A FittingLineEdit refuses any typing that would make its text wider than the box, so only a
// prefix of the 200 letters stays.
TEST_F(DialogBuilderTest, BoxWithoutSidewaysScrollingTakesNoMoreThanFits)
{
    auto& description = get<FittingLineEdit>(1130);
    description.setFocus();
    const QString typed(200, QLatin1Char('W'));
    QTest::keyClicks(&description, typed);
    const QString kept = description.text();
    // More than three but fewer than 200 letters fit, and kept is exactly at the limit: one more
    // letter no longer fits.
    EXPECT_GT(kept.size(), 3);
    EXPECT_LT(kept.size(), typed.size());
    EXPECT_TRUE(description.fits(kept));
    EXPECT_FALSE(description.fits(kept + QLatin1Char('W')));
    // A paste takes what fits, from its start, instead of nothing.
    QSignalSpy cut(&description, &FittingLineEdit::cut);
    description.clear();
    QApplication::clipboard()->setText(typed);
    // Pasting the 200 letters keeps the same prefix that typing kept.
    QTest::keyClick(&description, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(description.text(), kept);
    // The cut signal is queued, so it is counted only after pending events run.
    QApplication::processEvents(); // the cut is told once the edit is done
    EXPECT_EQ(cut.count(), 1);
    // What the program puts there (a loaded profile) is never cut, and the user may shorten it
    // but not lengthen it.
    setControlText(dialog, 1130, std::string(200, 'W'));
    EXPECT_EQ(controlText(dialog, 1130), std::string(200, 'W'));
    description.end(false);
    // Backspace shortens text that is still too wide, and that is allowed.
    QTest::keyClick(&description, Qt::Key_Backspace);
    EXPECT_EQ(controlText(dialog, 1130), std::string(199, 'W'));
    // Typing X would lengthen text that already overflows, so it is refused; that refusal is the
    // second cut.
    QTest::keyClick(&description, Qt::Key_X);
    EXPECT_EQ(controlText(dialog, 1130), std::string(199, 'W'));
    QApplication::processEvents();
    EXPECT_EQ(cut.count(), 2);
}

// Labels and pictures accept focus set by code, yet the Tab loop below never lands on them.
TEST_F(DialogBuilderTest, StaticControlsTakeFocusWhenGivenButTabSkipsThem)
{
    get<QLabel>(1001).setFocus();
    EXPECT_TRUE(get<QLabel>(1001).hasFocus());
    get<QLabel>(1200).setFocus();
    EXPECT_TRUE(get<QLabel>(1200).hasFocus());

    // The tab control stands for its strip in the order.
    const std::array order{1, 2, 1000, 1005, 1092, 1063, 1008, 1095, 1130, 1190, 1118};
    setTabOrder(dialog, order);
    get<QPushButton>(1).setFocus();
    for (int id : {2, 1000, 1005, 1092, 1063, 1008, 1095, 1130, 1190, 1118, 1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* expected = id == 1000 ? get<TabControl>(1000).tabBar() : &get<QWidget>(id);
        EXPECT_EQ(QApplication::focusWidget(), expected) << id;
    }
    // From a static text that has the focus, Tab goes on to the next control of the order that
    // follows it in the table, as from the control it labels.
    get<QLabel>(1001).setFocus();
    QTest::keyClick(&get<QLabel>(1001), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &get<QWidget>(1005));
    get<QLabel>(1200).setFocus();
    QTest::keyClick(&get<QLabel>(1200), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &get<QWidget>(1118));
    // An id with no control makes setTabOrder throw invalid_argument.
    EXPECT_THROW(setTabOrder(dialog, std::array{1, 4242}), std::invalid_argument);
}

TEST_F(DialogBuilderTest, TextsAndChecksCrossAsWindows1252)
{
    // setControlText takes Windows-1252 bytes with CR LF breaks; the widget holds Unicode text
    // with bare newlines, and controlText converts back.
    setControlText(dialog, 1095, "caf\xE9\r\nbar");
    EXPECT_EQ(get<QPlainTextEdit>(1095).toPlainText(), QString::fromUtf8("caf\u00E9\nbar"));
    EXPECT_EQ(controlText(dialog, 1095), "caf\xE9\r\nbar");
    // Every byte value from 1 to 255 except lone CR and LF, then CR LF line breaks, so the round
    // trip through both a multi-line and a single-line edit must lose nothing.
    const std::string everyByte = [] {
        std::string bytes;
        for (int byte = 1; byte < 256; ++byte)
            if (byte != '\r' && byte != '\n')
                bytes += static_cast<char>(byte);
        return bytes + "\r\nlast line\r\n";
    }();
    for (int id : {1095, 1005}) {
        setControlText(dialog, id, everyByte);
        EXPECT_EQ(controlText(dialog, id), everyByte) << id;
    }
    // For a check box, controlText returns its caption.
    EXPECT_EQ(controlText(dialog, 1063), "Bold");
    EXPECT_FALSE(isChecked(dialog, 1063));
    setChecked(dialog, 1063, true);
    EXPECT_TRUE(get<QCheckBox>(1063).isChecked());
    // isChecked on an edit, controlText on an unknown id and setControlText on a progress bar all
    // throw invalid_argument.
    EXPECT_THROW(isChecked(dialog, 1005), std::invalid_argument);
    EXPECT_THROW(controlText(dialog, 4242), std::invalid_argument);
    EXPECT_THROW(setControlText(dialog, 1197, "x"), std::invalid_argument);
}

// selectQuietly changes the tab without emitting selectionChanged; a click or a step emits it with
// the new index.
TEST_F(DialogBuilderTest, TabControlReportsOnlyTheUsersChanges)
{
    auto& tabs = get<TabControl>(1000);
    QSignalSpy changed(&tabs, &TabControl::selectionChanged);
    for (const char* caption : {"Welcome", "Anatomy", "Styles"})
        tabs.addTab(QString::fromLatin1(caption));
    EXPECT_EQ(tabs.currentIndex(), 0);
    tabs.selectQuietly(1);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);
    QTabBar& bar = *tabs.tabBar();
    // Focus is placed on the button first, so the check after the click shows that the click did
    // not move focus to the bar.
    get<QPushButton>(1).setFocus();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).center());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    // The strip takes the focus by Tab, not by a click.
    EXPECT_EQ(bar.focusPolicy(), Qt::TabFocus);
    EXPECT_TRUE(get<QPushButton>(1).hasFocus());
    // Stepping is the user's change too, and wraps around at both ends.
    tabs.step(1);
    tabs.step(-1);
    tabs.step(-1);
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(3).at(0).toInt(), 1);

    // The strip is on top and the frame fills the rest, drawn in a colour of its own.
    const QRect frame = tabs.frameRect();
    // The frame may overlap the bottom of the strip by up to 4 pixels, and it reaches the
    // control's last row.
    EXPECT_GE(frame.top(), bar.height() - 4);
    EXPECT_EQ(frame.bottom(), tabs.height() - 1);
    const QImage image = tabs.grab().toImage();
    const QColor inside = image.pixelColor(tabs.width() / 2, tabs.height() / 2);
    int edgePixels = 0;
    // Leaving 10 pixels at each end, more than half of the frame's left column must differ from
    // the colour at the centre, which shows a line is drawn there.
    for (int y = frame.top() + 10; y < frame.bottom() - 10; ++y)
        if (image.pixelColor(frame.left(), y) != inside)
            ++edgePixels;
    EXPECT_GT(edgePixels, frame.height() / 2) << "no frame line on the left";
}

// The sixth spec field is the image file; the label shows it at its own 120 by 104 pixels without
// scaling, while the label still takes its converted rectangle.
TEST(DialogBuilder, PictureShowsAtItsActualSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("sample.png").toStdString();
    QPixmap sample(120, 104);
    sample.fill(Qt::darkCyan);
    ASSERT_TRUE(sample.save(QString::fromStdString(file)));
    const ControlSpec controls[] = {
        {1102, ControlKind::Picture, {180, 47, 156, 87}, "", 0, file},
    };
    QDialog dialog;
    buildDialog(dialog, DialogTemplate{102, "Picture", 425, 239, controls});
    auto* picture = control<QLabel>(dialog, 1102);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(120, 104));
    EXPECT_FALSE(picture->hasScaledContents());
    EXPECT_EQ(picture->geometry(), DialogUnits(dialogFont()).toPixels(DluRect{180, 47, 156, 87}));
}

// The picture comes last in the table and is not in the tab order set below.
constexpr ControlSpec focusControls[] = {
    {1001, ControlKind::Label, {10, 10, 50, 13}, "Company Name"},
    {1005, ControlKind::Edit, {70, 10, 100, 13}, ""},
    {1, ControlKind::PushButton, {70, 30, 50, 14}, "CREATE", DefaultButton},
    {1198, ControlKind::Picture, {10, 50, 20, 20}, ""},
};

TEST(DialogBuilder, TabFromAFocusedPictureAtTheEndGoesBackToTheFirstControl)
{
    QDialog dialog;
    buildDialog(dialog, DialogTemplate{102, "Focus", 200, 80, focusControls});
    setTabOrder(dialog, std::array{1, 1005});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* picture = control<QLabel>(dialog, 1198);
    picture->setFocus();
    // No ordered control follows the picture in the table, so Tab wraps to the first control of
    // the order, button 1.
    QTest::keyClick(picture, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(dialog, 1));
    auto* label = control<QLabel>(dialog, 1001);
    label->setFocus();
    // Tab from the label acts as from edit 1005, which the label precedes, so it lands on 1005 and
    // a second Tab wraps to 1.
    QTest::keyClick(label, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(dialog, 1005));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(dialog, 1));
    label->setFocus();
    // Shift+Tab from the label also acts as from 1005, going back to 1.
    QTest::keyClick(label, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(dialog, 1));
}

// Sizes with little spare room, used to check that captions drawn in the dialog font still fit.
constexpr ControlSpec tightControls[] = {
    {1000, ControlKind::TabControl, {7, 7, 350, 225}, ""},
    {1067, ControlKind::CheckBox, {219, 86, 43, 8}, "Underline"},
    {1069, ControlKind::Label, {36, 37, 58, 19}, "Company Description"},
};

TEST(DialogBuilder, CaptionsFitTheBoxesTheyWereLaidOutFor)
{
    QDialog dialog;
    buildDialog(dialog, DialogTemplate{102, "Tight", 425, 239, tightControls});
    auto& tabs = *control<TabControl>(dialog, 1000);
    for (const char* caption :
         {"Welcome", "Anatomy", "Styles", "Home", "Testimonials", "Pictures", "Features", "FAQ", "About", "Order"})
        tabs.addTab(QString::fromLatin1(caption));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QTabBar& bar = *tabs.tabBar();
    // All ten tabs fit across the control's width, each inside its rectangle.
    EXPECT_LE(bar.tabRect(bar.count() - 1).right(), tabs.width()) << "the ten tabs do not fit";
    for (int i = 0; i < bar.count(); ++i)
        EXPECT_TRUE(tabs.rect().contains(bar.tabRect(i))) << i;

    auto& underline = *control<QCheckBox>(dialog, 1067);
    QStyleOptionButton option;
    option.initFrom(&underline);
    option.text = underline.text();
    // The room the style gives a check box caption must be at least the caption's width, so
    // Underline is not clipped in its 43 units.
    const QRect captionRoom = underline.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &underline);
    EXPECT_GE(captionRoom.width(), underline.fontMetrics().horizontalAdvance(underline.text()));
    // A label two lines tall wraps its words.
    auto& label = *control<QLabel>(dialog, 1069);
    EXPECT_TRUE(label.wordWrap());
    // The label is 19 units tall; with word wrap on, its wrapped text needs no more height than it
    // has.
    EXPECT_LE(label.heightForWidth(label.width()), label.height());
}

} // namespace
} // namespace velmora::platform
