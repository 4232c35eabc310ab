// The multi-line box holds a long line as several soft blocks: what it gives back, copies and
// undoes is the line as typed.

#include "platform/Edits.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

// Every test sizes its text in multiples of kSoft so that one typed line has to cross one or more
// soft block breaks.
constexpr qsizetype kSoft = MultiLineEdit::kSoftLineLength;

// Cycles through 26 letters from `first` with no spaces, so the edit finds no word break to use;
// letters(28) is a to z, then "ab".
QString letters(qsizetype count, char16_t first = u'a')
{
    QString text;
    text.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        text += QChar(static_cast<char16_t>(first + i % 26));
    return text;
}

// QTextBlock::length counts the block's separator, which is why one is taken off each block's
// length.
int longestBlock(const MultiLineEdit& edit)
{
    int longest = 0;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length() - 1);
    return longest;
}

TEST(MultiLineEdit, LongLinesAreHeldInShortBlocksAndGivenBackWhole)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    const QString cases[] = {
        letters(10 * kSoft + 7),                     // one line, no space
        letters(kSoft - 1) + emoji + letters(kSoft), // a pair across the limit
        letters(3) + "\n\n" + letters(2 * kSoft) + "\n" + QString(kSoft * 2, u' '),
        (letters(kSoft / 2) + " ").repeated(9),     // words: breaks at spaces
        QString::fromUtf8("caf\u00E9\u00A0nbsp\n"), // a no-break space kept
        QString(),
    };
    // One edit is reused for every case, so each setText must also leave nothing to undo from the
    // text before it.
    MultiLineEdit edit(false, nullptr);
    for (const QString& text : cases) {
        edit.setText(text);
        EXPECT_EQ(edit.text(), text);
        EXPECT_LE(longestBlock(edit), kSoft);
        EXPECT_FALSE(edit.document()->isUndoAvailable());
    }
}

TEST(MultiLineEdit, PastingALongLineSplitsItAndOneUndoTakesItBack)
{
    MultiLineEdit edit(false, nullptr);
    edit.setText("start end");
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(6);
    edit.setTextCursor(cursor);
    // The pasted text has a CRLF; the expected text has LF only.
    const QString pasted = letters(3 * kSoft) + "\r\nsecond " + letters(kSoft + 5);
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    QString expected = pasted;
    expected.replace("\r\n", "\n");
    EXPECT_EQ(edit.text(), "start " + expected + "end");
    EXPECT_LE(longestBlock(edit), kSoft + 4);
    // The whole paste, with the soft breaks it made, goes back in one undo step.
    edit.undo();
    EXPECT_EQ(edit.text(), "start end");
}

TEST(MultiLineEdit, EnterInsideAContinuedLineStartsANewLineAndCopyKeepsLinesWhole)
{
    MultiLineEdit edit(false, nullptr);
    const QString line = letters(3 * kSoft);
    edit.setText(line);
    QTextCursor cursor = edit.textCursor();
    // Inside the second block, which continues the line (each block break takes a position).
    cursor.setPosition(edit.document()->findBlockByNumber(1).position() + 10);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_Return);
    // With block 0 holding kSoft letters, the click lands at character kSoft + 10 of the typed
    // line. The soft break before it does not show in text(), so Return cuts the line there.
    EXPECT_EQ(edit.text(), line.left(kSoft + 10) + "\n" + line.mid(kSoft + 10));
    edit.undo();
    EXPECT_EQ(edit.text(), line);

    // Copying everything gives the line with no soft breaks in it.
    edit.selectAll();
    edit.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line);
}

TEST(MultiLineEdit, CtrlEnterWhereEnterIsNotTakenStartsANewLine)
{
    MultiLineEdit edit(true, nullptr);
    edit.setText(letters(2 * kSoft));
    edit.moveCursor(QTextCursor::End);
    // Ctrl+Return at the end of a two-block line adds a real line break, and the x typed after it
    // starts the new line.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), letters(2 * kSoft) + "\nx");
}

} // namespace
} // namespace velmora::platform
