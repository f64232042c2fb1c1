/*
 * Implements the table editor dialog: command buttons and font, size, colour and cell-size
 * controls above a CGridCtrl, plus reading and writing the table file named by FilePath. Start
 * runs once before the dialog shows. It builds a 5-by-5 grid with one fixed header row and column,
 * fills the lists, and in Modify mode loads an existing file, refusing to open if that fails. A
 * grid click stores the clicked cell in ClickedCell and shows its attributes in the controls;
 * those controls then change every valid cell of the current selection. Closing writes the table
 * back to FilePath, while OK and Enter do nothing.
 */
#include "content/table/ui/phototable.h"

#include <algorithm>
#include <climits>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "content/picture/itemfiles.h"
#include "content/table/tablebody.h"
#include "content/table/tablecolours.h"
#include "content/table/ui/gridctrl.h"
#include "content/table/ui/phototableset.h"
#include "content/table/ui/tablebuttonart.h"
#include "platform/dialogs.h"
#include "platform/textcodec.h"
#include "shell/ui/widgets/arrowkeys.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/builtintexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr unsigned kHeaderFormat = 32813;
constexpr unsigned kNewCellFormat = 32789;
// The colour, format and font attributes together, without the text.
constexpr unsigned kAllAttributes = GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_FONT;
// The grid colour the editor writes for its black choice.
constexpr int kGridBlack = 3289650;
constexpr int kTooLargeToEditSlot = msg::TableTooLargeToEdit;
constexpr int kCloseUnsavedSlot = msg::TableCloseUnsaved;

// Object names carry the numeric control id; ApplyTexts matches these names against its bitmap
// table.
template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Non-digits count as "0"; the number saturates.
int DigitNumber(const QString& text)
{
    // long long lets the check catch a step past INT_MAX before it would overflow an int. Example:
    // "1a2" gives 1, 10, 102, and "3000000000" stops at INT_MAX. Only ASCII digits count.
    long long v = 0;
    for (QChar c : text) {
        v = v * 10 + (c.isDigit() && c.unicode() < 0x80 ? c.unicode() - '0' : 0);
        if (v > INT_MAX)
            return INT_MAX;
    }
    return int(v);
}

// 1, 2 or 3 for a name of an alignment list (either list's slots, in the current
// language or the built-in one); 0 for any other name.
int AlignmentOf(const QString& name, std::initializer_list<int> firstSlots)
{
    // Each first slot starts three consecutive slots, so a match at first + 1 returns 2. Lists are
    // tried in order, so the earlier list wins when both hold the name.
    for (int first : firstSlots)
        for (int i = 0; i < 3; ++i)
            if (name == SlotText(first + i) || name == BuiltinTextOf(first + i))
                return i + 1;
    return 0;
}

std::optional<int> ColourValueOf(const QString& name, const ColourSlots& names, int black)
{
    // A name not found among the given slots gives nullopt, and callers then leave the current
    // colour unchanged.
    if (const auto colour = ColourOfName(name, names))
        return ColourValue(*colour, black);
    return std::nullopt;
}

} // namespace

