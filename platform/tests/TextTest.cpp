/*
 * Checks the code-page conversions fromCp1252 and toCp1252 of platform/Text. Every byte other than
 * CR and LF survives a round trip, and CRLF becomes one line break and back. Every kind of widget
 * line break is written as CRLF, and characters outside the code page cross as numeric references.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

TEST(Text, Cp1252RoundTripsEveryByteAndTurnsCrLfIntoLineBreaks)
{
    std::string all;
    // LF is left out because toCp1252 writes every line break as CRLF, so a lone LF byte could not
    // come back as itself.
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            all += static_cast<char>(byte);
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);

    struct Case {
        std::string_view bytes;
        QString text;
    };
    const Case cases[] = {
        {"line 1\r\nline 2", QStringLiteral("line 1\nline 2")},
        {"\x80 \x93quoted\x94 caf\xE9", QString::fromUtf8("\u20AC \u201Cquoted\u201D caf\u00E9")},
        {"lone\rCR", QStringLiteral("lone\rCR")},
        {"", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromCp1252(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(toCp1252(c.text), c.bytes) << c.bytes;
    }
}

TEST(Text, EveryLineBreakOfAWidgetBecomesCrLf)
{
    EXPECT_EQ(toCp1252(QString::fromUtf8("a\u2029b\u2028c\nd")), "a\r\nb\r\nc\r\nd");
}

// A character the code page lacks crosses as its reference and comes back as itself.
TEST(Text, CharactersBeyondTheCodePageCrossAsReferences)
{
    const QString typed =
        QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 \u03A9 \u4E2D \U0001F600 caf\u00E9\n\u20AC");
    const std::string held = toCp1252(typed);
    EXPECT_EQ(held, "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &#937; &#20013; &#128512; caf\xE9\r\n\x80");
    EXPECT_EQ(fromCp1252(held), typed);
    // A reference to a code-page character is text, as typed.
    EXPECT_EQ(fromCp1252("&#233;&#1055"), QStringLiteral("&#233;&#1055"));
}

} // namespace
} // namespace velmora::platform
