#include "platform/Pickers.h"

#include "platform/Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <array>

namespace velmora::platform {

namespace {

// The names of the sixteen standard colours, in the order of standardColors.
constexpr const char* standardColorNames[16] = {
    "Black",  "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Gray",
    "Silver", "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White",
};

QColor fromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

std::uint32_t toBgr(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) | static_cast<std::uint32_t>(color.green()) << 8 |
           static_cast<std::uint32_t>(color.blue()) << 16;
}

QIcon swatch(std::uint32_t bgr)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(fromBgr(bgr));
    return QIcon(pixmap);
}

// Puts the colour choice under the font dialog's effects (where strike-out and underline were)
// and shows the sample in the chosen colour. Qt's dialog has no slot for it, so the effects box
// is found as the parent of its check boxes. Each item holds its colour (0x00BBGGRR) as its
// data; a starting colour outside the sixteen gets an item of its own, so that reopening the
// dialog does not lose it.
QComboBox* addColorChoice(QFontDialog& dialog, std::uint32_t startColor)
{
    auto* colors = new QComboBox;
    colors->setObjectName(QStringLiteral("fontColor"));
    for (int i = 0; i < 16; ++i)
        colors->addItem(swatch(standardColors[i]), QString::fromLatin1(standardColorNames[i]), standardColors[i]);
    int start = colors->findData(startColor);
    if (start < 0) {
        const QColor color = fromBgr(startColor);
        colors->addItem(swatch(startColor), color.name(QColor::HexRgb).toUpper(), startColor);
        start = colors->count() - 1;
    }
    colors->setCurrentIndex(start);

    QGroupBox* effects = nullptr;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if ((effects = qobject_cast<QGroupBox*>(box->parentWidget())))
            break;
    auto* label = new QLabel(QFontDialog::tr("&Color:"));
    label->setBuddy(colors);
    // Beside the effects (underline, strike-out) where the dialog has them, else at its end.
    QBoxLayout* layout = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
    if (!layout)
        layout = qobject_cast<QBoxLayout*>(dialog.layout());
    if (layout) {
        layout->addWidget(label);
        layout->addWidget(colors);
    } else {
        label->setParent(&dialog);
        colors->setParent(&dialog);
    }

    QLineEdit* sample = nullptr;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box != effects)
            if ((sample = box->findChild<QLineEdit*>()))
                break;
    if (sample) {
        auto paintSample = [sample, colors](int index) {
            QPalette palette = sample->palette();
            palette.setColor(QPalette::Text, fromBgr(index < 0 ? 0 : colors->itemData(index).toUInt()));
            sample->setPalette(palette);
        };
        QObject::connect(colors, &QComboBox::currentIndexChanged, sample, paintSample);
        paintSample(colors->currentIndex());
    }
    return colors;
}

// Hides what the pages do not keep: the style and size columns (labels, boxes and lists, the
// grid cells right of the family column above the effects) and the strike-out and underline
// boxes. The sample moves up into the place they leave, beside the family list. Qt's dialog
// offers no option for this, so its children are found by their place.
void hideUnusedChoices(QFontDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    int familyRows = 0; // the rows of the family label, box and list
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        if (column == 0 && qobject_cast<QAbstractItemView*>(grid->itemAt(i)->widget()))
            familyRows = row + rows;
    }
    QGroupBox* sample = nullptr;
    int sampleColumn = 0, sampleColumns = 0;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        QWidget* widget = grid->itemAt(i)->widget();
        if (widget && column > 0 && row < familyRows)
            widget->hide();
        auto* box = qobject_cast<QGroupBox*>(widget);
        if (box && column > 0 && row >= familyRows && box->findChild<QLineEdit*>()) {
            sample = box;
            sampleColumn = column;
            sampleColumns = columns;
        }
    }
    if (sample && familyRows > 0) {
        grid->removeWidget(sample);
        grid->addWidget(sample, 0, sampleColumn, familyRows, sampleColumns);
    }
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        box->hide();
}

// The run's custom colours, shared by every colour dialog; white until the user defines one.
std::array<QRgb, 16>& customColors()
{
    static std::array<QRgb, 16> colors = [] {
        std::array<QRgb, 16> white;
        white.fill(qRgb(255, 255, 255));
        return white;
    }();
    return colors;
}

} // namespace

QString familyWithoutFoundry(const QString& family)
{
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    if (open > 0 && family.endsWith(QLatin1Char(']')))
        return family.left(open);
    return family;
}

std::optional<FontAnswer> pickFontAndColor(QWidget* owner, const std::optional<FontAnswer>& start)
{
    QFontDialog dialog(owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setOption(QFontDialog::ScalableFonts);
    dialog.setOption(QFontDialog::NonScalableFonts);
    // Without an earlier choice: the real family behind the application's font (an alias such
    // as "Sans Serif" would make a poor face name for a page).
    QFont font = QApplication::font();
    const QFontInfo real(font);
    font.setFamily(real.family());
    font.setStyleName(real.styleName()); // e.g. "Book": the dialog knows no "Normal" of it
    // The earlier face, where this machine has it: an unknown one would be shown as a stand-in
    // and saved as that on OK.
    if (start && QFontDatabase::hasFamily(fromCp1252(start->faceName))) {
        font = QFont(fromCp1252(start->faceName));
        font.setStyleName(QFontInfo(font).styleName());
    }
    dialog.setCurrentFont(font);
    hideUnusedChoices(dialog);
    QComboBox* colors = addColorChoice(dialog, start ? start->bgr : 0);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int index = colors->currentIndex();
    return FontAnswer{toCp1252(familyWithoutFoundry(dialog.selectedFont().family())),
                      index < 0 ? 0 : colors->itemData(index).toUInt()};
}

std::optional<std::uint32_t> pickColor(QWidget* owner)
{
    std::array<QRgb, 16>& custom = customColors();
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgb(custom[static_cast<std::size_t>(i)]));

    QColorDialog dialog(owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(Qt::black);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i)
        custom[static_cast<std::size_t>(i)] = QColorDialog::customColor(i).rgb();
    if (!chosen)
        return std::nullopt;
    return toBgr(dialog.selectedColor());
}

} // namespace velmora::platform