// Builds and lays out the controls but loads nothing: the grid is built and any file is read only
// in Start, so Mode and FilePath can still be set between construction and exec.
CPhotoTable::CPhotoTable(Dialogs* dialogs, QWidget* parent)
    : QDialog(parent),
      GridColour(SlotText(296)),
      BackgroundColour(SlotText(303)),
      TitleFace(SlotText(304)),
      TitleColour(SlotText(305)),
      TitleAlign(SlotText(306)),
      dialogs_(dialogs)
{
    setObjectName(QStringLiteral("172"));
    NewCellFont.lfHeight = 13;
    NewCellFont.lfWeight = 200;
    NewCellFont.lfPitchAndFamily = 0x31;
    NewCellFont.SetFaceName(SlotText(337));
    // A row of -1 means no cell has been clicked yet; the insert commands and GiveClickedValues
    // test for this.
    ClickedCell.row = -1;
    ClickedCell.col = -1;
    // OnCellSettings shows its settings dialog through this hook, which can be replaced to run the
    // dialog another way.
    RunSettings = [](CPhotoTableSet& dialog) { return dialog.exec(); };

    grid_ = Named(new CGridCtrl(this), 1136);
    grid_->SetOwner(this);
    grid_->SetDlgCtrlID(1136);
    grid_->SetDialogs(dialogs_);

    // Each button is stored with its tooltip slot, so ApplyTexts can later set its tooltip and
    // bitmaps.
    auto button = [this](int id, int tooltip, void (CPhotoTable::*command)()) {
        auto* b = Named(new CControlButton(this), id);
        connect(b, &CControlButton::clicked, this, command);
        buttons_.push_back({b, tooltip});
        return b;
    };
    auto* open = button(1137, 309, &CPhotoTable::OnOpen);
    auto* save = button(1138, 313, &CPhotoTable::OnSave);
    auto* settings = button(1108, 317, &CPhotoTable::OnCellSettings);
    auto* insertColumn = button(1009, 318, &CPhotoTable::OnInsertColumn);
    auto* insertRow = button(1010, 319, &CPhotoTable::OnInsertRow);
    auto* deleteColumn = button(1012, 320, &CPhotoTable::OnDeleteColumn);
    auto* deleteRow = button(1013, 321, &CPhotoTable::OnDeleteRow);
    auto* merge = button(1014, 322, &CPhotoTable::OnMerge);
    auto* split = button(1015, 323, &CPhotoTable::OnSplit);
    auto* bold = button(1142, 310, &CPhotoTable::OnBold);
    auto* italic = button(1143, 311, &CPhotoTable::OnItalic);
    auto* underline = button(1144, 312, &CPhotoTable::OnUnderline);
    // The three alignment buttons share OnAlign; each passes the format value written into every
    // selected cell.
    auto* left = Named(new CControlButton(this), 1145);
    auto* centre = Named(new CControlButton(this), 1146);
    auto* right = Named(new CControlButton(this), 1147);
    buttons_.push_back({left, 314});
    buttons_.push_back({centre, 315});
    buttons_.push_back({right, 316});
    connect(left, &CControlButton::clicked, this, [this] { OnAlign(32796); });
    connect(centre, &CControlButton::clicked, this, [this] { OnAlign(32797); });
    connect(right, &CControlButton::clicked, this, [this] { OnAlign(32798); });

    faceLabel_ = Named(new QLabel(this), 1205);
    face_ = Named(new QComboBox(this), 1139);
    face_->setMinimumWidth(120);
    face_->setMaximumWidth(170);
    sizeLabel_ = Named(new QLabel(this), 1191);
    size_ = Named(new QComboBox(this), 1140);
    textColourLabel_ = Named(new QLabel(this), 1245);
    textColour_ = Named(new CColorSelectComboBox(this), 1141);
    backColourLabel_ = Named(new QLabel(this), 1246);
    backColour_ = Named(new CColorSelectComboBox(this), 1148);
    widthLabel_ = Named(new QLabel(this), 1186);
    width_ = Named(new QLineEdit(QStringLiteral("0"), this), 1130);
    heightLabel_ = Named(new QLabel(this), 1187);
    height_ = Named(new QLineEdit(QStringLiteral("0"), this), 1131);
    for (QLineEdit* edit : {width_, height_})
        edit->setMaximumWidth(56);
    for (QComboBox* list : std::initializer_list<QComboBox*>{textColour_, backColour_})
        list->setMinimumWidth(110);
    // The up and down buttons of one size share the id plus an "up"/"down" suffix, so they never
    // match an entry of the bitmap table in ApplyTexts.
    auto spin = [this](int id, Qt::ArrowType arrow) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::number(id) + (arrow == Qt::UpArrow ? QStringLiteral("up") : QStringLiteral("down")));
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        return b;
    };
    widthUp_ = spin(1150, Qt::UpArrow);
    widthDown_ = spin(1150, Qt::DownArrow);
    heightUp_ = spin(1151, Qt::UpArrow);
    heightDown_ = spin(1151, Qt::DownArrow);

    connect(face_, &QComboBox::activated, this, &CPhotoTable::OnFace);
    connect(size_, &QComboBox::activated, this, &CPhotoTable::OnSize);
    connect(textColour_, &QComboBox::activated, this, &CPhotoTable::OnTextColour);
    connect(backColour_, &QComboBox::activated, this, &CPhotoTable::OnBackColour);
    connect(width_, &QLineEdit::textEdited, this, &CPhotoTable::OnWidthEdited);
    connect(height_, &QLineEdit::textEdited, this, &CPhotoTable::OnHeightEdited);
    // Up passes -1 and down passes +1; OnWidthSpin turns -1 into a larger size.
    connect(widthUp_, &QToolButton::clicked, this, [this] { OnWidthSpin(-1); });
    connect(widthDown_, &QToolButton::clicked, this, [this] { OnWidthSpin(1); });
    connect(heightUp_, &QToolButton::clicked, this, [this] { OnHeightSpin(-1); });
    connect(heightDown_, &QToolButton::clicked, this, [this] { OnHeightSpin(1); });
    StepWithArrowKeys(*width_, *widthUp_, *widthDown_);
    StepWithArrowKeys(*height_, *heightUp_, *heightDown_);

    auto stacked = [](QToolButton* up, QToolButton* down) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(up);
        box->addWidget(down);
        return box;
    };
    auto* commands = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{open, save, settings})
        commands->addWidget(w);
    commands->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{insertColumn, insertRow, deleteColumn, deleteRow})
        commands->addWidget(w);
    commands->addSpacing(12);
    commands->addWidget(merge);
    commands->addWidget(split);
    commands->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{bold, italic, underline})
        commands->addWidget(w);
    commands->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{left, centre, right})
        commands->addWidget(w);
    commands->addStretch();

    auto* formats = new QHBoxLayout;
    formats->addWidget(faceLabel_);
    formats->addWidget(face_);
    formats->addWidget(sizeLabel_);
    formats->addWidget(size_);
    formats->addWidget(textColourLabel_);
    formats->addWidget(textColour_);
    formats->addWidget(backColourLabel_);
    formats->addWidget(backColour_);
    formats->addStretch();
    // The cell's width and height on a line of their own: beside the lists they pass
    // a small screen's width in the longer languages.
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(widthLabel_);
    sizes->addWidget(width_);
    sizes->addLayout(stacked(widthUp_, widthDown_));
    sizes->addSpacing(12);
    sizes->addWidget(heightLabel_);
    sizes->addWidget(height_);
    sizes->addLayout(stacked(heightUp_, heightDown_));
    sizes->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addLayout(formats);
    layout->addLayout(sizes);
    layout->addWidget(grid_, 1);
    resize(760, 480);
    // Runs here for the first look and again in Start, so texts changed after construction still
    // show.
    ApplyTexts();
}

