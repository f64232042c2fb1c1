// The tools menu (the desktop's paint program, text editor and calculator) and the
// test command, which replaces the project by one full-screen area showing hatched
// and solid test patterns.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "canvas/canvasedit.h"
#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/bitmapfile.h"
#include "platform/dialogs.h"
#include "platform/painter.h"
#include "platform/settingsstore.h"
#include "shell/records.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The menu text without its mnemonic, for the caption of a tool's message.
QString MenuCaption(int slot)
{
    // Cuts the text at "(&", so "Calculator(&C)..." gives "Calculator". It then drops any other
    // ampersand, so "&Paint" gives "Paint", and trims the spaces.
    QString text = UiTexts().Text(slot);
    const qsizetype paren = text.indexOf(QLatin1String("(&"));
    if (paren >= 0)
        text.truncate(paren);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Parallel diagonals 8 pixels apart from the top edge down to the left, one from
// every multiple of 8 below width + height, so the whole bitmap is covered.
void Hatch(Bitmap& bitmap, ColorRef colour)
{
    Painter dc(bitmap);
    dc.SetPen(colour);
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    // n is (w + h) / 8 rounded up. For 16 x 8 it is 3, and lines start at x = 0, 8 and 16, each
    // running one pixel left for every pixel down. Nothing is cleared first, so pixels between the
    // lines keep what the bitmap held.
    const int n = (w + h + 7) / 8;
    for (int i = 0; i < n; ++i) {
        dc.MoveTo(8 * i, 0);
        dc.LineTo(8 * i - h, h);
    }
}

} // namespace

QStringList CKORVAView::ToolCandidates(const QString& settingKey, const QStringList& defaults)
{
    // The setting Tools/<key> may hold a list or one comma-separated string. Names are trimmed and
    // empty ones dropped; when none are left the defaults are used, so a blank setting falls back
    // to the built-in list.
    const SettingsStore settings;
    const QVariant value = settings.value(QStringLiteral("Tools/") + settingKey);
    QStringList names = value.toStringList();
    if (names.size() == 1)
        names = names.front().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& name : names)
        name = name.trimmed();
    names.removeAll(QString());
    return names.isEmpty() ? defaults : names;
}

bool CKORVAView::StartTool(const QString& settingKey, const QStringList& defaults, int menuSlot)
{
    const QStringList names = ToolCandidates(settingKey, defaults);
    // Names are tried in order, and the first one found on the search path is the only one
    // started. If starting it fails, the error is shown and later names are not tried.
    // StartProgram, when set, replaces QProcess for the start.
    for (const QString& name : names) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        // An argument list and no shell: the name is never parsed as a command line.
        const bool started = StartProgram ? StartProgram(program, {}) : QProcess::startDetached(program, {});
        if (started)
            return true;
        if (dialogs_)
            dialogs_->MessageBox(UiTexts().Format(msg::ProgramNotStarted, {program}), MenuCaption(menuSlot), MB_OK,
                                 MB_ICONERROR);
        return false;
    }
    // Reached only when no name was found; the message lists every name that was looked for.
    if (dialogs_)
        dialogs_->MessageBox(UiTexts().Format(msg::ProgramsNotFound, {names.join(QStringLiteral(", "))}),
                             MenuCaption(menuSlot), MB_OK, MB_ICONERROR);
    return false;
}

void CKORVAView::OnToolPaint()
{
    // The last argument is the text slot of the menu entry, which MenuCaption turns into the
    // message caption.
    StartTool(QStringLiteral("Paint"),
              {QStringLiteral("kolourpaint"), QStringLiteral("pinta"), QStringLiteral("mtpaint"),
               QStringLiteral("gimp")},
              1007);
}

