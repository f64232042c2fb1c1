/*
 * Fills a combo from a FramePicker, giving each name a 48-by-12 icon of its picture to match the
 * icon size. FillPictures refills only when the program folder or the picker's folder has changed
 * since the last fill. SetColour redraws every icon after changing the picker's colour.
 */
#include "shell/ui/widgets/framepicturelist.h"

#include "platform/painter.h"

namespace korva {

namespace {

QIcon PreviewIcon(const Bitmap& picture)
{
    if (picture.IsNull())
        return QIcon();
    // The strip has the same 48 by 12 size as the combo's icon size, so icons are shown unscaled.
    Bitmap strip(48, 12, 0);
    Painter dc(strip);
    DrawPicturePreview(dc, picture, Rect{0, 0, 48, 12});
    return QIcon(QPixmap::fromImage(strip.Image()));
}

} // namespace

FramePictureList::FramePictureList(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(48, 12));
}

void FramePictureList::FillPictures(const QString& programFolder)
{
    // The newline joins the two folders into one key, so a change in either one forces a refill.
    const QString from = programFolder + QLatin1Char('\n') + Picker.Folder;
    if (from == filledFrom_) {
        // The listed items are kept; only the picker's own current index is reset, to 0, or to -1
        // when the list is empty.
        Picker.CurrentIndex = Picker.Items.empty() ? -1 : 0;
        return;
    }
    Picker.FillPictures(programFolder);
    Rebuild();
    filledFrom_ = from;
}

void FramePictureList::Rebuild()
{
    const QSignalBlocker block(this);
    const int current = currentIndex();
    clear();
    for (const FramePicker::Item& item : Picker.Items)
        addItem(PreviewIcon(Picker.ItemPicture(item.Text)), item.Text, QVariant::fromValue(item.Data));
    // The previous index survives if it is still in range, else the first item is chosen, else -1
    // for an empty list. The blocker keeps all of this unreported.
    setCurrentIndex(current >= 0 && current < count() ? current : (count() > 0 ? 0 : -1));
}

bool FramePictureList::SelectPrefix(const QString& text)
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(text)) {
            setCurrentIndex(i);
            return true;
        }
    return false;
}

bool FramePictureList::SelectName(const QString& text)
{
    const int i = findText(text, Qt::MatchExactly);
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

void FramePictureList::SetColour(ColorRef colour)
{
    Picker.Colour = colour;
    const QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i)
        setItemIcon(i, PreviewIcon(Picker.ItemPicture(itemText(i))));
}

int FramePictureList::PictureHeight()
{
    // The reset makes the result 0 unless ItemPicture stores a height for the current name.
    Picker.PictureHeight = 0;
    Picker.ItemPicture(currentText());
    return Picker.PictureHeight;
}

} // namespace korva