CPhotoTable::~CPhotoTable()
{
    // Clears the grid's owner pointer, so the grid no longer refers to this dialog once it is
    // gone.
    grid_->SetOwner(nullptr);
}

// Can run any number of times. Each button takes its tooltip from its stored slot and its bitmaps
// from the table row whose id matches its object name; the pressed image is used twice.
void CPhotoTable::ApplyTexts()
{
    setWindowTitle(SlotText(782));
    faceLabel_->setText(SlotText(783));
    sizeLabel_->setText(SlotText(784));
    textColourLabel_->setText(SlotText(785));
    backColourLabel_->setText(SlotText(786));
    widthLabel_->setText(SlotText(787));
    heightLabel_->setText(SlotText(788));
    face_->setToolTip(SlotText(324));
    size_->setToolTip(SlotText(325));
    textColour_->setToolTip(SlotText(326));
    width_->setToolTip(SlotText(327));
    height_->setToolTip(SlotText(328));
    struct Art {
        int id, hover, normal, pressed;
    };
    static constexpr Art arts[] = {
        {1137, 198, 195, 197}, {1138, 202, 192, 201}, {1108, 220, 211, 225}, {1009, 218, 212, 230},
        {1010, 219, 213, 231}, {1012, 221, 215, 226}, {1013, 222, 214, 227}, {1014, 223, 216, 228},
        {1015, 224, 217, 229}, {1142, 181, 179, 182}, {1143, 186, 178, 185}, {1144, 184, 180, 183},
        {1145, 196, 194, 205}, {1146, 204, 193, 203}, {1147, 200, 191, 199},
    };
    for (const Button& b : buttons_) {
        b.button->setToolTip(SlotText(b.tooltipSlot));
        for (const Art& a : arts)
            if (b.button->objectName() == QString::number(a.id))
                b.button->SetBitmaps(TableButtonBitmap(a.hover), TableButtonBitmap(a.normal),
                                     TableButtonBitmap(a.pressed), TableButtonBitmap(a.pressed));
    }
}

