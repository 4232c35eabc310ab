#include "platform/Edits.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>

namespace velmora::platform {

MultiLineEdit::MultiLineEdit(bool enterNotTaken, QWidget* parent)
    : QPlainTextEdit(parent), enterNotTaken_(enterNotTaken)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    // A small margin, so one line fits a box one line tall, as in a single-line edit.
    document()->setDocumentMargin(2);
}

namespace {

// The block format property that marks a block continuing the line of the block before it.
constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

bool continuesLine(const QTextBlock& block) { return block.blockFormat().boolProperty(kContinuesLine); }

QTextBlockFormat lineFormat(bool continuation)
{
    QTextBlockFormat format;
    if (continuation)
        format.setProperty(kContinuesLine, true);
    return format;
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// The length of the next soft piece of a line: at most the soft length, ending after a space
// in its last eighth where there is one, never between the halves of a surrogate pair.
qsizetype softPieceLength(QStringView line)
{
    const qsizetype most = MultiLineEdit::kSoftLineLength;
    if (line.size() <= most)
        return line.size();
    for (qsizetype at = most; at > most - most / 8; --at) {
        if (line[at - 1] == u' ')
            return at;
    }
    return line[most - 1].isHighSurrogate() ? most - 1 : most;
}

// The text between two document positions, soft breaks left out and line breaks as '\n'.
QString textBetween(const QTextDocument& document, int from, int to)
{
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (block.position() > from && !continuesLine(block))
            text += u'\n';
        if (end > start)
            text += QStringView(block.text()).mid(start - block.position(), end - start);
    }
    return text;
}

} // namespace

QString MultiLineEdit::text() const { return textBetween(*document(), 0, document()->characterCount() - 1); }

void MultiLineEdit::setText(const QString& text)
{
    QTextDocument& doc = *document();
    doc.setUndoRedoEnabled(false);
    clear();
    QTextCursor cursor(&doc);
    insertLines(cursor, text);
    doc.setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(&doc));
}

void MultiLineEdit::insertLines(QTextCursor& cursor, QStringView text)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    bool firstLine = true;
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = at;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        if (!firstLine)
            cursor.insertBlock(lineFormat(false));
        firstLine = false;
        QStringView line = text.mid(at, end - at);
        // The first piece joins the text before the cursor, so it counts against that block.
        const qsizetype before = cursor.positionInBlock();
        bool firstPiece = true;
        while (!line.isEmpty() || firstPiece) {
            qsizetype length = softPieceLength(line);
            if (firstPiece && before > 0 && line.size() + before > kSoftLineLength)
                length = std::min(length, std::max<qsizetype>(0, kSoftLineLength - before));
            if (!firstPiece)
                cursor.insertBlock(lineFormat(true));
            cursor.insertText(line.left(length).toString());
            line = line.mid(length);
            firstPiece = false;
        }
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end; // CR LF is one line break
        at = end + 1;
    }
    cursor.endEditBlock();
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertLines(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* MultiLineEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(textBetween(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && enterNotTaken_) {
        if (event->modifiers() & Qt::ControlModifier) {
            QTextCursor cursor = textCursor();
            insertLines(cursor, u"\n");
            setTextCursor(cursor);
            event->accept();
        } else {
            event->ignore(); // the dialog presses its default button
        }
        return;
    }
    const int blocks = blockCount();
    QPlainTextEdit::keyPressEvent(event);
    // A line break typed inside a continued line takes that block's mark along: the new line
    // starts a line of its own, in the same undo step.
    QTextCursor cursor = textCursor();
    if (enter && blockCount() > blocks && continuesLine(cursor.block())) {
        cursor.joinPreviousEditBlock();
        cursor.setBlockFormat(lineFormat(false));
        cursor.endEditBlock();
    }
}

namespace {

class FitValidator : public QValidator {
public:
    explicit FitValidator(FittingLineEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override { return edit_->fits(input) ? Acceptable : Invalid; }

private:
    FittingLineEdit* edit_;
};

} // namespace

FittingLineEdit::FittingLineEdit(QWidget* parent) : QLineEdit(parent) { setValidator(new FitValidator(this)); }

bool FittingLineEdit::fits(const QString& text) const
{
    // The room QLineEdit leaves for text: the frame's contents less its own side margins.
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    room = room.marginsRemoved(textMargins());
    constexpr int sideMargin = 2; // QLineEdit's horizontal margin inside the contents
    return fontMetrics().horizontalAdvance(text) + 1 <= room.width() - 2 * sideMargin;
}

} // namespace velmora::platform
