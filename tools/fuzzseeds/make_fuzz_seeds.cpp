// Writes seed inputs of the fuzz targets with the program's own code, so the seeds
// reach every text kind, area and program borders and the settings files as the
// program itself writes them.
//
//   make_fuzz_seeds <program folder> <corpus folder>
//
// The program folder holds config/ (border pictures, language files), as the build
// puts it beside the binaries; the corpus folder is fuzz/corpus. Run once after a
// format change and commit what it writes.
#include <cstdio>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "canvas/korvaview.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/picture/flashcrol.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/table/griddata.h"
#include "content/table/phototablecrol.h"
#include "content/table/tablefile.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "shell/framepicture.h"
#include "shell/records.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

// Absolute path set in main. SettingsSeeds points it at a temporary folder for a while and then
// restores it.
QString programFolder;
// Corpus root; each seed kind goes into a subfolder named after its fuzz target.
QString corpus;

// Creates any missing parent folders first. A failed open or a short write prints the path and
// returns false. Callers fold these results with &=, so one failure does not stop the other seeds.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The stored path of a shipped border picture, as a project written on Windows has it.
QString PicturePath(const char* colourClass, int number)
{
    // With class X and number 2 this gives C:\KORVA\config\frame\X\2.bmp; the backslashes are
    // literal characters in the stored path.
    return QStringLiteral("C:\\KORVA\\config\\frame\\%1\\%2.bmp").arg(QLatin1String(colourClass)).arg(number);
}

template <typename Owner>
void SetBorder(Owner& owner, const char* colourClass, int number, int effect)
{
    // SetBorder serves both areas and programs because both types have these field names. Speed
    // and colour are the same for every seed, and the bitmaps are rebuilt only after every field
    // is set.
    owner.BorderOn = true;
    owner.BorderColourClass = QLatin1String(colourClass);
    owner.BorderPicturePath = PicturePath(colourClass, number);
    owner.BorderPictureName = QString::number(number);
    owner.BorderEffect = effect;
    owner.BorderSpeed = 2;
    owner.BorderColour = 0x00FF00;
    owner.BuildFrameBitmaps();
}