int CPhotoTable::exec()
{
    // A refused table ends as Rejected without the dialog ever showing.
    if (!Start())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool CPhotoTable::Start()
{
    // Later calls only repeat the first result, so calling exec again neither rebuilds the grid
    // nor rereads the file.
    if (started_)
        return !refused_;
    started_ = true;
    ApplyTexts();
    BuildGrid();
    FillColourList(*textColour_, 329);
    FillColourList(*backColour_, 332);
    size_->clear();
    // Font sizes 5 to 123, 119 entries in all; 13 matches NewCellFont's starting height.
    for (int s = 5; s <= 123; ++s)
        size_->addItem(QString::number(s));
    size_->setCurrentIndex(size_->findText(QStringLiteral("13")));
    face_->clear();
    face_->addItems(TableFaceNames());
    face_->setCurrentIndex(face_->findText(SlotText(337)));
    // The sizes shown come from the first non-header column and row, or -1 when there is none; the
    // spin buttons refuse to step from -1.
    ColumnWidth = grid_->GetColumnCount() > 1 ? grid_->GetColumnWidth(1) : -1;
    RowHeight = grid_->GetRowCount() > 1 ? grid_->GetRowHeight(1) : -1;
    ShowSizes();
    // A table that cannot be read, or could not be written back, is not edited: its
    // file stays as it is and the editor does not open.
    if (Mode == QLatin1String("Modify") && QFileInfo::exists(FilePath) && !ReadTableFile(FilePath))
        refused_ = true;
    return !refused_;
}

// Header cells get only format and font; body cells get text and all attributes through
// GiveNewCellValues. Column widths are set during the r == 0 pass, once per column.
void CPhotoTable::BuildGrid()
{
    grid_->SetRowCount(5);
    grid_->SetColumnCount(5);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            if (r == 0)
                grid_->SetColumnWidth(c, ColumnWidth);
            if (r == 0 || c == 0) {
                GRIDITEM item;
                item.row = r;
                item.col = c;
                item.mask = GVIF_FORMAT | GVIF_FONT;
                item.format = kHeaderFormat;
                item.font = NewCellFont;
                grid_->SetItem(item);
            } else {
                GiveNewCellValues(r, c);
            }
        }
        grid_->SetRowHeight(r, RowHeight);
    }
    SetHeaderTexts();
    SetRowNumbers();
    // The grid line colour changes only when GridColour names one of those four slots.
    if (const auto colour = ColourValueOf(GridColour, {296, 297, 298, 299}, kGridBlack))
        grid_->GridLineColor = ColorRef(*colour);
    EmptyCorner();
    Redraw();
}

void CPhotoTable::FillColourList(QComboBox& list, int select)
{
    FillColorComboWithBlack(list, SlotText(332));
    list.setCurrentIndex(list.findText(SlotText(select)));
    // Wide enough for the longest colour name beside its swatch, in any language.
    QStyleOptionComboBox option;
    option.initFrom(&list);
    const QRect field = list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    // The widest item plus the frame and arrow, measured as the box width minus its edit field;
    // never below 110.
    list.setMinimumWidth(std::max(110, list.view()->sizeHintForColumn(0) + list.width() - field.width()));
}

void CPhotoTable::SetHeaderTexts()
{
    // Column c gets the character 64 + c, so column 1 is "A" and column 26 is "Z"; later columns
    // get the following code points.
    for (int c = 1; c < grid_->GetColumnCount(); ++c) {
        // Column 32's letter is the file's separator "`": that header stays empty, or
        // the file would split it and shift every later column.
        const QString letter(QChar(char16_t(64 + c)));
        // The check is made on the GBK-encoded letter.
        grid_->SetItemText(0, c, IsWholeCellValue(ToGbk(letter)) ? letter : QString());
    }
}

void CPhotoTable::SetRowNumbers()
{
    // Row numbers are rewritten from 1 after every insert or delete, so they follow each row's
    // position.
    for (int r = 1; r < grid_->GetRowCount(); ++r)
        grid_->SetItemText(r, 0, QString::number(r));
}

void CPhotoTable::GiveNewCellValues(int row, int col)
{
    GRIDITEM item;
    item.row = row;
    item.col = col;
    // GVIF_TEXT in the mask means the cell's text is written too, taken from a freshly constructed
    // item.
    item.mask = GVIF_TEXT | kAllAttributes;
    item.format = kNewCellFormat;
    item.textColor = 255;
    // The background falls back to colour value 0 when BackgroundColour names none of the four
    // slots.
    item.backColor = ColorRef(ColourValueOf(BackgroundColour, {300, 301, 302, 303}, 0).value_or(0));
    item.font = NewCellFont;
    grid_->SetItem(item);
}

void CPhotoTable::GiveClickedValues(int row, int col)
{
    // Before any click the new-cell defaults are used. After a click, the clicked cell's colours,
    // format and font are copied, but never its text.
    if (ClickedCell.row < 0) {
        GiveNewCellValues(row, col);
        return;
    }
    GRIDITEM item = ClickedCell;
    item.row = row;
    item.col = col;
    item.mask = kAllAttributes;
    grid_->SetItem(item);
}

void CPhotoTable::EmptyCorner()
{
    grid_->SetItemText(0, 0, QString());
}

void CPhotoTable::Redraw()
{
    if (grid_->IsRedrawAllowed())
        grid_->Refresh();
}

