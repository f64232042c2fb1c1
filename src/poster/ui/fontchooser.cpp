#include "poster/ui/fontchooser.h"

#include <cstdlib>
#include <memory>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/font.h"
#include "poster/boxrender.h"
#include "poster/posterframes.h"

namespace korva {

namespace {

struct NamedColour {
    const char* name;
    ColorRef value;
};

// The colours of the platform's font dialog.
constexpr NamedColour kColours[] = {
    {"黑色", 0x000000},   {"褐红色", 0x000080}, {"绿色", 0x008000}, {"橄榄色", 0x008080},
    {"深蓝色", 0x800000}, {"紫色", 0x800080},   {"深青色", 0x808000}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0},   {"红色", 0x0000FF},   {"酸橙色", 0x00FF00}, {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000},   {"紫红色", 0xFF00FF}, {"水绿色", 0xFFFF00}, {"白色", 0xFFFFFF},
};

QPixmap Swatch(ColorRef c)
{
    QPixmap pm(24, 12);
    pm.fill(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
    return pm;
}

// The face's own name for the style nearest a weight and slant: the slant first,
// then the weight, then the shortest name ("Bold" before "Condensed Bold"). Faces
// name their styles as they like ("Book", "Regular", "Oblique"), so the dialog's
// own search by name can land on any style.
QString NearestStyle(const QString& family, int weight, bool italic)
{
    QString best;
    long long bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        const long long score = (QFontDatabase::italic(family, style) != italic ? 1000000LL : 0)
                                + 1000LL * std::abs(QFontDatabase::weight(family, style) - weight) + style.size();
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

int WeightOf(bool bold)
{
    return bold ? QFont::Bold : QFont::Normal;
}

// The memo font as the dialog takes it, in the style its face gives the memo's weight
// and slant.
QFont StartFontOf(const MemoFont& start)
{
    QFont font(ResolveFace(start.name, std::abs(start.height)));
    font.setPointSize(FontChooser::PointSizeOf(start.height));
    font.setBold(start.bold);
    font.setItalic(start.italic);
    font.setUnderline(start.underline);
    font.setStrikeOut(start.strikeOut);
    font.setStyleName(NearestStyle(font.family(), WeightOf(start.bold), start.italic));
    return font;
}

// Qt's font dialog is a window of its own: it shows inside ours only as a plain
// child widget, shown again after the flags change, and never as the desktop's
// native dialog, which cannot be embedded.
QFontDialog* EmbeddedFontDialog(QDialog& dialog)
{
    auto* fonts = new QFontDialog(&dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
    fonts->setSizeGripEnabled(false);
    // Enter in its lists and Escape end the embedded dialog alone: they end ours.
    QObject::connect(fonts, &QDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    return fonts;
}

// Shows the memo font and gives the face the list shows. The memo's face may be one
// the list does not offer (a Chinese name, or a bitmap face standing in for it): the
// list then shows another one, in the memo's style where it has it.
QString ShowStartFont(QFontDialog& fonts, const MemoFont& start)
{
    const QFont initial = StartFontOf(start);
    fonts.setCurrentFont(initial);
    const QString shownFamily = fonts.currentFont().family();
    if (shownFamily != initial.family()) {
        QFont shown = fonts.currentFont();
        shown.setStyleName(NearestStyle(shownFamily, WeightOf(start.bold), start.italic));
        fonts.setCurrentFont(shown);
    }
    return shownFamily;
}

// Another face keeps the style last chosen, where the face has it: the dialog would
// take whichever style of the new face matches the old one's name. Put right once the
// dialog has finished its own change; what it reports meanwhile is not the user's
// choice.
void KeepStyleAcrossFaces(QFontDialog* fonts, const QString& family, int weight, bool italic)
{
    struct Wanted {
        QString family;
        int weight = QFont::Normal;
        bool italic = false;
        bool adjusting = false;
    };
    auto wanted = std::make_shared<Wanted>(Wanted{family, weight, italic});
    QObject::connect(fonts, &QFontDialog::currentFontChanged, fonts, [fonts, wanted](const QFont& font) {
        if (wanted->adjusting)
            return;
        if (font.family() == wanted->family) {
            wanted->weight = font.weight();
            wanted->italic = font.italic();
            return;
        }
        wanted->adjusting = true;
        QMetaObject::invokeMethod(
            fonts,
            [fonts, wanted] {
                QFont keep = fonts->currentFont();
                wanted->family = keep.family();
                const QString style = NearestStyle(keep.family(), wanted->weight, wanted->italic);
                if (!style.isEmpty()) {
                    keep.setStyleName(style);
                    fonts->setCurrentFont(keep);
                }
                wanted->adjusting = false;
            },
            Qt::QueuedConnection);
    });
}

// The colour row: the platform dialog's colours, and the memo's own colour as a
// custom one when it is none of them.
QComboBox* AddColourRow(QDialog& dialog, QBoxLayout& layout, ColorRef start)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("颜色:"), &dialog));
    auto* colours = new QComboBox(&dialog);
    int current = -1;
    for (const NamedColour& c : kColours) {
        colours->addItem(QIcon(Swatch(c.value)), QString::fromUtf8(c.name), QVariant::fromValue(uint(c.value)));
        if (c.value == start)
            current = colours->count() - 1;
    }
    if (current < 0) {
        colours->addItem(QIcon(Swatch(start)), QStringLiteral("自定义"), QVariant::fromValue(uint(start)));
        current = colours->count() - 1;
    }
    colours->setCurrentIndex(current);
    row->addWidget(colours);
    row->addStretch();
    layout.addLayout(row);
    return colours;
}

void AddOkCancel(QDialog& dialog, QBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
}

// The memo font the dialog's choice makes; a face left as the dialog showed it keeps
// the memo's face name.
MemoFont ChosenMemoFont(const MemoFont& start, const QFont& chosen, const QString& shownFamily, ColorRef colour)
{
    MemoFont out = start;
    out.name = chosen.family() == shownFamily ? start.name : chosen.family();
    out.height = FontChooser::HeightOf(chosen.pointSize() > 0 ? chosen.pointSize()
                                                               : FontChooser::PointSizeOf(start.height));
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    out.underline = chosen.underline();
    out.strikeOut = chosen.strikeOut();
    out.color = colour;
    return out;
}

} // namespace

int FontChooser::PointSizeOf(int height)
{
    if (height == 0)
        return 12;
    return std::max(1, MulDiv(std::abs(height), 72, LogicalInch));
}

int FontChooser::HeightOf(int pointSize)
{
    return -MulDiv(pointSize, LogicalInch, 72);
}

std::optional<MemoFont> FontChooser::Choose(QWidget* parent, const MemoFont& start)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto* layout = new QVBoxLayout(&dialog);
    QFontDialog* fonts = EmbeddedFontDialog(dialog);
    const QString shownFamily = ShowStartFont(*fonts, start);
    KeepStyleAcrossFaces(fonts, shownFamily, WeightOf(start.bold), start.italic);
    fonts->setVisible(true);
    layout->addWidget(fonts);
    const QComboBox* colours = AddColourRow(dialog, *layout, start.color);
    AddOkCancel(dialog, *layout);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ChosenMemoFont(start, fonts->currentFont(), shownFamily, ColorRef(colours->currentData().toUInt()));
}

} // namespace korva
