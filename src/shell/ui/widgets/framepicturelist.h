#pragma once

#include <QComboBox>

#include "shell/framepicture.h"

namespace korva {

// A drop list of the border pictures of one colour class, each shown with a strip
// of its picture (one-colour pictures in the chosen colour). The list's data is a
// FramePicker.
class FramePictureList : public QComboBox {
    Q_OBJECT
public:
    explicit FramePictureList(QWidget* parent = nullptr);

    FramePicker Picker;

    // Lists the class folder under the program folder (FillPictures) and selects item 0.
    // A list filled from that folder already keeps what it lists: the pictures are the
    // same in every language, and a language change read them all again from the disk
    // for every pane, holding the window on a busy disk.
    void FillPictures(const QString& programFolder);
    // Selects the first item beginning with the text; false when none does.
    bool SelectPrefix(const QString& text);
    // Selects the item of exactly this text; false when there is none.
    bool SelectName(const QString& text);
    // The colour one-colour pictures are drawn in; the list is drawn anew.
    void SetColour(ColorRef colour);
    // Height of the selected picture (0 when it cannot be read).
    int PictureHeight();

private:
    void Rebuild();

    QString filledFrom_;
};

} // namespace korva