void CPhotoTable::ShowSizes()
{
    width_->setText(QString::number(ColumnWidth));
    height_->setText(QString::number(RowHeight));
}

QString CPhotoTable::TableFolder() const
{
    // Falls back from the set documents folder to the system documents folder, then to the home
    // folder.
    QString documents = documentsFolder_;
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return korva::TableFolder(documents);
}

LRESULT CPhotoTable::OnGridNotify(const GRIDNOTIFY& notify)
{
    // Only clicks are handled, and every notification returns 0.
    if (notify.hdr.code == NM_CLICK)
        OnGridClick(notify.row, notify.col);
    return 0;
}

void CPhotoTable::OnGridClick(int row, int col)
{
    // Sizes are read before the validity check, so a click outside the cells shows -1 and the spin
    // buttons stop stepping.
    ColumnWidth = col >= 0 && col < grid_->GetColumnCount() ? grid_->GetColumnWidth(col) : -1;
    RowHeight = row >= 0 && row < grid_->GetRowCount() ? grid_->GetRowHeight(row) : -1;
    ShowSizes();
    if (!grid_->IsValid(row, col))
        return;
    GRIDITEM item;
    item.row = row;
    item.col = col;
    item.mask = kAllAttributes;
    grid_->GetItem(item);
    ClickedCell = item;
    // Only weight, italic and underline carry over to cells made later; NewCellFont keeps its face
    // and height.
    NewCellFont.lfWeight = item.font.lfWeight;
    NewCellFont.lfItalic = item.font.lfItalic;
    NewCellFont.lfUnderline = item.font.lfUnderline;
    // Text not found gives index -1, which leaves the list blank.
    face_->setCurrentIndex(face_->findText(item.font.lfFaceName));
    size_->setCurrentIndex(size_->findText(QString::number(item.font.lfHeight)));
    // A colour outside the four pairs leaves the colour list as it was.
    const std::pair<ColorRef, int> textNames[] = {{255, 329}, {65280, 330}, {65535, 331}, {0, 332}};
    for (const auto& [colour, slot] : textNames)
        if (item.textColor == colour)
            textColour_->setCurrentIndex(textColour_->findText(SlotText(slot)));
    const std::pair<ColorRef, int> backNames[] = {{255, 333}, {65280, 334}, {65535, 335}, {0, 336}};
    for (const auto& [colour, slot] : backNames)
        if (item.backColor == colour)
            backColour_->setCurrentIndex(backColour_->findText(SlotText(slot)));
}

// Reads only the masked attributes of each valid selected cell, lets change edit them, and writes
// them back under the same mask, so other attributes stay. Cells outside the grid are skipped;
// with no valid selection nothing changes and there is no redraw.
void CPhotoTable::ForSelected(unsigned mask, const std::function<void(GRIDITEM&)>& change)
{
    const CELLRANGE range = grid_->GetSelectedCellRange();
    if (!range.IsValid())
        return;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (!grid_->IsValid(r, c))
                continue;
            GRIDITEM item;
            item.row = r;
            item.col = c;
            item.mask = mask;
            grid_->GetItem(item);
            change(item);
            grid_->SetItem(item);
        }
    }
    Redraw();
}

void CPhotoTable::OnFace()
{
    const QString face = face_->currentText();
    ForSelected(GVIF_FONT, [&](GRIDITEM& item) { item.font.SetFaceName(face); });
}

void CPhotoTable::OnSize()
{
    // The list holds whole numbers only, so toInt gets a number for each of its items.
    const int height = size_->currentText().toInt();
    ForSelected(GVIF_FONT, [&](GRIDITEM& item) { item.font.lfHeight = height; });
}

void CPhotoTable::OnTextColour()
{
    if (const auto colour = ColourValueOf(textColour_->currentText(), {329, 330, 331, 332}, 0))
        ForSelected(GVIF_FGCLR, [&](GRIDITEM& item) { item.textColor = ColorRef(*colour); });
}

void CPhotoTable::OnBackColour()
{
    if (const auto colour = ColourValueOf(backColour_->currentText(), {333, 334, 335, 336}, 0))
        ForSelected(GVIF_BKCLR, [&](GRIDITEM& item) { item.backColor = ColorRef(*colour); });
}

void CPhotoTable::OnBold()
{
    // Bold toggles ClickedCell's weight rather than each cell's: 200 or less becomes 800, 800 or
    // more becomes 200, and a weight in between stays. Every selected cell then gets that one
    // weight.
    int& weight = ClickedCell.font.lfWeight;
    if (weight <= 200)
        weight = 800;
    else if (weight >= 800)
        weight = 200;
    const int w = weight;
    ForSelected(GVIF_FONT, [&](GRIDITEM& item) { item.font.lfWeight = w; });
}