void AreaBorder(CKORVAView& view, CControlWindow& area, const char* colourClass, int number, int effect)
{
    SetBorder(area, colourClass, number, effect);
    // The FRAME_CHANGE notice tells the view about the area's new border. Level is 1 here and 0
    // for a program border, and OwnerArea points at the area itself.
    FRAMENOTICE notice;
    notice.Picture = area.BorderPictureName;
    notice.OwnerKey = area.Key;
    notice.Level = 1;
    notice.OwnerName = area.Name;
    notice.ProgramKey = area.ProgramKey;
    notice.OwnerArea = &area;
    sendMessage(&view, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
}

void ProgramBorder(CKORVAView& view, CLEDView& program, const char* colourClass, int number, int effect)
{
    SetBorder(program, colourClass, number, effect);
    // For a program border, OwnerKey and ProgramKey are both the program's own key, and
    // OwnerProgram points at the program.
    FRAMENOTICE notice;
    notice.Picture = program.BorderPictureName;
    notice.OwnerKey = program.Key;
    notice.Level = 0;
    notice.OwnerName = program.Name;
    notice.ProgramKey = program.Key;
    notice.OwnerProgram = &program;
    sendMessage(&view, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
}

template <typename Kind>
Kind* Add(CKORVAView& view, int kind, const QString& text)
{
    // If the view returns no area, or one of another type, the whole run ends with exit status 1.
    // Otherwise the area's text is set, drawn and split into pages, so the stored project holds
    // pages made from that text.
    auto* area = dynamic_cast<Kind*>(view.AddAreaOfKind(kind));
    if (!area) {
        std::fprintf(stderr, "cannot add an area of kind %d\n", kind);
        std::exit(1);
    }
    area->Text = text;
    area->Draw();
    area->RebuildPages();
    return area;
}

struct Screen {
    // width and height set the LED screen size; color and ledType take constants such as OneColor
    // and PosterLed.
    int width;
    int height;
    int color;
    int ledType;
};

void Start(CKORVAView& view, Screen screen)
{
    // Sets the folder, a fixed window size and the screen parameters, then adds the first program.
    // Later Add calls and ProgramArray.At(0) rely on that program.
    view.SetProgramFolder(programFolder);
    view.WindowSize = QSize(320, 200);
    view.LedParameters.LedWidth = screen.width;
    view.LedParameters.LedHeight = screen.height;
    view.LedParameters.Color = screen.color;
    view.LedParameters.LedType = screen.ledType;
    view.OnAddProgram();
}

QByteArray Store(CKORVAView& view)
{
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    // The archive writes into out through the buffer, and it is closed while the buffer still
    // exists.
    Archive ar(&sink, Archive::Mode::Store);
    view.StoreProject(ar);
    ar.Close();
    return out;
}

bool WriteProject(CKORVAView& view, const char* name)
{
    // Project seeds go into project_fuzz under the given name.
    return WriteFile(corpus + QStringLiteral("/project_fuzz/") + QLatin1String(name), Store(view));
}

bool ProjectSeeds()
{
    // Each block builds its own view, which is destroyed at the block's end, and all of them share
    // one ScriptedDialogs. A missing resource returns false at once, while a failed write only
    // makes the result false.
    bool ok = true;
    ScriptedDialogs dialogs;
    {
        // One static text with an area border.
        CKORVAView view(&dialogs);
        Start(view, {64, 32, OneColor, PosterLed});
        auto* text = Add<CStaticTextCrol>(view, KindStaticText, QStringLiteral("欢迎 Welcome"));
        text->HorzAlign = QStringLiteral("右对齐");
        AreaBorder(view, *text, OneColorClass, 2, 1);
        ok &= WriteProject(view, "static_text_border.ZQ");
    }
    {
        // A caption over several pages and a program border, two colours.
        CKORVAView view(&dialogs);
        Start(view, {96, 32, TwoColor, PosterLed});
        auto* caption = Add<CCaptionCrol>(view, KindCaption, QStringLiteral("一二三四五六七八九十 paged caption text"));
        caption->EntryEffect = 17;
        caption->CharSpacing = 1;
        // At(0) is the program that Start added.
        ProgramBorder(view, *view.ProgramArray.At(0), MultiColorClass, 1, 3);
        ok &= WriteProject(view, "caption_program_border.ZQ");
    }
    {
        // Multi-line text with line breaks on a vertical screen, custom-colour border.
        CKORVAView view(&dialogs);
        Start(view, {32, 64, TwoColor, BarLed});
        // "\r\n\r\n" leaves an empty third line between the second and fourth.
        auto* moving = Add<CMovingCrol>(view, KindMoving, QStringLiteral("第一行\r\nsecond line\r\n\r\n第四行"));
        moving->LineSpacing = 2;
        moving->HorzAlign = 1;
        AreaBorder(view, *moving, CustomColorClass, 3, 5);
        ok &= WriteProject(view, "multiline_vertical_border.ZQ");
    }
    {
        // Every kind in one program, a second program with its own border.
        CKORVAView view(&dialogs);
        Start(view, {128, 32, OneColor, PosterLed});
        Add<CStaticTextCrol>(view, KindStaticText, QStringLiteral("static"));
        auto* caption = Add<CCaptionCrol>(view, KindCaption, QStringLiteral("caption"));
        AreaBorder(view, *caption, OneColorClass, 1, 2);
        Add<CMovingCrol>(view, KindMoving, QStringLiteral("a\r\nb"));
        view.OnAddProgram();
        // The program added just before is the one at index 1.
        ProgramBorder(view, *view.ProgramArray.At(1), OneColorClass, 4, 6);
        Add<CStaticTextCrol>(view, KindStaticText, QStringLiteral("second program"));
        ok &= WriteProject(view, "every_kind_two_programs.ZQ");
    }
    {
        // The four clock kinds, one with a border, on a two-colour screen.
        CKORVAView view(&dialogs);
        Start(view, {256, 128, TwoColor, PosterLed});
        auto* date = Add<CDateCrol>(view, KindDate, QStringLiteral("今天"));
        date->TimeShown = CDateCrol::ShownValue(CDateCrol::TimeElement);
        date->DisplayMode = 1;
        auto* dial = Add<CDialCrol>(view, KindDial, QStringLiteral("dial"));
        dial->ZoneSign = 1;
        dial->ZoneHours = 2;
        AreaBorder(view, *dial, OneColorClass, 1, 2);
        auto* countdown = Add<CCipherTimeCrol>(view, KindCipherTime, QStringLiteral("还有"));
        // The countdown target is a fixed date rather than the current time.
        countdown->Target = OleDateTime(2030, 1, 1, 0, 0, 0);
        countdown->Style = 5;
        Add<CZqCrol>(view, KindTemperature, QStringLiteral("温度"));
        ok &= WriteProject(view, "clock_kinds.ZQ");
    }
    {
        // Animations from the shipped GIF, one with a border and some frames left out,
        // beside a text, two colours.
        CKORVAView view(&dialogs);
        Start(view, {128, 32, TwoColor, PosterLed});
        for (int i = 0; i < 2; ++i) {
            // Animation areas are added without Add so their frames can be checked. No area, or
            // one with no frames, means the shipped GIF was not read, and the function returns
            // false.
            auto* flash = dynamic_cast<CFlashCrol*>(view.AddAreaOfKind(KindFlash));
            if (!flash || flash->FrameCount() == 0) {
                std::fprintf(stderr, "no animation from gif/tel.gif\n");
                return false;
            }
            // The path as the add command's text has it, not this machine's.
            flash->FileName = QStringLiteral("gif\\tel.gif");
            // The two animations get speeds 30 and 50.
            flash->Speed = 30 + 20 * i;
            if (i == 1) {
                // Only the second animation uses just two frames and gets a border.
                flash->FramesToUse = 2;
                AreaBorder(view, *flash, OneColorClass, 1, 1);
            }
            flash->Draw();
        }
        Add<CStaticTextCrol>(view, KindStaticText, QStringLiteral("电话"));
        ok &= WriteProject(view, "animations.ZQ");
    }
    {
        // A picture-text area with a caption, a text, a picture and a table, one page
        // with its own effects, and a bordered copy of it at another size, two colours.
        CKORVAView view(&dialogs);
        Start(view, {64, 16, TwoColor, PosterLed});
        const QString folder = ItemFolder();
        // An empty item folder means item files cannot be written, so no picture-text seed is
        // made.
        if (folder.isEmpty()) {
            std::fprintf(stderr, "no private item folder\n");
            return false;
        }
        // RTF with a red colour entry and two paragraphs, used for both the caption item and the
        // text item.
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Unifont;}}\r\n"
                               "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1\\f0\\fs16 "
                               "Pic\\par\r\n\\pard text\\par\r\n}\r\n";
        const QString picture = folder + QStringLiteral("/seed.bmp");
        // A 4 by 2 red picture with one green pixel at (1, 0), so its pixels are not all the same.
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setPixel(1, 0, qRgb(0, 255, 0));
        if (!image.save(picture, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            auto* area = dynamic_cast<CPhotoCrol*>(view.AddAreaOfKind(KindPhoto));
            if (!area) {
                std::fprintf(stderr, "cannot add a picture-text area\n");
                return false;
            }
            // The first pass makes a 16 by 8 area, the second a 24 by 10 one.
            area->Width = 16 + 8 * i;
            area->Height = 8 + 2 * i;
            if (i == 1)
                AreaBorder(view, *area, OneColorClass, 1, 1);
            // Sets the current item name and file path, then calls the given Add*Item member
            // through the pointer, so every item is added with its own name and file.
            auto add = [&](const QString& name, const QString& path, void (CPhotoCrol::*op)()) {
                area->CurrentItemName = name;
                area->FilePath = path;
                (area->*op)();
            };
            const QString caption = ItemFilePath(QStringLiteral("字幕1"), QStringLiteral(".rtf"));
            const QString text = ItemFilePath(QStringLiteral("文本1"), QStringLiteral(".rtf"));
            const QString table = ItemFilePath(QStringLiteral("表格1"), QStringLiteral(".tbe"));
            WriteFile(caption, rtf);
            WriteFile(text, rtf);
            add(QStringLiteral("字幕1"), caption, &CPhotoCrol::AddCaptionItem);
            area->CacheCaptionFile();
            add(QStringLiteral("文本1"), text, &CPhotoCrol::AddTextItem);
            area->CacheTextFile();
            add(QStringLiteral("图像1"), picture, &CPhotoCrol::AddPictureItem);
            // Two rows of two cells, as the table editor writes them.
            auto cell = [](const char* t, int w, int h) {
                // Each cell is its text, then fixed font, size and colour fields, then the given
                // width and height, ended by a backquote.
                return QByteArray("|*|") + t + "|*|Unifont|*|16|*|200|*|0|*|0|*|255|*|0|*|32797|*|" +
                       QByteArray::number(w) + "|*|" + QByteArray::number(h) + "|*|`";
            };
            // Traced: the first row is 3 high, with cell "a" in an 8-wide column and cell "b" in a
            // 6-wide column. The second row is 4 high, with cells "1" and "2" at the same widths.
            // Rows end with "\r\n".
            const QByteArray tableFile =
                "|t|T|t|0|t||tfont|Unifont|tfont||tsize|12|tsize||tcolor|Red|tcolor||talign|1|talign|"
                "|tbold|0|tbold||titalic|0|titalic||tunderline|0|tunderline||align|1|align|\r\n"
                "|clr|65280|clr|\r\n|row|3|row||col|8|col|" + cell("a", 8, 3) + "|col|6|col|" + cell("b", 6, 3) +
                "\r\n|row|4|row|" + cell("1", 8, 4) + cell("2", 6, 4) + "\r\n";
            // Unlike the RTF writes above, a failed table write ends the function.
            if (!WriteFile(table, tableFile))
                return false;
            add(QStringLiteral("表格1"), table, &CPhotoCrol::AddTableItem);
            // The text item is made current again before the pages are rebuilt and the page fields
            // are set.
            area->CurrentItemName = QStringLiteral("文本1");
            area->RebuildPages();
            area->PageSelection = QStringLiteral("0|");
            area->SetPageSelection();
            area->EntryEffect = 5;
            area->ExitOn = 1;
            area->ExitEffect = 6;
            for (int type : {1, 5, 6})
                area->SetPageField(type);
            // Only the bordered copy leaves the picture out of its play order.
            if (i == 1)
                area->RemoveFromPlayOrder(QStringLiteral("图像1"));
            area->Draw();
        }
        ok &= WriteProject(view, "picture_text.ZQ");
    }
    return ok;
}

// The settings files as the program writes them, joined the way the settings target
// splits its input.
bool SettingsSeeds()
{
    bool ok = true;
    // A config file that cannot be opened reads as empty bytes, so its seed is still written.
    auto read = [](const char* name) {
        QFile f(programFolder + QStringLiteral("/config/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Seed {
        const char* name;
        Screen screen;
        const char* language;
    };
    // The default seed has an empty language path; the English one stores its path with
    // backslashes.
    const Seed seeds[] = {
        {"defaults", {128, 32, OneColor, PosterLed}, ""},
        {"two_colours_vertical_english", {32, 96, TwoColor, BarLed}, "config\\language\\English.inf"},
    };
    const QString folder = QDir::tempPath() + QStringLiteral("/korva-fuzz-seeds");
    for (const Seed& seed : seeds) {
        // The temporary folder is cleared before each seed, so files from the previous seed never
        // mix in.
        QDir(folder).removeRecursively();
        // programFolder points at the temporary folder so read() finds the files this view writes;
        // it is restored afterwards.
        const QString saved = programFolder;
        programFolder = folder;
        {
            // The view lives only inside this block and is gone before its files are read.
            CKORVAView view;
            view.SetProgramFolder(folder);
            view.LedParameters.LedWidth = seed.screen.width;
            view.LedParameters.LedHeight = seed.screen.height;
            view.LedParameters.Color = seed.screen.color;
            view.LedParameters.LedType = seed.screen.ledType;
            view.LanguagePath = QLatin1String(seed.language);
            view.NetConfig.LinkIP = QStringLiteral("192.168.1.100");
            view.ReadWriteLedConfig("w");
            view.ReadWriteNetConfig("w");
        }
        // Traced layout: all of LEDCONFIG.ini, then "\n====\n", then all of NETCONFIG.ini.
        const QByteArray bytes = read("LEDCONFIG.ini") + "\n====\n" + read("NETCONFIG.ini");
        programFolder = saved;
        ok &= WriteFile(corpus + QStringLiteral("/settings_fuzz/") + QLatin1String(seed.name), bytes);
    }
    // The temporary folder is removed after the last seed.
    QDir(folder).removeRecursively();
    return ok;
}

// Border pictures: shipped ones and bitmaps of other depths and orders, each after
// the two parameter bytes the border target reads first.
bool FramePictureSeeds()
{
    bool ok = true;
    // Writes the two parameter bytes a and b, followed by the bitmap bytes.
    auto write = [&](const char* name, quint8 a, quint8 b, const QByteArray& bmp) {
        QByteArray bytes;
        bytes.append(char(a));
        bytes.append(char(b));
        ok &= WriteFile(corpus + QStringLiteral("/framepicture_fuzz/") + QLatin1String(name), bytes + bmp);
    };
    // Encodes an image as BMP in memory; if saving fails, the result is empty.
    auto bmpOf = [](const QImage& image) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return out;
    };
    // Class names must match the shipped folders under config/frame exactly, or the open below
    // fails.
    for (const auto& [cls, number] : {std::pair{"one_color", 1}, std::pair{"muliti_color", 2}}) {
        QFile f(QStringLiteral("%1/config/frame/%2/%3.bmp").arg(programFolder, QLatin1String(cls)).arg(number));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no shipped picture %s/%d\n", cls, number);
            return false;
        }
        // Shipped pictures are prefixed with 0x21 0x05 and named, for example,
        // shipped_one_color_1.
        write(qPrintable(QStringLiteral("shipped_%1_%2").arg(QLatin1String(cls)).arg(number)), 0x21, 0x05, f.readAll());
    }
    // A 1-bit 16 by 3 image that is all 0 except the pixel at (1, 1).
    QImage mono(16, 3, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(1, 1, 1);
    write("mono_16x3", 0x13, 0x40, bmpOf(mono));
    // A three-entry colour table with pixel index (x + y) % 3, so (2, 3) gets index 2.
    QImage indexed(8, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            indexed.setPixel(x, y, (x + y) % 3);
    write("indexed_8x4", 0x32, 0x81, bmpOf(indexed));
    // Red at alpha 128 throughout, so the bitmap carries partial transparency.
    QImage argb(12, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(255, 0, 0, 128));
    write("argb_12x2", 0x44, 0xC2, bmpOf(argb));
    return ok;
}

// A table file as the editor writes it (title settings, a block) and a table item's
// record made from it.
bool TableSeeds()
{
    GridData grid;
    // A 4 by 4 grid with one fixed row and one fixed column; every row is 8 high and every column
    // 10 wide.
    grid.SetRowCount(4);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.GridLineColor = 3289650;
    for (int i = 0; i < 4; ++i) {
        grid.SetRowHeight(i, 8);
        grid.SetColumnWidth(i, 10);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            GRIDITEM item;
            item.row = r;
            item.col = c;
            item.mask = GVIF_TEXT | GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT | GVIF_FONT;
            // Header row texts are character codes 64 + c, so c = 1 gives "A". Other cells hold r
            // times c followed by 甲; r = 2, c = 3 gives "6甲".
            item.text = r == 0 ? QString(QChar(char16_t(64 + c))) : QStringLiteral("%1甲").arg(r * c);
            item.textColor = 255;
            // Background colours alternate in a checkerboard between 65535 and 0.
            item.backColor = (r + c) % 2 ? 65535 : 0;
            // Header row and column cells use format 32813, and the rest use 32796 + c % 3, so c =
            // 2 gives 32798.
            item.format = r == 0 || c == 0 ? 32813 : 32796 + c % 3;
            item.font.lfHeight = 8;
            // Only column 2 uses weight 800; every other column uses 200.
            item.font.lfWeight = c == 2 ? 800 : 200;
            item.font.SetFaceName(QStringLiteral("宋体"));
            grid.SetItem(item);
        }
    }
    // The corner cell's text is cleared after all cells have been filled.
    grid.SetItemText(0, 0, QString());
    grid.MergeCells(2, 1, 3, 2);
    TableTitle title;
    title.title = QStringLiteral("表");
    title.showTitle = true;
    title.face = QStringLiteral("宋体");
    title.size = QStringLiteral("6");
    title.colour = QStringLiteral("绿色");
    title.titleAlign = QStringLiteral("3");
    title.tableAlign = 1;
    const QString folder = corpus + QStringLiteral("/tablefile_fuzz");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/title_and_block.tbe");
    // A failed save ends the function before any item record is made.
    if (!SaveTableFile(path, title, grid, nullptr))
        return false;

    // A view with no dialogs and a program built by hand host the item, so nothing is added
    // through the view's own commands.
    CKORVAView view(nullptr, nullptr);
    view.LedParameters.Color = 2;
    CLEDView program(&view);
    CPhototableCrol item;
    item.Width = 24;
    item.Height = 16;
    item.SetProgram(&program);
    item.FilePath = path;
    item.ItemName = QStringLiteral("表格1");
    item.PageSelection = QStringLiteral("0|1|");
    // The item loads the file saved just above, so its record is built from that table file.
    if (!item.LoadTableFile())
        return false;
    item.RebuildPages();
    QByteArray record;
    QBuffer buffer(&record);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    // The serialized item becomes the seed of the table item target.
    item.Serialize(ar);
    ar.Close();
    return WriteFile(corpus + QStringLiteral("/tableitem_fuzz/table_item"), record);
}

} // namespace

int main(int argc, char** argv)
{
    // Runs on Qt's offscreen platform unless the caller has chosen one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <program folder> <corpus folder>\n");
        return 2;
    }
    // Both folders are made absolute before any seed is written.
    programFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    corpus = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    // The && chain stops at the first seed group that fails, so later groups do not run.
    const bool ok = ProjectSeeds() && SettingsSeeds() && FramePictureSeeds() && TableSeeds();
    // Exit status is 0 on success, 1 when a seed fails and 2 for wrong usage.
    return ok ? 0 : 1;
}
