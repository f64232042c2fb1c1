/*
 * Drives a picture-text area the way the pane does, for tests. Rig builds a view over a temporary
 * folder with one program and one area, then acts as the pane: Send copies the area's settings
 * into a fresh working copy, lets the caller change it, and sends it to the view with a change
 * code. The Add helpers write a source file first and pass its path. Frame collects what the view
 * tells the main frame, Said reads back the dialogs, Shown crops the area from the canvas, and
 * Pass plays a preview in virtual time.
 */
#pragma once

// A view with one program and a picture-text area in it, the pane's side of the
// protocol (a working copy sent with a change code), and source files for the four
// item kinds: rich text and tables in the private item folder, pictures anywhere.

#include <atomic>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/picture/itemfiles.h"
#include "content/cardcontent.h"
#include "content/picture/photocrol.h"
#include "effects/pageanimator.h"
#include "effects/previewplayer.h"
#include "platform/bitmapfile.h"
#include "platform/messages.h"
#include "platform/textcodec.h"
#include "shell/ledparameterset.h"
#include "shell/ledview.h"
#include "shell/records.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

#include "../effects/effecttestkit.h"

namespace korva::phototest {

// The main frame's side: size labels and the reselect notices.
struct Frame : MessageTarget {
    std::vector<QString> Labels; // "level text"
    int Reselects = 0;
    // Both checks run on every message, and every message returns 0. A size label with a null
    // lParam is skipped, and a select notice counts as a reselect only when wParam is 0.
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SIZELABEL && lParam) {
            const auto* item = fromLParam<TREEITEM>(lParam);
            // Kept in arrival order, so tests can check the order of the labels as well as their
            // contents.
            Labels.push_back(item->Level + QLatin1Char(' ') + item->Text);
        }
        if (message == UM_SELECTITEM && wParam == 0)
            ++Reselects;
        return 0;
    }
};

// Rich text as the editors write it: one paragraph of Unifont text per entry.
inline QByteArray Rtf(const QStringList& paragraphs, int fs = 32)
{
    // The header uses code page 936 to match ToGbk below, with Unifont as font f0 and a colour
    // table whose entry 1 is pure red, so \cf1 makes every paragraph red. RTF gives \fs in
    // half-points, so the default 32 means 16-point text.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Unifont;}}\r\n"
                     "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1";
    // An empty list gives a document with the header and no paragraphs.
    for (const QString& p : paragraphs)
        out += "\\pard\\cf1\\f0\\fs" + QByteArray::number(fs) + " " + ToGbk(p) + "\\par\r\n";
    return out + "}\r\n";
}

// A table of three pages at 80 x 48.
inline QByteArray TableFile()
{
    // The title line's field values are fixed bytes, not derived from the cells below.
    const QByteArray title = "|t|Sum|t|1|t||tfont|Unifont|tfont||tsize|12|tsize||tcolor|Red|tcolor||talign|1|talign|"
                             "|tbold|0|tbold||titalic|0|titalic||tunderline|0|tunderline||align|2|align|\r\n";
    QByteArray file = title + "|clr|65280|clr|\r\n|row|20|row|";
    // One cell record: its text, fixed fields, then its width and height, closed by a backquote.
    auto cell = [](const char* text, int w, int h) {
        return QByteArray("|*|") + text + "|*|Unifont|*|16|*|200|*|0|*|0|*|255|*|0|*|32797|*|" + QByteArray::number(w)
               + "|*|" + QByteArray::number(h) + "|*|`";
    };
    // A header row 20 high with three columns of 20, 30 and 30, which sum to the width of 80.
    file += "|col|20|col|" + cell("", 20, 20) + "|col|30|col|" + cell("A", 30, 20) + "|col|30|col|" + cell("B", 30, 20)
            + "\r\n";
    // Six body rows of 18, each with the same three column widths.
    for (int r = 1; r <= 6; ++r)
        file += "|row|18|row|" + cell("n", 20, 18) + cell("ab", 30, 18) + cell("cd", 30, 18) + "\r\n";
    file += "|mc|1|mc|\r\n2*1*3*2|md|";
    return file;
}

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write also counts as a failure. The path is returned either way, so the test goes on
    // and fails on its own checks.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An all-lit picture of one colour.