void CPhotoTable::OnItalic()
{
    // As with bold, the clicked cell's flag decides the new state, and every selected cell gets
    // the same value.
    ClickedCell.font.lfItalic = ClickedCell.font.lfItalic ? 0 : 1;
    const std::uint8_t on = ClickedCell.font.lfItalic;
    ForSelected(GVIF_FONT, [&](GRIDITEM& item) { item.font.lfItalic = on; });
}

void CPhotoTable::OnUnderline()
{
    ClickedCell.font.lfUnderline = ClickedCell.font.lfUnderline ? 0 : 1;
    const std::uint8_t on = ClickedCell.font.lfUnderline;
    ForSelected(GVIF_FONT, [&](GRIDITEM& item) { item.font.lfUnderline = on; });
}

void CPhotoTable::OnAlign(unsigned format)
{
    ForSelected(GVIF_FORMAT, [&](GRIDITEM& item) { item.format = format; });
}

void CPhotoTable::OnWidthEdited(const QString& text)
{
    // Every selected column, a selected header column included, gets the typed width; columns past
    // the grid's count are skipped.
    ColumnWidth = DigitNumber(text);
    const CELLRANGE range = grid_->GetSelectedCellRange();
    if (ColumnWidth < 0 || !range.IsValid())
        return;
    for (int c = range.minCol; c <= range.maxCol; ++c)
        if (c < grid_->GetColumnCount())
            grid_->SetColumnWidth(c, ColumnWidth);
    // Scroll bars are reset because the total width changed.
    grid_->ResetScrollBars();
    Redraw();
}

void CPhotoTable::OnHeightEdited(const QString& text)
{
    RowHeight = DigitNumber(text);
    const CELLRANGE range = grid_->GetSelectedCellRange();
    if (RowHeight < 0 || !range.IsValid())
        return;
    for (int r = range.minRow; r <= range.maxRow; ++r)
        if (r < grid_->GetRowCount())
            grid_->SetRowHeight(r, RowHeight);
    grid_->ResetScrollBars();
    Redraw();
}

void CPhotoTable::OnWidthSpin(int step)
{
    // Step -1 grows by one up to kMaxGridSize, and +1 shrinks by one. Example: width 0 with step 1
    // returns at once; width 5 with step -1 becomes 6 and is applied through OnWidthEdited.
    if (ColumnWidth < 0 || (step > 0 && ColumnWidth == 0))
        return;
    ColumnWidth = step < 0 ? std::min(ColumnWidth + 1, kMaxGridSize) : ColumnWidth - 1;
    width_->setText(QString::number(ColumnWidth));
    OnWidthEdited(width_->text());
}

void CPhotoTable::OnHeightSpin(int step)
{
    if (RowHeight < 0 || (step > 0 && RowHeight == 0))
        return;
    RowHeight = step < 0 ? std::min(RowHeight + 1, kMaxGridSize) : RowHeight - 1;
    height_->setText(QString::number(RowHeight));
    OnHeightEdited(height_->text());
}

void CPhotoTable::OnInsertColumn()
{
    // Before the first click, or on a header, a column goes before the first table
    // column's place: never in front of the header column.
    const bool clicked = ClickedCell.row >= 0;
    // A clicked column at or past the current count, possible after deletes, falls back to -1 like
    // the no-click case.
    int at = clicked ? std::max(ClickedCell.col, 1) : -1;
    if (at >= grid_->GetColumnCount())
        at = -1;
    // The new column takes the clicked cell's format, or the new-cell format before any click; its
    // body cells then get the clicked cell's attributes row by row.
    const int col = grid_->InsertColumn(clicked ? ClickedCell.format : kNewCellFormat, at);
    if (col < 0)
        return;
    if (ColumnWidth >= 0)
        grid_->SetColumnWidth(col, ColumnWidth);
    // Header letters are redone because every column after the insert shifts.
    SetHeaderTexts();
    for (int r = grid_->GetFixedRowCount(); r < grid_->GetRowCount(); ++r)
        GiveClickedValues(r, col);
    EmptyCorner();
    Redraw();
}

