/*
 * Draws a tab strip over a styled tab-widget frame and passes on the strip's index changes as
 * selectionChanged; addTab and selectQuietly block the strip's signals so their changes are not
 * reported. The strip raises the control's clicking_ flag only while it handles a mouse press, so
 * keepsFocus can tell a click from a keyboard change while the signal is delivered. Five
 * window-wide shortcuts all go through step. resizeEvent keeps the strip at the top at full width;
 * frameRect starts where the strip ends, less the style's overlap, and paintEvent draws the frame
 * there.
 */
#include "platform/TabControl.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace velmora::platform {
namespace {

// A strip that notes while it handles a mouse press, during which a click changes the tab.
class ClickNotingTabBar : public QTabBar {
public:
    // Refers to the owning control's clicking_ flag rather than holding a copy.
    ClickNotingTabBar(QWidget* parent, bool& clicking) : QTabBar(parent), clicking_(clicking) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Raised before the base handler, so any currentChanged it emits while switching the tab
        // is seen as a click.
        clicking_ = true;
        QTabBar::mousePressEvent(event);
        clicking_ = false;
    }

private:
    bool& clicking_;
};

} // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new ClickNotingTabBar(this, clicking_))
{
    bar_->setFocusPolicy(Qt::TabFocus);
    // The strip draws no base line of its own; paintEvent draws the frame beneath it instead.
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    // In the Tab order the control stands for its strip.
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(bar_);
    // Every index change of the strip that is not blocked counts as the user's change.
    connect(bar_, &QTabBar::currentChanged, this, &TabControl::selectionChanged);

    const struct {
        QKeySequence keys;
        int steps;
    } kSwitchKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& key : kSwitchKeys) {
        auto* action = new QAction(this);
        action->setShortcut(key.keys);
        // The keys act anywhere in the control's window, not only while the strip has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        // Each action keeps its own step count, captured by value.
        connect(action, &QAction::triggered, this, [this, steps = key.steps] { step(steps); });
        addAction(action);
    }
}

void TabControl::step(int steps)
{
    const int count = bar_->count();
    if (count == 0)
        return;
    // The second modulo keeps negative steps in range: with four tabs at index 0, step(-1) gives
    // ((-1 % 4) + 4) % 4 = 3. The early return above avoids a modulo by zero.
    bar_->setCurrentIndex(((bar_->currentIndex() + steps) % count + count) % count);
}

bool TabControl::keepsFocus() const { return bar_->hasFocus() && !clicking_; }

int TabControl::addTab(const QString& caption)
{
    const QSignalBlocker quiet(bar_); // the first tab becomes current: not the user's change
    const int index = bar_->addTab(caption);
    // The strip is sized here as well, since resizeEvent runs only when the control itself is
    // resized.
    bar_->resize(width(), bar_->sizeHint().height());
    update();
    return index;
}

int TabControl::count() const { return bar_->count(); }

int TabControl::currentIndex() const { return bar_->currentIndex(); }

void TabControl::selectQuietly(int index)
{
    const QSignalBlocker quiet(bar_);
    bar_->setCurrentIndex(index);
    update();
}

QRect TabControl::frameRect() const
{
    // The strip overlaps the frame's top line by the style's overlap, as a tab widget's does.
    QStyleOptionTab tab;
    tab.shape = bar_->shape();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &tab, this);
    // With no tabs, the frame fills the whole control.
    const int top = bar_->count() ? bar_->height() - overlap : 0;
    return QRect(0, top, width(), height() - top);
}

void TabControl::paintEvent(QPaintEvent*)
{
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = frameRect();
    frame.shape = bar_->shape();
    frame.tabBarSize = bar_->size();
    frame.tabBarRect = bar_->geometry();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    if (bar_->currentIndex() >= 0)
        frame.selectedTabRect = bar_->tabRect(bar_->currentIndex()).translated(bar_->pos());
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void TabControl::resizeEvent(QResizeEvent*) { bar_->setGeometry(0, 0, width(), bar_->sizeHint().height()); }

} // namespace velmora::platform
