#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content/clock/datecrol.h"
#include "content/clock/ui/clockpane.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korva {

class CColorSelectComboBox;

// The property pane of the date and time kind: the fixed text with its font, the
// time difference, the four elements (each a check box with its format, colour and
// size lists), the layout with its alignment and the border block. It talks to the
// view with UM_DATEPRO (codes 2425-2464).
class CDatepro : public CClockPane {
    Q_OBJECT
public:
    explicit CDatepro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CDateCrol& WorkingCopy() { return static_cast<CDateCrol&>(Copy()); }

    // Loads a text file into the fixed text as the open button does, without the dialog.
    bool LoadTextFile(const QString& path);

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    // One element's controls, codes and fields.
    struct Row {
        CDateCrol::Element element;
        int checkId, formatId, colourId, sizeId;
        int redSlot;
        // {text slot, format value} of the format list, in list order.
        std::vector<std::pair<int, int>> formats;
        int defaultFormatSlot;
        int shownCode, formatCode, colourCode, sizeCode;
        std::int32_t DateLook::*shown;
        std::int32_t DateLook::*format;
        std::int32_t DateLook::*colour;
        std::int32_t DateLook::*height;
        QCheckBox* check = nullptr;
        QComboBox* formatList = nullptr;
        CColorSelectComboBox* colourList = nullptr;
        QComboBox* sizeList = nullptr;
    };

    void BuildRow(Row& row, int x, int y);
    void EnableRow(Row& row, bool on);
    // The format the list shows, when its text names one.
    static bool FormatFromList(const Row& row, std::int32_t& format);
    void FillAlignments(bool oneLine);
    void ShowAlignment(std::int32_t alignment);
    void ReadTimeDifference();

    void OnCheck(Row& row);
    void OnFormat(Row& row);
    void OnLayout(bool oneLine);
    void OnAlignment();

    std::array<Row, 4> rows_;
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CColorSelectComboBox* colour_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* sign_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QLineEdit* minutes_ = nullptr;
    QRadioButton* oneLine_ = nullptr;
    QRadioButton* perLine_ = nullptr;
    QComboBox* alignment_ = nullptr;
};

} // namespace korva