inline QString WritePicture(const QString& path, ColorRef colour, int w = 16, int h = 8)
{
    // The default size is 16 x 8, with every pixel in the one colour.
    if (!WriteBitmapFile(path, Bitmap(w, h, colour)))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Members are destroyed in reverse order, so view goes before frame, dialogs and folder, which it
// was given pointers or paths to.
struct Rig {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    Frame frame;
    std::unique_ptr<CKORVAView> view;
    CPhotoCrol* area = nullptr;

    explicit Rig(int width = 64, int height = 32, int color = OneColor, int ledType = PosterLed)
    {
        // Built-in texts are set before the view exists. The destructor sets them again so the
        // next test starts from the same texts.
        UiTexts().SetBuiltinTexts();
        // The load wait is replaced by one that ignores its argument and returns at once.
        CPhotoCrol::SetLoadWait([](int) {});
        view = std::make_unique<CKORVAView>(&dialogs, &frame);
        // Programs and documents both go to the temporary folder, so every file the view writes
        // there is removed with the rig.
        view->SetProgramFolder(folder.path());
        view->SetDocumentsFolder(folder.path());
        // A 256 x 128 panel, larger than the default 64 x 32 area.
        view->LedParameters.LedWidth = 256;
        view->LedParameters.LedHeight = 128;
        view->LedParameters.Color = color;
        view->LedParameters.LedType = ledType;
        view->WindowSize = QSize(800, 600);
        view->QuitApplication = [] {};
        view->OnAddProgram();
        // dynamic_cast gives null if the added area is not a CPhotoCrol. The rig then records a
        // failure and returns with area null, skipping the size and Draw.
        area = dynamic_cast<CPhotoCrol*>(view->AddAreaOfKind(KindPhoto));
        if (!area) {
            ADD_FAILURE() << "no picture-text area";
            return;
        }
        area->Width = width;
        area->Height = height;
        area->Draw();
    }
    ~Rig() { UiTexts().SetBuiltinTexts(); }

    // The pane: its working copy, set up by the caller, sent with a code.
    template <typename Setup>
    void Send(int code, Setup setup)
    {
        // The fresh copy takes only the fields below from the area; all others keep CPhotoCrol's
        // defaults.
        CPhotoCrol copy;
        copy.Key = area->Key;
        copy.Name = area->Name;
        copy.ProgramPos = area->ProgramPos;
        copy.Width = area->Width;
        copy.Height = area->Height;
        copy.CurrentItemName = area->CurrentItemName;
        copy.CurrentPage = area->CurrentPage;
        copy.PageSelection = area->PageSelection;
        copy.EntryOn = area->EntryOn;
        copy.EntryEffect = area->EntryEffect;
        copy.EntrySpeed = area->EntrySpeed;
        copy.StayTime = area->StayTime;
        copy.ExitOn = area->ExitOn;
        copy.ExitEffect = area->ExitEffect;
        copy.ExitSpeed = area->ExitSpeed;
        copy.CharSpacing = area->CharSpacing;
        copy.BackColor = area->BackColor;
        copy.VAlign = area->VAlign;
        // The caller's changes go on top of the copied values.
        setup(copy);
        // The copy is a local, so it exists only until Send returns. The view gets it as a
        // CControlWindow pointer.
        sendMessage(view.get(), UM_PHOTOPRO, WPARAM(code), toLParam(static_cast<CControlWindow*>(&copy)));
    }
    void Send(int code)
    {
        // Sends an unchanged copy of the area's current settings.
        Send(code, [](CPhotoCrol&) {});
    }

    // The add flows of the pane, each by its code.
    void AddCaption(const QString& name, const QStringList& text, int fs = 32)
    {
        // The rich text is written into the item folder under the item's name, so the file is on
        // disk before the first code is sent.
        const QString path = WriteFile(ItemFilePath(name, QStringLiteral(".rtf")), Rtf(text, fs));
        Send(2795, [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = path;
        });
        // A second code follows with a copy taken from the area as it stands after the first.
        Send(2799);
    }
    void AddText(const QString& name, const QStringList& text, int fs = 32)
    {
        const QString path = WriteFile(ItemFilePath(name, QStringLiteral(".rtf")), Rtf(text, fs));
        Send(2735, [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = path;
        });
        Send(2739);
    }
    void AddPicture(const QString& name, ColorRef colour)
    {
        // Pictures are written straight into the temporary folder rather than through
        // ItemFilePath, and take only one code.
        const QString path = WritePicture(QDir(folder.path()).filePath(name + QStringLiteral(".bmp")), colour);
        Send(2755, [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = path;
        });
    }
    void AddTable(const QString& name)
    {
        // Tables, like rich text, go to the item folder, with the extension .tbe, and take only
        // one code.
        const QString path = WriteFile(ItemFilePath(name, QStringLiteral(".tbe")), TableFile());
        Send(2775, [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = path;
        });
    }
    void Select(const QString& name)
    {
        // Only the item name differs from the area's own settings.
        Send(2814, [&](CPhotoCrol& c) { c.CurrentItemName = name; });
    }

    QString Save(const QString& file = QStringLiteral("p.ZQ"))
    {
        const QString path = QDir(folder.path()).filePath(file);
        // EXPECT rather than ASSERT, so a failed save is recorded and the path is still returned.
        EXPECT_TRUE(view->SaveProjectTo(path));
        return path;
    }
    // The area's inner rectangle on the canvas.
    Bitmap Shown() const
    {
        const QImage canvas = view->CanvasSurface().Image();
        // When the border is on, it is cut from every side. For example, a 64 x 32 area with a
        // border of 2 gives 60 x 28, starting 2 pixels right of and below ScreenPos.
        const int b = area->BorderOn ? area->BorderWidth : 0;
        Bitmap out;
        out.Image() = canvas.copy(area->ScreenPos.x() + b, area->ScreenPos.y() + b, area->Width - 2 * b,
                                  area->Height - 2 * b);
        return out;
    }
};

// What the rig's view said, each text of a message on its own, less that the test
// folder has no language file.
inline QStringList Said(const Rig& rig)
{
    // Texts are split on blank lines and kept in dialog order, then in part order.
    QStringList said;
    for (const auto& shown : rig.dialogs.shown)
        for (const QString& text : shown.text.split(QStringLiteral("\n\n")))
            if (text != UiTexts().Text(579))
                said << text;
    return said;
}

// One preview pass of an area through a real animator, in virtual time.
struct Pass {
    // The sink is declared after the clock it points to, so the pointer is valid when the sink is
    // built.
    testkit::VirtualClock clock;
    testkit::RecordingSink sink{&clock};
    testkit::ScriptedRandom random;
    // Stays true, and the animator is given it as its run flag.
    std::atomic<bool> running{true};

    void Play(CPhotoCrol& area)
    {
        // The animator and player are locals. The scope, declared last, ends first, while both
        // still exist.
        PageAnimator animator(sink, clock, random, running);
        PreviewPlayer player;
        player.Animator = &animator;
        player.Sink = &sink;
        player.Clock = &clock;
        player.Running = &running;
        const PreviewPlayerScope scope(player);
        area.PlayPreview();
    }
};

inline bool SameImage(const Bitmap& a, const Bitmap& b)
{
    // Both images are converted to RGB32 first, so the same colours in different formats compare
    // equal. QImage equality also requires the same size.
    return a.Image().convertToFormat(QImage::Format_RGB32) == b.Image().convertToFormat(QImage::Format_RGB32);
}

inline bool AllBlack(const Bitmap& b)
{
    // Only the low 24 bits are checked, so the top byte is ignored. A bitmap with no pixels counts
    // as black.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if ((b.GetPixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

} // namespace korva::phototest
