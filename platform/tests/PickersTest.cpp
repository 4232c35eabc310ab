#include "platform/Pickers.h"

#include "platform/tests/ModalDriver.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

struct FontDialogState {
    QString family;
    int colorIndex = -1;
    int colorCount = 0;
};

// Notes what the font dialog shows when it opens, then picks `family` in standard colour
// `color` and presses OK, or cancels when family is empty.
std::shared_ptr<bool> answerFontDialog(FontDialogState& seen, QString family, int color)
{
    return test::whenModal([&seen, family, color](QWidget& modal) {
        auto* dialog = qobject_cast<QFontDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QFontDialog::DontUseNativeDialog));
        auto* colors = dialog->findChild<QComboBox*>(QStringLiteral("fontColor"));
        ASSERT_NE(colors, nullptr);
        EXPECT_TRUE(colors->isVisible());
        seen = {dialog->currentFont().family(), colors->currentIndex(), colors->count()};
        if (family.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentFont(QFont(family));
        colors->setCurrentIndex(color);
        dialog->accept();
    });
}

TEST(Pickers, FontAndColourComeFromOneDialogThatForgetsThePreviousChoice)
{
    FontDialogState first, second, third;
    auto shown = answerFontDialog(first, QStringLiteral("DejaVu Serif"), 9); // Red
    const std::optional<FontAnswer> picked = pickFontAndColor(nullptr);
    ASSERT_TRUE(*shown);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->faceName, "DejaVu Serif");
    EXPECT_EQ(picked->bgr, 0x0000FFu);
    EXPECT_EQ(first.colorIndex, 0); // black
    EXPECT_EQ(first.colorCount, 16);
    EXPECT_NE(first.family, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(first.family, QFontInfo(first.family).family()) << "not a real family";

    shown = answerFontDialog(second, {}, 0);
    EXPECT_FALSE(pickFontAndColor(nullptr));
    ASSERT_TRUE(*shown);
    EXPECT_EQ(second.family, first.family); // not the previous choice
    EXPECT_EQ(second.colorIndex, 0);

    shown = answerFontDialog(third, QStringLiteral("DejaVu Sans Mono"), 12); // Blue
    const std::optional<FontAnswer> blue = pickFontAndColor(nullptr);
    ASSERT_TRUE(*shown && blue);
    EXPECT_EQ(blue->faceName, "DejaVu Sans Mono");
    EXPECT_EQ(blue->bgr, 0xFF0000u);
}

// What a user sees of the dialog: the family list and the colour, nothing the pages ignore.
struct FontDialogView {
    int lists = 0;      // visible lists: the family list only
    int checkBoxes = 0; // visible check boxes: none (no strike-out, no underline)
    QStringList labels; // visible labels
};

FontDialogView viewOf(QFontDialog& dialog)
{
    FontDialogView view;
    for (QAbstractItemView* list : dialog.findChildren<QAbstractItemView*>())
        view.lists += list->isVisible();
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        view.checkBoxes += box->isVisible();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            view.labels << label->text();
    return view;
}

// The dialog opens at the face and colour it is given and shows only face and colour.
TEST(Pickers, FontDialogOpensAtTheGivenChoiceAndShowsOnlyFaceAndColour)
{
    struct Case {
        const char* name;
        FontAnswer start;
        int colorIndex; // where the colour list starts
        int colorCount;
    };
    const Case cases[] = {
        {"a standard colour", {"DejaVu Serif", 0x0000FF}, 9, 16},        // Red
        {"a colour of its own", {"DejaVu Sans Mono", 0x563412}, 16, 17}, // added, kept on OK
    };
    for (const Case& c : cases) {
        QString family;
        int colorIndex = -1, colorCount = 0;
        FontDialogView view;
        auto shown = test::whenModal([&](QWidget& modal) {
            auto* dialog = qobject_cast<QFontDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            auto* colors = dialog->findChild<QComboBox*>(QStringLiteral("fontColor"));
            ASSERT_NE(colors, nullptr);
            family = dialog->currentFont().family();
            colorIndex = colors->currentIndex();
            colorCount = colors->count();
            view = viewOf(*dialog);
            dialog->accept(); // OK at once: the same face and colour come back
        });
        const std::optional<FontAnswer> answer = pickFontAndColor(nullptr, c.start);
        ASSERT_TRUE(*shown) << c.name;
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(family.toStdString(), c.start.faceName) << c.name;
        EXPECT_EQ(colorIndex, c.colorIndex) << c.name;
        EXPECT_EQ(colorCount, c.colorCount) << c.name;
        EXPECT_EQ(answer->faceName, c.start.faceName) << c.name;
        EXPECT_EQ(answer->bgr, c.start.bgr) << c.name;
        EXPECT_EQ(view.lists, 1) << c.name;
        EXPECT_EQ(view.checkBoxes, 0) << c.name;
        for (const QString& label : view.labels) {
            EXPECT_FALSE(label.contains(QStringLiteral("Size")) || label.contains(QStringLiteral("st&yle")))
                << c.name << ": " << label.toStdString();
        }
    }
}