void CPhotoTable::OnInsertRow()
{
    const bool clicked = ClickedCell.row >= 0;
    // Same placement rule as columns: a clicked header row counts as row 1, and a stale row index
    // falls back to -1.
    int at = clicked ? std::max(ClickedCell.row, 1) : -1;
    if (at >= grid_->GetRowCount())
        at = -1;
    const int row = grid_->InsertRow(at);
    if (row < 0)
        return;
    if (RowHeight >= 0)
        grid_->SetRowHeight(row, RowHeight);
    SetRowNumbers();
    for (int c = grid_->GetFixedColumnCount(); c < grid_->GetColumnCount(); ++c)
        GiveClickedValues(row, c);
    EmptyCorner();
    Redraw();
}

void CPhotoTable::OnDeleteColumn()
{
    // The header column stays whatever the selection holds.
    const CELLRANGE range = grid_->GetSelectedCellRange();
    if (range.IsValid()) {
        // Deletes the same index repeatedly because each delete shifts later columns left: a
        // selection of columns 2 to 4 deletes column 2 three times.
        const int first = std::max(range.minCol, 1);
        for (int c = first; c <= range.maxCol; ++c)
            grid_->DeleteColumn(first);
    }
    // A grid left with only the header column gets one fresh column with new-cell values, so a
    // body column always remains.
    if (grid_->GetColumnCount() <= 1) {
        const int col = grid_->InsertColumn(kNewCellFormat, -1);
        for (int r = 1; col >= 0 && r < grid_->GetRowCount(); ++r)
            GiveNewCellValues(r, col);
    }
    SetHeaderTexts();
    EmptyCorner();
    Redraw();
}

void CPhotoTable::OnDeleteRow()
{
    const CELLRANGE range = grid_->GetSelectedCellRange();
    if (range.IsValid()) {
        const int first = std::max(range.minRow, 1);
        for (int r = first; r <= range.maxRow; ++r)
            grid_->DeleteRow(first);
    }
    // As with columns, a body row always remains.
    if (grid_->GetRowCount() <= 1) {
        const int row = grid_->InsertRow(-1);
        for (int c = 1; row >= 0 && c < grid_->GetColumnCount(); ++c)
            GiveNewCellValues(row, c);
    }
    SetRowNumbers();
    EmptyCorner();
    Redraw();
}

void CPhotoTable::OnMerge()
{
    grid_->MergeSelectedCells();
    Redraw();
}

void CPhotoTable::OnSplit()
{
    const CELLRANGE range = grid_->GetSelectedCellRange();
    if (range.IsValid())
        grid_->SplitCells(range.minRow, range.minCol, range.maxRow, range.maxCol);
    Redraw();
}

void CPhotoTable::OnCellSettings()
{
    CPhotoTableSet dialog(dialogs_, this);
    dialog.BackgroundColour = BackgroundColour;
    dialog.GridColour = GridColour;
    // Alignments are handed to the dialog as slot names; a value outside 1 to 3 leaves the
    // dialog's own default.
    if (TableAlign >= 1 && TableAlign <= 3)
        dialog.TableAlign = SlotText(337 + TableAlign);
    dialog.ShowTitle = ShowTitle;
    dialog.Title = Title;
    dialog.Face = TitleFace;
    dialog.Size = TitleSize;
    const int titleAlign = TitleAlign == QLatin1String("1") ? 1
                           : TitleAlign == QLatin1String("2") ? 2
                           : TitleAlign == QLatin1String("3") ? 3
                                                               : 0;
    if (titleAlign)
        dialog.TitleAlign = SlotText(362 + titleAlign);
    dialog.TitleColour = TitleColour;
    dialog.Bold = TitleBold;
    dialog.Italic = TitleItalic;
    dialog.Underline = TitleUnderline;
    if (RunSettings(dialog) != QDialog::Accepted)
        return;

    BackgroundColour = dialog.BackgroundColour;
    GridColour = dialog.GridColour;
    ShowTitle = dialog.ShowTitle;
    Title = dialog.Title;
    TitleFace = dialog.Face;
    TitleSize = dialog.Size;
    TitleColour = dialog.TitleColour;
    TitleBold = dialog.Bold;
    TitleItalic = dialog.Italic;
    TitleUnderline = dialog.Underline;
    // After acceptance, names are mapped back to 1 to 3; an unknown name keeps the previous
    // alignment.
    if (const int a = AlignmentOf(dialog.TitleAlign, {363, 360}))
        TitleAlign = QString::number(a);
    if (const int a = AlignmentOf(dialog.TableAlign, {338, 360}))
        TableAlign = a;
    if (const auto colour = ColourValueOf(GridColour, {296, 297, 298, 299}, kGridBlack))
        grid_->GridLineColor = ColorRef(*colour);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    // The new background replaces the background of every body cell; a name outside those slots
    // leaves the cells as they are.
    if (const auto back = ColourValueOf(BackgroundColour, {357, 358, 359, 356}, 0)) {
        for (int r = 1; r < grid_->GetRowCount(); ++r) {
            for (int c = 1; c < grid_->GetColumnCount(); ++c) {
                GRIDITEM item;
                item.row = r;
                item.col = c;
                item.mask = GVIF_BKCLR;
                grid_->GetItem(item);
                item.backColor = ColorRef(*back);
                grid_->SetItem(item);
            }
        }
    }
    EmptyCorner();
    Redraw();
}

