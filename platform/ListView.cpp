/*
 * Makes a one-column, single-selection QTreeWidget whose rows each show one slice of an image
 * strip. setColumn and setImageStrip both end in fitColumn, and addItem, setChosen and
 * setImageStrip each rebuild every row's icon through updateIcons, which frames the chosen row's
 * slice in the highlight colour. Focus events swap the palette's highlight colours so a selection
 * shows only while focused; the mouse handlers clear the selection on empty space and report left
 * clicks.
 */
#include "platform/ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace velmora::platform {

StyleList::StyleList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    // Set at once, so a list built without focus already hides its selection.
    showHighlight(hasFocus());
}

void StyleList::setColumn(const QString& title, int widthPixels)
{
    setHeaderLabels({title});
    columnWidth_ = widthPixels;
    fitColumn();
}

// The column is as wide as asked, and at least as wide as a whole picture with the margins the
// style keeps around it: a narrower one would cut off the picture's right edge, and with it
// the right side of the chosen item's frame.
void StyleList::fitColumn()
{
    // If the style gives a 2-pixel focus margin, 32-pixel slices need a column of at least 32 + 2
    // × 3 = 38 pixels.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int whole = slices_.empty() ? 0 : iconSize().width() + 2 * margin;
    header()->resizeSection(0, std::max(columnWidth_, whole));
}

void StyleList::setImageStrip(const QPixmap& strip, int sliceWidth)
{
    slices_.clear();
    // A width of zero or less leaves no slices and returns before touching the icon size or the
    // column.
    if (sliceWidth <= 0)
        return;
    // Only whole slices are kept: a 100-pixel strip cut every 32 pixels gives three, and its last
    // 4 pixels are dropped.
    for (int x = 0; x + sliceWidth <= strip.width(); x += sliceWidth)
        slices_.push_back(strip.copy(x, 0, sliceWidth, strip.height()));
    setIconSize(QSize(sliceWidth, strip.height()));
    fitColumn();
    updateIcons();
}

void StyleList::addItem(const QString& text)
{
    new QTreeWidgetItem(this, QStringList{text});
    updateIcons();
}

void StyleList::setChosen(int row)
{
    chosen_ = row;
    updateIcons();
}

namespace {

// A picture with a frame in the highlight colour just inside its edge: the chosen item.
QPixmap framed(const QPixmap& picture, const QColor& color)
{
    constexpr int kFrame = 3;
    // Painting on a copy keeps the stored slice plain for when another row is chosen.
    QPixmap marked = picture;
    QPainter painter(&marked);
    painter.setPen(QPen(color, kFrame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The 3-pixel pen is centred on its path, so insetting the rectangle by 1.5 pixels keeps the
    // whole stroke inside the picture.
    painter.drawRect(QRectF(picture.rect()).adjusted(kFrame / 2.0, kFrame / 2.0, -kFrame / 2.0, -kFrame / 2.0));
    return marked;
}

} // namespace

void StyleList::updateIcons()
{
    // Read from the application palette because showHighlight may have replaced the list's own
    // Highlight with the base colour.
    const QColor mark = QApplication::palette(this).color(QPalette::Active, QPalette::Highlight);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        if (row >= static_cast<int>(slices_.size())) {
            item->setIcon(0, QIcon());
            continue;
        }
        const QPixmap& slice = slices_[static_cast<std::size_t>(row)];
        item->setIcon(0, QIcon(row == chosen_ ? framed(slice, mark) : slice));
    }
}

std::vector<int> StyleList::selectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->isSelected())
            rows.push_back(row);
    return rows;
}

QString StyleList::itemText(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

void StyleList::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    if (!indexAt(event->position().toPoint()).isValid())
        clearSelection();
}

void StyleList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // Emitted on release, after the press has moved the selection, whether or not the click hit an
    // item.
    if (event->button() == Qt::LeftButton)
        emit mouseClicked();
}

void StyleList::focusInEvent(QFocusEvent* event)
{
    showHighlight(true);
    QTreeWidget::focusInEvent(event);
}

void StyleList::focusOutEvent(QFocusEvent* event)
{
    showHighlight(false);
    QTreeWidget::focusOutEvent(event);
}

void StyleList::showHighlight(bool show)
{
    // Without the focus the selected item is drawn like any other.
    QPalette colors = palette();
    // Taken from the application palette, so focusing again restores the standard colours rather
    // than the ones set while unfocused.
    const QPalette standard = QApplication::palette(this);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight,
                        show ? standard.color(group, QPalette::Highlight) : standard.color(group, QPalette::Base));
        colors.setColor(group, QPalette::HighlightedText,
                        show ? standard.color(group, QPalette::HighlightedText)
                             : standard.color(group, QPalette::Text));
    }
    setPalette(colors);
    viewport()->update();
}

} // namespace velmora::platform
