#pragma once

#include <QString>
#include <QWidget>

class QTabBar;

namespace velmora::platform {

// A tab strip above a frame. The pages' controls are the dialog's own children laid over the
// frame; this control only draws the tabs and the frame and reports the user's tab changes.
// The strip takes the keyboard focus by the Tab key (a click leaves the focus to the page);
// there the arrow keys change tabs. Anywhere in its window Ctrl+Tab and Ctrl+PgDn select the
// next tab, Ctrl+Shift+Tab and Ctrl+PgUp the one before, wrapping around; each is the user's
// change, as a click.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    int addTab(const QString& caption);
    int count() const;
    int currentIndex() const;
    // Selects a tab without emitting selectionChanged (as a program's selection does not).
    void selectQuietly(int index);
    QTabBar* tabBar() const { return bar_; }
    // Selects the tab `steps` after (before, when negative) the current one, wrapping around,
    // as the user's change: selectionChanged is emitted.
    void step(int steps);
    // While selectionChanged is delivered: whether the change came from the keyboard with the
    // strip holding the focus, where the focus then stays.
    bool keepsFocus() const;
    // The frame's rectangle below the strip, in this control's coordinates.
    QRect frameRect() const;

signals:
    // The user selected another tab.
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_;
    bool clicking_ = false; // a mouse press on the strip is being handled
};

} // namespace velmora::platform
