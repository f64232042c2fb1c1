#pragma once

#include <functional>

#include <QDialog>

#include "content/table/gridtypes.h"
#include "content/table/tablefile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace korva {

class CColorSelectComboBox;
class CControlButton;
class CGridCtrl;
class CPhotoTableSet;
class Dialogs;

// The table editor ("表格编辑"): the table of a table item in the grid control, with
// a header row of column letters and a header column of row numbers; cell fonts,
// colours, alignments and sizes, rows, columns and merged ranges; the title and table
// settings through the settings dialog. Closing writes the table file at FilePath
// (when that fails the user may stay or leave the file as it was); OK and Enter do
// not close it. Controls
// carry their dialog ids as object names ("1136" the grid ...).
class CPhotoTable : public QDialog, public GridOwner {
    Q_OBJECT
public:
    explicit CPhotoTable(Dialogs* dialogs, QWidget* parent = nullptr);
    ~CPhotoTable() override;

    // Builds the new table and, for an existing one ("Modify"), reads FilePath into
    // it: the dialog's start, which exec() runs first. False, after the message, when
    // the file cannot be read or could not be written back: the editor then does not
    // open and its close writes nothing.
    bool Start();
    int exec() override;
    void accept() override;
    void reject() override;
    void ApplyTexts();
    // Where the open and save dialogs look: the table folder under it.
    void SetDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }

    // The commands of the controls.
    void OnGridClick(int row, int col);
    void OnOpen();
    void OnSave();
    void OnCellSettings();
    void OnInsertColumn();
    void OnInsertRow();
    void OnDeleteColumn();
    void OnDeleteRow();
    void OnMerge();
    void OnSplit();
    void OnFace();
    void OnSize();
    void OnTextColour();
    void OnBackColour();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnAlign(unsigned format);
    void OnWidthEdited(const QString& text);
    void OnHeightEdited(const QString& text);
    // A step of the spin button: -1 raises the value by one, +1 lowers it.
    void OnWidthSpin(int step);
    void OnHeightSpin(int step);

    // Writes the title line and the grid's body to path as one file.
    bool WriteTableFile(const QString& path);
    TableTitle TitleSettings() const;
    void SetTitleSettings(const TableTitle& title);

    CGridCtrl* Grid() const { return grid_; }
    // Runs the settings dialog; tests replace it. Answers QDialog::Accepted for OK.
    std::function<int(CPhotoTableSet&)> RunSettings;

    QString FilePath;
    QString Mode; // "Modify": an existing table is edited
    int ColumnWidth = 50;
    int RowHeight = 20;
    QString Title;
    bool ShowTitle = false;
    QString GridColour;
    QString BackgroundColour;
    LOGFONT NewCellFont;
    QString TitleFace;
    QString TitleSize = QStringLiteral("13");
    QString TitleColour;
    QString TitleAlign;
    bool TitleBold = false;
    bool TitleItalic = false;
    bool TitleUnderline = false;
    // The cell clicked last: row and column (-1 before the first click) and its
    // back colour, text colour, format and font.
    GRIDITEM ClickedCell;
    int TableAlign = 2;

protected:
    LRESULT OnGridNotify(const GRIDNOTIFY& notify) override;

private:
    void BuildGrid();
    void FillColourList(QComboBox& list, int select);
    void SetHeaderTexts();
    void SetRowNumbers();
    void GiveNewCellValues(int row, int col);
    void GiveClickedValues(int row, int col);
    void EmptyCorner();
    void Redraw();
    // Reads a table file's title line into the title settings and its body into the
    // grid; false after a message when the file cannot be read.
    bool ReadTableFile(const QString& path);
    // Every cell of the selection, changed by f (an item read with mask, written back).
    void ForSelected(unsigned mask, const std::function<void(GRIDITEM&)>& f);
    void ShowSizes();
    QString TableFolder() const;

    Dialogs* dialogs_;
    QString documentsFolder_;
    bool started_ = false;
    bool refused_ = false;
    bool showingSizes_ = false;
    CGridCtrl* grid_ = nullptr;
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CColorSelectComboBox* textColour_ = nullptr;
    CColorSelectComboBox* backColour_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QToolButton* widthUp_ = nullptr;
    QToolButton* widthDown_ = nullptr;
    QToolButton* heightUp_ = nullptr;
    QToolButton* heightDown_ = nullptr;
    QLabel* faceLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* textColourLabel_ = nullptr;
    QLabel* backColourLabel_ = nullptr;
    QLabel* widthLabel_ = nullptr;
    QLabel* heightLabel_ = nullptr;
    struct Button {
        CControlButton* button;
        int tooltipSlot;
    };
    std::vector<Button> buttons_;
};

} // namespace korva
