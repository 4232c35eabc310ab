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

// Takes a user's edit as far as it fits: the characters just inserted (they end at the
// cursor) are dropped from their end until the text fits. An edit that does not widen the text
// is always taken, so a longer text the program put there can still be shortened.
class FitValidator : public QValidator {
public:
    explicit FitValidator(FittingLineEdit* edit) : QValidator(edit), edit_(edit), before_(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }

    State validate(QString& input, int& cursor) const override
    {
        if (edit_->fits(input))
            return Acceptable;
        const QFontMetrics metrics = edit_->fontMetrics();
        if (metrics.horizontalAdvance(input) <= metrics.horizontalAdvance(before_))
            return Acceptable;
        if (!edit_->userEditing())
            return Invalid; // the program's text: kept whole by QLineEdit
        // At most what is new may go, never a character that was there before.
        qsizetype removable = std::min<qsizetype>(input.size() - before_.size(), cursor);
        QString kept = input;
        qsizetype at = cursor;
        while (removable > 0 && !edit_->fits(kept)) {
            // A character beyond the 16-bit range goes whole, both halves of its pair.
            const qsizetype width = at >= 2 && kept[at - 1].isLowSurrogate() && kept[at - 2].isHighSurrogate() ? 2 : 1;
            kept.remove(at - width, width);
            at -= width;
            removable -= width;
        }
        edit_->noteCut();
        if (!edit_->fits(kept) || kept == before_)
            return Invalid;
        input = kept;
        cursor = static_cast<int>(at);
        return Acceptable;
    }

private:
    FittingLineEdit* edit_;
    QString before_; // the text before the edit being checked
};

} // namespace

FittingLineEdit::FittingLineEdit(QWidget* parent) : QLineEdit(parent) { setValidator(new FitValidator(this)); }

void FittingLineEdit::noteCut()
{
    if (cutPending_)
        return;
    cutPending_ = true;
    // Told once the edit is done, outside QLineEdit's own handling of it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            cutPending_ = false;
            emit cut();
        },
        Qt::QueuedConnection);
}

void FittingLineEdit::keyPressEvent(QKeyEvent* event)
{
    asUserEdit([&] { QLineEdit::keyPressEvent(event); });
}

void FittingLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    asUserEdit([&] { QLineEdit::inputMethodEvent(event); });
}

void FittingLineEdit::dropEvent(QDropEvent* event)
{
    asUserEdit([&] { QLineEdit::dropEvent(event); });
}

void FittingLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    asUserEdit([&] { QLineEdit::mouseReleaseEvent(event); });
}

void FittingLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's Paste runs inside this handler.
    asUserEdit([&] { QLineEdit::contextMenuEvent(event); });
}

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
