/*
 * Tests DialogUnits, which turns dialog units into pixels from a font: the base X unit comes from
 * the measured width of the 52 Latin letters, the base Y unit from the font height, and a
 * horizontal unit is a quarter of base X and a vertical unit an eighth of base Y, both rounded.
 * The checks also confirm that dialogFont resolves to its own family at 8 points, since every size
 * depends on it.
 */
#include "platform/DialogUnits.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

TEST(DialogUnits, BaseUnitsComeFromTheFontsMetrics)
{
    for (int points : {8, 12, 20}) {
        QFont font = dialogFont();
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const DialogUnits units(font);
        // letters / 26 is twice the average letter width, and adding 1 before halving rounds it:
        // 338 pixels give 13, then (13 + 1) / 2 = 7.
        EXPECT_EQ(units.baseX(), (letters / 26 + 1) / 2) << points;
        EXPECT_EQ(units.baseY(), metrics.height()) << points;
    }
    // A larger font gives larger units: the layout follows the font.
    QFont large = dialogFont();
    large.setPointSize(16);
    EXPECT_GT(DialogUnits(large).baseX(), DialogUnits(dialogFont()).baseX());
    EXPECT_GT(DialogUnits(large).baseY(), DialogUnits(dialogFont()).baseY());
}

TEST(DialogUnits, DialogFontIsTheInstalledFreeSans)
{
    const QFontInfo info(dialogFont());
    // QFontInfo reports the family actually used, so a mismatch means the font was substituted.
    EXPECT_EQ(info.family(), dialogFont().family()) << "font package missing: run scripts/install-deps";
    EXPECT_EQ(dialogFont().pointSize(), 8);
}

TEST(DialogUnits, RectanglesConvertBothCornersRounded)
{
    const DialogUnits units(dialogFont());
    const int bx = units.baseX();
    const int by = units.baseY();
    // Rounded half up: with bx = 6, 99 units give (1188 + 4) / 8 = 149, and with by = 13, 37 units
    // give (962 + 8) / 16 = 60.
    auto x = [bx](int dlu) { return (dlu * bx * 2 + 4) / 8; };  // dlu * bx / 4, rounded
    auto y = [by](int dlu) { return (dlu * by * 2 + 8) / 16; }; // dlu * by / 8, rounded
    for (DluRect r : {DluRect{0, 0, 4, 8}, DluRect{99, 37, 163, 13}, DluRect{312, 211, 39, 15}, DluRect{1, 1, 1, 1}}) {
        const QRect px = units.toPixels(r);
        EXPECT_EQ(px.left(), x(r.x));
        EXPECT_EQ(px.top(), y(r.y));
        // The right and bottom edges are converted from x + w and y + h, so the size is the
        // difference of two rounded corners rather than a separately rounded width.
        EXPECT_EQ(px.left() + px.width(), x(r.x + r.w));
        EXPECT_EQ(px.top() + px.height(), y(r.y + r.h));
    }
    EXPECT_EQ(units.toPixels(425, 239), QSize(x(425), y(239)));
}

} // namespace
} // namespace velmora::platform