TEST(Pickers, FamilyWithoutFoundry)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C059 [urw]", "C059"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"Nimbus Sans [UKWN]", "Nimbus Sans"},
        {"[odd]", "[odd]"}, // no family before the brackets: kept as it is
        {"Brackets [in] Name", "Brackets [in] Name"},
    };
    for (const auto& [family, face] : cases)
        EXPECT_EQ(familyWithoutFoundry(QString::fromLatin1(family)).toStdString(), face) << family;
}

// A copy of DejaVu Sans from another foundry (the OS/2 table's vendor id changed) makes two
// foundries of one family, which Qt lists as "DejaVu Sans [PfEd]" and "DejaVu Sans [VlmT]".
TEST(Pickers, FontDialogWritesTheFamilyWithoutQtsFoundry)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 12u) << "fonts-dejavu-core is needed";
    const auto be = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 |
                    static_cast<std::uint32_t>(static_cast<unsigned char>(font[at + static_cast<std::size_t>(i)]));
        return value;
    };
    bool patched = false;
    for (std::uint32_t t = 0; t < be(4, 2) && !patched; ++t) {
        const std::size_t record = 12 + 16 * std::size_t{t};
        if (font.compare(record, 4, "OS/2") == 0) {
            font.replace(be(record + 8, 4) + 58, 4, "VlmT"); // achVendID
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    const int added = QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(font));
    ASSERT_GE(added, 0);
    QString listed;
    auto shown = test::whenModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFontDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        // The user clicks the second foundry's entry in the family list.
        for (QAbstractItemView* list : dialog->findChildren<QAbstractItemView*>()) {
            if (!list->isVisible())
                continue;
            const QModelIndexList found = list->model()->match(
                list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("DejaVu Sans [VlmT]"), 1, Qt::MatchExactly);
            if (found.isEmpty())
                continue;
            list->scrollTo(found[0]);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found[0]).center());
            listed = found[0].data().toString();
        }
        dialog->accept();
    });
    const std::optional<FontAnswer> answer = pickFontAndColor(nullptr);
    QFontDatabase::removeApplicationFont(added);
    ASSERT_TRUE(*shown);
    ASSERT_EQ(listed, QStringLiteral("DejaVu Sans [VlmT]")) << "the list shows no second foundry";
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->faceName, "DejaVu Sans");
}

TEST(Pickers, ColourDialogStartsBlackAndKeepsCustomColoursForTheRunOnly)
{
    // Colours another run of Qt left behind are not this run's custom colours.
    QColorDialog::setCustomColor(0, Qt::green);

    QColor initial, firstCustom;
    auto shown = test::whenModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<QColorDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        initial = dialog->currentColor();
        firstCustom = QColorDialog::customColor(0);
        // The user defines a custom colour, then picks another colour.
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        QPushButton* add = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().contains(QStringLiteral("Custom")))
                add = button;
        ASSERT_NE(add, nullptr);
        add->click();
        dialog->setCurrentColor(QColor(0xFF, 0x80, 0x00));
        dialog->accept();
    });
    const std::optional<std::uint32_t> picked = pickColor(nullptr);
    ASSERT_TRUE(*shown);
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, 0x0080FFu);
    EXPECT_EQ(initial, QColor(Qt::black));
    EXPECT_EQ(firstCustom, QColor(Qt::white));

    // A later colour dialog, cancelled, still offers the custom colour.
    QColor kept;
    shown = test::whenModal([&](QWidget& modal) {
        kept = QColorDialog::customColor(0);
        qobject_cast<QDialog*>(&modal)->reject();
    });
    EXPECT_FALSE(pickColor(nullptr));
    ASSERT_TRUE(*shown);
    EXPECT_EQ(kept, QColor(0x12, 0x34, 0x56));
}

} // namespace
} // namespace velmora::platform