TableTitle CPhotoTable::TitleSettings() const
{
    TableTitle t;
    t.title = Title;
    t.showTitle = ShowTitle;
    t.face = TitleFace;
    t.size = TitleSize;
    t.colour = TitleColour;
    t.titleAlign = TitleAlign;
    t.bold = TitleBold;
    t.italic = TitleItalic;
    t.underline = TitleUnderline;
    t.tableAlign = TableAlign;
    return t;
}

void CPhotoTable::SetTitleSettings(const TableTitle& t)
{
    Title = t.title;
    ShowTitle = t.showTitle;
    TitleFace = t.face;
    TitleSize = t.size;
    TitleColour = t.colour;
    TitleAlign = t.titleAlign;
    TitleBold = t.bold;
    TitleItalic = t.italic;
    TitleUnderline = t.underline;
    TableAlign = t.tableAlign;
}

bool CPhotoTable::ReadTableFile(const QString& path)
{
    QByteArray bytes;
    if (!ReadTableFileBytes(path, bytes, dialogs_))
        return false;
    // Tried on a grid of its own first: a table that reads but could not be written
    // back within a table file's limit is refused, and the table shown stays.
    const TableTitle title = ReadTitleLine(bytes);
    {
        GridData trial;
        trial.SetDialogs(dialogs_);
        if (!trial.LoadBytes(bytes, path))
            return false;
        if (!TableFileBytes(title, trial)) {
            if (dialogs_)
                dialogs_->MessageBox(SlotText(kTooLargeToEditSlot), QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
            return false;
        }
    }
    // Title settings are taken only after the trial passes, so a refused file changes nothing
    // here.
    SetTitleSettings(title);
    // The shown grid loads the same bytes, and its result is the result of the whole read.
    return grid_->LoadBytes(bytes, path);
}

bool CPhotoTable::WriteTableFile(const QString& path)
{
    // A cell still being edited belongs to the table that is written.
    grid_->EndEditing();
    return SaveTableFile(path, TitleSettings(), *grid_, dialogs_);
}

void CPhotoTable::OnOpen()
{
    FileRequest request;
    request.folder = TableFolder();
    request.fileName = QStringLiteral("table.tbe");
    request.filters = {QStringLiteral("Data Files (*.tbe)"), QStringLiteral("All Files (*.*)")};
    const std::optional<QString> path = dialogs_ ? dialogs_->OpenFile(request) : std::nullopt;
    // A chosen file whose suffix does not contain "tbe" is ignored.
    if (!path || !QFileInfo(*path).suffix().contains(QLatin1String("tbe")))
        return;
    ReadTableFile(*path);
}

void CPhotoTable::OnSave()
{
    const QString folder = TableFolder();
    // The folder is created first so the file dialog can open in it; the proposed name comes from
    // NextTableFileName.
    QDir().mkpath(folder);
    FileRequest request;
    request.folder = folder;
    request.fileName = NextTableFileName(folder);
    request.filters = {QStringLiteral("Data Files (*.tbe)"), QStringLiteral("All Files (*.*)")};
    request.defaultSuffix = QStringLiteral("tbe");
    const std::optional<QString> path = dialogs_ ? dialogs_->SaveFile(request) : std::nullopt;
    if (path)
        WriteTableFile(*path);
}

void CPhotoTable::accept()
{
    // OK and Enter leave the editor open; it closes by Cancel, Escape or its close box.
}

void CPhotoTable::reject()
{
    // The table lives on in its file. When it cannot be written the user chooses:
    // stay and change it, or leave with the file as it was.
    if (!refused_ && !IsNoFile(FilePath) && !WriteTableFile(FilePath)) {
        // With no dialogs there is no way to ask, so the editor stays open; only Yes closes it
        // with the file unchanged.
        if (!dialogs_
            || dialogs_->MessageBox(SlotText(kCloseUnsavedSlot), QStringLiteral("KORVA"), MB_YESNO, MB_ICONQUESTION)
                   != IDYES)
            return;
    }
    QDialog::reject();
}

} // namespace korva
