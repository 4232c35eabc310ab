#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// The edit boxes the dialog builder makes beyond plain QLineEdit.
namespace velmora::platform {

// Several lines, words wrapped, never a sideways scroll bar. With enterNotTaken, Enter is left
// to the dialog (which presses its default button) and Ctrl+Enter starts a new line.
//
// Qt lays out a paragraph (a block) whole, on every change: a line of megabytes would take
// seconds per key and gigabytes of glyphs. So a long line is held as several blocks of at most
// kSoftLineLength characters, each after the first marked as continuing its line (a block
// format property); text() joins them without a line break, and setText, paste and drop split
// long lines so. Such a soft break shows like a wrap, at a space where there is one.
class MultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kSoftLineLength = 4096;

    MultiLineEdit(bool enterNotTaken, QWidget* parent);
    bool enterNotTaken() const { return enterNotTaken_; }

    // The text, each line break a '\n' (a no-break space stays one).
    QString text() const;
    // Replaces the text; the undo history starts afresh.
    void setText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Inserts `text` at the cursor, line breaks as new lines, long lines split softly.
    void insertLines(QTextCursor& cursor, QStringView text);

    bool enterNotTaken_;
};

// A single line that never scrolls sideways. Of what is typed, pasted or dropped, only as much
// as fits is taken (a paste is cut, not refused whole), and cut() reports that some was left
// out, after the edit. Text set by the program is kept whole, whatever its length; editing such
// a text may shorten it but not lengthen it.
class FittingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FittingLineEdit(QWidget* parent);
    // Whether the text fits the box without scrolling.
    bool fits(const QString& text) const;
    // Whether the user is editing now (a key, a paste, a drop), as opposed to the program.
    bool userEditing() const { return userEditing_ > 0; }
    // Emits cut() once the current edit is done; several cuts before that make one.
    void noteCut();

signals:
    // Part or all of what the user typed, pasted or dropped did not fit and was left out.
    void cut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override; // a middle-button paste
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Runs one of QLineEdit's own handlers as the user's edit.
    template <class Handler>
    void asUserEdit(Handler handler)
    {
        ++userEditing_;
        handler();
        --userEditing_;
    }

    int userEditing_ = 0;
    bool cutPending_ = false;
};

} // namespace velmora::platform