void CKORVAView::OnToolNotepad()
{
    StartTool(QStringLiteral("TextEditor"),
              {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kwrite"),
               QStringLiteral("kate"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
               QStringLiteral("xed"), QStringLiteral("leafpad"), QStringLiteral("xedit")},
              1008);
}

void CKORVAView::OnToolCalculator()
{
    StartTool(QStringLiteral("Calculator"),
              {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
               QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
              1009);
}

std::vector<Bitmap> CKORVAView::MakeTestPatterns(int width, int height, int colourMode)
{
    // A non-positive size gives no patterns. Two-colour screens get six: red, green and yellow
    // hatching, then solid red, green and yellow. Other screens get red hatching and solid red.
    // The same work bitmap is drawn over each time, and each later hatch covers the same lines as
    // the one before.
    std::vector<Bitmap> patterns;
    if (width <= 0 || height <= 0)
        return patterns;
    Bitmap work(width, height, 0);
    Hatch(work, LedRed);
    patterns.push_back(work);
    if (colourMode == TwoColor) {
        Hatch(work, LedGreen);
        patterns.push_back(work);
        Hatch(work, LedYellow);
        patterns.push_back(work);
        for (ColorRef colour : {LedRed, LedGreen, LedYellow}) {
            work.Fill(colour);
            patterns.push_back(work);
        }
    } else {
        work.Fill(LedRed);
        patterns.push_back(work);
    }
    return patterns;
}

bool CKORVAView::SaveBitmapFile(const QString& path, const Bitmap& bitmap)
{
    return WriteBitmapFile(path, bitmap);
}

QString CKORVAView::TestPatternFolder() const
{
    // Empty until a test project has kept its folder.
    return patternFolder_ ? patternFolder_->path() : QString();
}

void CKORVAView::OnTestPatterns()
{
    TestPatternsWith(*AreaKindOf(KindPhoto));
}

bool CKORVAView::TestPatternsWith(const AreaKind& pictureKind)
{
    // A kind that cannot create an area is refused before anything is touched.
    if (!pictureKind.create)
        return false;
    PaintBatch batch(*this);
    const int w = LedParameters.LedWidth;
    const int h = LedParameters.LedHeight;

    // 1-4. The patterns go to a folder of this program's own, not a shared one.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        if (dialogs_)
            dialogs_->MessageBox(folder->errorString(), QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return false;
    }
    QStringList paths;
    const std::vector<Bitmap> patterns = MakeTestPatterns(w, h, LedParameters.Color);
    // Files are named test1.bmp, test2.bmp and so on, in pattern order. A write that fails stops
    // with the project untouched, and the temporary folder is released with it.
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const QString path = folder->filePath(QStringLiteral("test%1.bmp").arg(k + 1));
        if (!SaveBitmapFile(path, patterns[k])) {
            if (dialogs_)
                dialogs_->MessageBox(UiTexts().Format(msg::UnableToWrite, {path}), QStringLiteral("KORVA"), MB_OK,
                                     MB_ICONERROR);
            return false;
        }
        paths.append(path);
    }

    // 5. The save question; a save that fails or is cancelled keeps the project.
    int question = 0;
    // The question is asked only when there is something to lose: two or more programs, or one
    // program with at least one area. Answering no goes on without saving.
    if (ProgramArray.Size() >= 2)
        question = 541;
    else if (const CLEDView* current = CurrentProgram(); current && current->WindowCount >= 1)
        question = 542;
    if (question && dialogs_) {
        const int answer = dialogs_->MessageBox(UiTexts().Text(question), UiTexts().Text(question == 541 ? 577 : 578),
                                                MB_YESNO, MB_ICONQUESTION);
        if (answer == IDYES) {
            OnFileSave();
            // A save that failed or was cancelled leaves Modified set; the new folder is then
            // dropped and the project stays.
            if (Modified)
                return false;
        }
    }
    // The folder is kept only from here on, for as long as the new project may show the pictures.
    // Any folder kept before is released.
    patternFolder_ = std::move(folder);

    // 6. A new project.
    ResetProject();
    // OnInitialUpdate adds one fresh program. If it could not, there is no current program and the
    // command ends there.
    OnInitialUpdate();
    CLEDView* program = CurrentProgram();
    if (!program)
        return false;

    // 7. One picture-text area over the whole screen at the canvas origin.
    auto& slot = AreaSlot(KindPhoto);
    ++program->WindowCount;
    const QString key = NewKey(KindPhoto);
    const QString name = UiTexts().Format(480, {slot.HighestIndex});
    SelectedAreaKey = key;
    program->WindowKeys.append(key);
    slot.Array.push_back(pictureKind.create());
    CControlWindow& area = *slot.Array.back();
    area.Key = key;
    area.ViewWindow = this;
    area.ProgramKey = CurrentProgramKey;
    area.Width = w;
    area.Height = h;
    area.SetProgram(program);
    if (pictureKind.addContent)
        pictureKind.addContent(area);
    area.Name = name;
    area.ScreenPos = QPoint(0, 0);
    // With this offset, the area's screen rectangle (program origin plus program position) starts
    // at 0,0 whatever the program's origin is.
    area.ProgramPos = -program->Origin;
    // The only area of the program is its main window.
    program->MainWindowKey = key;
    Modified = true;

    // 8-9.
    RepaintCanvasNow();
    Select(area);
    TREEITEM item;
    item.Image = 3;
    item.Level = QStringLiteral("three");
    item.Key = key;
    item.Area = &area;
    item.Program = program;
    sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&item));
    sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(&area));
    sendMessage(MainFrame, UM_ADDPICTURES, 0, toLParam(&paths));
    return true;
}

} // namespace korva
