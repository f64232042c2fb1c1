// Not a test: the table editor with a small table, the table settings dialog and the
// pages a table item draws of that table, saved as pictures for looking at.
// Usage (under a virtual X server): xvfb-run -a table_editor_shots <output folder>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/korvaview.h"
#include "content/table/phototablecrol.h"
#include "content/table/ui/gridctrl.h"
#include "content/table/ui/phototable.h"
#include "content/table/ui/phototableset.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

void Look(CGridCtrl& grid, int row, int col, ColorRef text, ColorRef back, unsigned format)
{
    GRIDITEM item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT;
    item.textColor = text;
    item.backColor = back;
    item.format = format;
    grid.SetItem(item);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UiTexts().SetBuiltinTexts();
    // The pictures go to the folder named by the first argument, or to the current folder when
    // none is given; mkpath creates any missing parent folders and succeeds if the folder already
    // exists.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // The editor's table file is kept in this temporary folder, which is removed when main
    // returns.
    QTemporaryDir dir;

    ScriptedDialogs dialogs;
    CPhotoTable editor(&dialogs);
    // The table item built further down reads this same path, so it sees the table made here.
    editor.FilePath = dir.filePath(QStringLiteral("表格1.tbe"));
    editor.Start();
    CGridCtrl& grid = *editor.Grid();
    // The grid counts rows and columns from 1, so texts[r][c] goes to cell (r + 1, c + 1); for
    // example, texts[3][3], "120", lands in (4, 4). Row 1 holds the headers.
    const QString texts[4][4] = {{"品名", "单价", "数量", "合计"},
                                 {"苹果", "5", "12", "60"},
                                 {"香蕉", "3", "20", "60"},
                                 {"总计", "", "", "120"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid.ApplyCellText(r + 1, c + 1, texts[r][c]);
    // The same colours and format are set on all four header cells.
    for (int c = 1; c <= 4; ++c)
        Look(grid, 1, c, 65535, 0, 32797);
    Look(grid, 2, 4, 65280, 0, 32798);
    Look(grid, 3, 4, 65280, 0, 32798);
    // The first three cells of the last row are joined: the total's label and two empty texts. Its
    // look is then set through (4, 1), the top-left cell of the merged block.
    grid.MergeCells(4, 1, 4, 3);
    Look(grid, 4, 1, 255, 65535, 32797);
    editor.ShowTitle = true;
    editor.Title = QStringLiteral("水果价目表");
    editor.TitleColour = QStringLiteral("绿色");
    editor.TitleAlign = QStringLiteral("2");
    editor.show();
    // Focus and a 2 x 2 selection are set first, then the click handler runs as a click on (2, 2)
    // would.
    grid.SetFocusCell(2, 2);
    grid.SetSelectedRange(2, 2, 3, 3);
    editor.OnGridClick(2, 2);
    Settle();
    editor.grab().save(out + QStringLiteral("/table_editor.png"));

    // The settings dialog gets the editor as its parent, and its fields are copied from the editor
    // before Start().
    CPhotoTableSet set(&dialogs, &editor);
    set.ShowTitle = true;
    set.Title = editor.Title;
    set.TitleColour = editor.TitleColour;
    set.Bold = true;
    set.Start();
    set.show();
    Settle();
    set.grab().save(out + QStringLiteral("/table_settings.png"));
    set.hide();

    // The table as an item on a 128 x 64 two-colour screen, each page magnified.
    editor.reject();
    CKORVAView view(&dialogs, nullptr);
    view.LedParameters.Color = 2;
    // The program is declared before both table items, so it is destroyed after them. The items
    // get only the raw pointer from get().
    auto program = std::make_unique<CLEDView>(&view);
    CPhototableCrol item;
    item.Width = 128;
    item.Height = 64;
    item.SetProgram(program.get());
    item.FilePath = editor.FilePath;
    // The table is loaded first and the pages are then rebuilt from it.
    item.LoadTableFile();
    item.RebuildPages();
    int p = 0;
    // Each page is enlarged four times in both directions and numbered from 0 in its file name:
    // table_item_page0.png, table_item_page1.png and so on.
    for (const PINGDATA& page : *item.Pages.Get())
        page.PageBitmap->Image()
            .scaled(page.Width * 4, page.Height * 4)
            .save(out + QStringLiteral("/table_item_page%1.png").arg(p++));

    // A Unifont title of size 12 over Unifont cells, on an 80 x 48 screen: its letters
    // are asked for 6 pixels wide, the width they have.
    QFile file(dir.filePath(QStringLiteral("unifont.tbe")));
    // If the file cannot be created, main returns 1 and the pictures already saved stay.
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The lambda builds one cell record: the text, a run of fixed fields, then the width and
    // height. For example, cell("A", 30, 20) ends in "|*|30|*|20|*|`".
    auto cell = [](const char* text, int w, int h) {
        return QByteArray("|*|") + text + "|*|Unifont|*|16|*|200|*|0|*|0|*|255|*|0|*|32797|*|" + QByteArray::number(w)
               + "|*|" + QByteArray::number(h) + "|*|`";
    };
    QByteArray bytes = "|t|Sum|t|1|t||tfont|Unifont|tfont||tsize|12|tsize||tcolor|Red|tcolor||talign|1|talign|"
                       "|tbold|0|tbold||titalic|0|titalic||tunderline|0|tunderline||align|2|align|\r\n"
                       "|clr|65280|clr|\r\n|row|20|row|";
    // The first row declares three columns of 20, 30 and 30 pixels, 80 in all: the width of the
    // screen set below.
    bytes += "|col|20|col|" + cell("", 20, 20) + "|col|30|col|" + cell("A", 30, 20) + "|col|30|col|" + cell("B", 30, 20)
             + "\r\n";
    // The second row gives only cells, 18 pixels high. With the first row's 20, the rows take 38
    // of the screen's 48 pixels.
    bytes += "|row|18|row|" + cell("n", 20, 18) + cell("ab", 30, 18) + cell("cd", 30, 18) + "\r\n";
    file.write(bytes);
    file.close();
    CPhototableCrol unifont;
    unifont.Width = 80;
    unifont.Height = 48;
    unifont.SetProgram(program.get());
    unifont.FilePath = file.fileName();
    unifont.LoadTableFile();
    unifont.RebuildPages();
    // front() is taken only when at least one page was built; the page is enlarged eight times, to
    // 640 x 384.
    if (!unifont.Pages.Get()->empty())
        unifont.Pages.Get()->front().PageBitmap->Image().scaled(80 * 8, 48 * 8).save(
            out + QStringLiteral("/table_item_unifont_title.png"));
    return 0;
}
