#include <functional>
#include <type_traits>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include "content/text/ui/captionpro.h"
#include "content/text/ui/movingpro.h"
#include "content/text/ui/paneeffectblock.h"
#include "content/text/ui/statictextpro.h"
#include "effects/ui/treecombobox.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/textcodec.h"
#include "shell/records.h"
#include "shell/ui/widgets/controlbutton.h"
#include "shell/ui/widgets/plaintextbox.h"
#include "texts/uitexttable.h"
#include "texts/readfailure.h"

namespace korva {
namespace {

// A stand-in for the view: every message with a copy of what it carried.
struct RecordingView : MessageTarget {
    // One received message. The fields start at 0, empty or -1, so a test can tell a field that
    // this message's kind never carried from one it did: for example, entrySpeed stays -1 unless
    // the copy is an EffectSettings.
    struct Sent {
        UINT message = 0;
        WPARAM wParam = 0;
        FRAMENOTICE notice;
        QString text;
        std::int32_t charWidth = 0;
        std::int32_t charHeight = 0;
        QString horz;
        std::int32_t stay = 0;
        std::int32_t entryOn = -1, entryEffect = -1, entrySpeed = -1, exitEffect = -1;
        std::int32_t movingHorz = -1, movingVert = -1, spacing = -1, lineSpacing = -1;
        QPoint pos;
        std::int32_t width = 0;
        bool borderOn = false;
        QString picture;
        QString colourClass;
    };
    std::vector<Sent> sent;

    // Records every message, whatever it is. The area fields are filled only for the three pane
    // messages, by dynamic_cast on the CControlWindow that lParam points to, so each copy fills
    // only the blocks its kind derives from.
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Sent s;
        s.message = message;
        s.wParam = wParam;
        // The notice is copied by value; the pointer in lParam is not kept past the call.
        if (message == UM_FRAMENOTICE)
            s.notice = *fromLParam<FRAMENOTICE>(lParam);
        if (message == UM_CAPTIONPRO || message == UM_MOVINGPRO || message == UM_STATICTEXTPRO) {
            const auto* copy = fromLParam<CControlWindow>(lParam);
            s.pos = copy->ProgramPos;
            s.width = copy->Width;
            s.borderOn = copy->BorderOn;
            s.picture = copy->BorderPictureName;
            s.colourClass = copy->BorderColourClass;
            if (const auto* look = dynamic_cast<const TextLook*>(copy)) {
                s.text = look->Text;
                s.charWidth = look->CharWidth;
                s.charHeight = look->CharHeight;
            }
            if (const auto* fx = dynamic_cast<const EffectSettings*>(copy)) {
                s.stay = fx->StayTime;
                s.entryOn = fx->EntryOn;
                s.entryEffect = fx->EntryEffect;
                s.entrySpeed = fx->EntrySpeed;
                s.exitEffect = fx->ExitEffect;
            }
            // Static text stores its alignments as list text, so both are joined with '|'. An
            // empty vertical alignment leaves a trailing '|', as in "...|".
            if (const auto* st = dynamic_cast<const CStaticTextCrol*>(copy))
                s.horz = st->HorzAlign + QLatin1Char('|') + st->VertAlign;
            if (const auto* m = dynamic_cast<const CMovingCrol*>(copy)) {
                s.movingHorz = m->HorzAlign;
                s.movingVert = m->VertAlign;
                s.spacing = m->CharSpacing;
                s.lineSpacing = m->LineSpacing;
            }
            // Captions reuse the spacing field that the moving branch fills; a copy is only one of
            // these kinds, so the two branches never both write it.
            if (const auto* c = dynamic_cast<const CCaptionCrol*>(copy))
                s.spacing = c->CharSpacing;
        }
        sent.push_back(s);
        return 0;
    }
    // Gives one code per message: the wParam of a pane message, or UM_FRAMENOTICE itself for a
    // notice, so an expected list such as {notice, 2243} can name the notice by its message.
    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const Sent& s : sent)
            codes.push_back(s.message == UM_FRAMENOTICE ? WPARAM(UM_FRAMENOTICE) : s.wParam);
        return codes;
    }
};

// A program folder with border pictures: three one-colour, two multi-colour, one custom.
struct FrameFolder {
    // QTemporaryDir removes the folder when the object dies, so each Rig gets a fresh folder of
    // its own.
    QTemporaryDir dir;
    FrameFolder()
    {
        QDir root(dir.path());
        // Class folders and their picture counts. Picture i is saved as i.bmp, 8 wide and 2 + i
        // high, so the one-colour class holds 1, 2 and 3, at 8x3, 8x4 and 8x5.
        const std::pair<const char*, int> classes[] = {{"one_color", 3}, {"muliti_color", 2}, {"custom_color", 1}};
        for (const auto& [cls, count] : classes) {
            root.mkpath(QStringLiteral("config/frame/") + QLatin1String(cls));
            for (int i = 1; i <= count; ++i) {
                QImage picture(8, 2 + i, QImage::Format_RGB32);
                picture.fill(qRgb(255, 0, 0));
                picture.save(root.filePath(QStringLiteral("config/frame/%1/%2.bmp").arg(QLatin1String(cls)).arg(i)),
                             "BMP");
            }
        }
    }
};

template <typename Pane>
struct Rig {
    // folder is declared before pane, so its directory exists when the pane is built from its
    // path; reordering the members would read folder before it is constructed.
    Rig() : pane(folder.dir.path())
    {
        // This runs after pane is already built, because members are constructed before the
        // constructor body.
        UiTexts().SetBuiltinTexts();
        // Message boxes and file choices go to the scripted dialogs, which record what was shown
        // and requested and answer from fileAnswers.
        pane.SetDialogs(&dialogs);
        pane.SetDocumentsFolder(folder.dir.path());
    }
    template <typename T>
    T* Ctl(int id)
    {
        // The template keyword is needed because the pane's type depends on Pane. A missing or
        // wrongly typed control fails the test and returns null.
        T* w = pane.template ControlAs<T>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Loads an area of the pane's kind and forgets what the load sent.
    template <typename Area>
    void Load(Area& area)
    {
        // The pane's change messages land in view, because the copy the pane keeps carries this
        // ViewWindow.
        area.ViewWindow = &view;
        // Each pane takes an area through its layout's message (UM_CAPTIONPRO for the caption
        // pane), passed as a CControlWindow pointer.
        pane.windowProc(pane.Layout().message, 0, toLParam(static_cast<CControlWindow*>(&area)));
        // Counts what the load itself sent, so a test can check that loading sends nothing, before
        // the list is emptied for the next action.
        loadSent = view.sent.size();
        view.sent.clear();
    }
    // setText alone does not emit textEdited, so the signal is raised by hand, the way typing
    // raises it; edits that send on every change react to this.
    void Type(int id, const QString& text)
    {
        QLineEdit* edit = Ctl<QLineEdit>(id);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // For edits that send only when editing ends, such as the position and size edits.
    void Leave(int id, const QString& text)
    {
        QLineEdit* edit = Ctl<QLineEdit>(id);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // setCurrentIndex does not emit activated, which the panes react to, so it is emitted here. A
    // missing item records a fatal failure and returns from Choose; the calling test goes on.
    void Choose(int id, const QString& text)
    {
        auto* combo = Ctl<QComboBox>(id);
        const int index = combo->findText(text, Qt::MatchExactly);
        ASSERT_GE(index, 0) << id << " " << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Effect pickers take a pick as UM_PICKITEM carrying a pointer to the item name; text is a
    // local copy that lives for the whole call.
    void Pick(int id, const QString& name)
    {
        QString text = name;
        Ctl<CTreeComboBox>(id)->windowProc(UM_PICKITEM, 0, toLParam(&text));
    }
    // click() emits clicked and toggles checkable boxes and radios, as a mouse click does.
    void Click(int id) { Ctl<QAbstractButton>(id)->click(); }

    FrameFolder folder;
    ScriptedDialogs dialogs;
    Pane pane;
    RecordingView view;
    std::size_t loadSent = 0;
};

// ---- Helpers ----

TEST(PaneHelpers, DigitRuleAndMultiplesOfEight)
{
    struct Case {
        const char* typed;
        std::int32_t number, raised, lowered;
    };
    // Each non-digit character counts as a 0 digit: "1a2" is 102, "5x" is 50, and "-3" reads as
    // "03" = 3. 102 raises to 104 and lowers to 96. Numbers beyond int32 clamp to 2147483647;
    // rounding that up would overflow, so raising it also gives 2147483640.
    const Case cases[] = {{"13", 13, 16, 8},         {"16", 16, 16, 16},   {"1a2", 102, 104, 96},
                          {"", 0, 0, 0},             {"7", 7, 8, 0},       {"5x", 50, 56, 48},
                          {"-3", 3, 8, 0},           {"2147483647", 2147483647, 2147483640, 2147483640},
                          {"99999999999", 2147483647, 2147483640, 2147483640}};
    for (const Case& c : cases) {
        const std::int32_t n = pane::DigitRule(QString::fromLatin1(c.typed));
        EXPECT_EQ(n, c.number) << c.typed;
        EXPECT_EQ(pane::RaiseToMultipleOf8(n), c.raised) << c.typed;
        EXPECT_EQ(pane::LowerToMultipleOf8(n), c.lowered) << c.typed;
    }
    // 2 s is 2000 ms. 3000000 s would be 3e9 ms, beyond int32, so the result clamps to 2147483647.
    EXPECT_EQ(pane::SecondsToMilliseconds(2), 2000);
    EXPECT_EQ(pane::SecondsToMilliseconds(3000000), 2147483647);
}

TEST(PaneHelpers, ListsShowTheFirstItemBeginningWithTheText)
{
    QComboBox list;
    list.addItems({QStringLiteral("0(最快)"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("16(最慢)"),
                   QStringLiteral("Arial")});
    // The match is on the start of an item and ignores case: "16" finds the item that begins with
    // it, "1" stops at the exact "1" before "10", and "arial" finds "Arial". "17" matches nothing,
    // returns false and leaves the current item alone.
    EXPECT_TRUE(pane::ShowInList(list, QStringLiteral("16")));
    EXPECT_EQ(list.currentText(), QStringLiteral("16(最慢)"));
    EXPECT_TRUE(pane::ShowInList(list, QStringLiteral("1")));
    EXPECT_EQ(list.currentText(), QStringLiteral("1"));
    EXPECT_TRUE(pane::ShowInList(list, QStringLiteral("arial")));
    EXPECT_EQ(list.currentText(), QStringLiteral("Arial"));
    EXPECT_FALSE(pane::ShowInList(list, QStringLiteral("17")));
    EXPECT_EQ(list.currentText(), QStringLiteral("Arial"));
}

TEST(PaneHelpers, TextFilesInEitherCodePage)
{
    const QString chinese = QStringLiteral("单行字幕\r\n第二行");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // GBK, UTF-8 with or without a BOM, and UTF-16LE with a BOM all decode to the same text. A
    // lone \n becomes \r\n, decoding stops at the first NUL, and bytes that are not valid UTF-8
    // are read as GBK.
    const Case cases[] = {
        {"Gbk", ToGbk(chinese), chinese},
        {"Utf8", QStringLiteral("单行字幕\n第二行").toUtf8(), chinese},
        {"Utf8Bom", QByteArray("\xEF\xBB\xBF") + QStringLiteral("单行字幕\r\n第二行").toUtf8(), chinese},
        {"Utf16Bom", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(chinese.utf16()),
                                                          chinese.size() * 2),
         chinese},
        {"Ascii", QByteArray("abc\ndef"), QStringLiteral("abc\r\ndef")},
        {"EndsAtNul", QByteArray("abc\0def", 7), QStringLiteral("abc")},
        {"BrokenUtf8IsGbk", QByteArray("\xD6\xD0\xCE\xC4"), QStringLiteral("中文")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pane::DecodeTextFile(c.bytes), c.text) << c.name;
}

// ---- Loading ----

TEST(TextPaneLoad, SendsNothingAndShowsTheArea)
{
    Rig<CCaptionPro> rig;
    CCaptionCrol area;
    area.Key = QStringLiteral("Caption,4");
    area.Name = QStringLiteral("单行字幕4");
    area.ProgramPos = QPoint(24, 8);
    area.Width = 96;
    area.Height = 16;
    area.Text = QStringLiteral("一\r\n二");
    area.CharWidth = 7;
    area.CharHeight = 24;
    area.TextColor = 65280;
    area.CharSpacing = 3;
    area.StayTime = 2500;
    area.EntrySpeed = 16;
    area.ExitOn = 1;
    area.ExitSpeed = 1;
    // The pane must show every field of the area in its control; the checks below compare with the
    // values set above.
    rig.Load(area);
    EXPECT_EQ(rig.loadSent, 0u);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1034)->text(), QStringLiteral("单行字幕4"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1035)->text(), QStringLiteral("24"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1037)->text(), QStringLiteral("96"));
    EXPECT_EQ(rig.Ctl<PlainTextBox>(1033)->toPlainText(), QStringLiteral("一\n二"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1028)->text(), QStringLiteral("24"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1170)->text(), QStringLiteral("14")); // shown doubled
    EXPECT_EQ(rig.Ctl<QComboBox>(1040)->currentText(), QStringLiteral("24"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1041)->currentText(), QStringLiteral("绿色"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1096)->text(), QStringLiteral("3"));
    // StayTime is shown in whole seconds: 2500 / 1000 = 2.
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("2"));
    // EntrySpeed 16 shows the list item that begins with "16".
    EXPECT_EQ(rig.Ctl<QComboBox>(1333)->currentText(), QStringLiteral("16(最慢)"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1330)->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(rig.Ctl<QCheckBox>(1329)->isChecked());
    EXPECT_EQ(rig.Ctl<CTreeComboBox>(1332)->currentText(), QStringLiteral("向左连移"));

    // What the load copies, and what each edit writes itself.
    CCaptionCrol& copy = rig.pane.WorkingCopy();
    // The load copies the key and the settings but leaves Text empty, even though the area had
    // text.
    EXPECT_EQ(copy.Key, area.Key);
    EXPECT_EQ(copy.CharWidth, 7);
    EXPECT_EQ(copy.StayTime, 2500);
    EXPECT_TRUE(copy.Text.isEmpty());

    // A colour that is none of the three keeps the list's choice.
    area.TextColor = 0x123456;
    rig.Load(area);
    EXPECT_EQ(rig.Ctl<QComboBox>(1041)->currentText(), QStringLiteral("绿色"));
    // An area of another kind is not shown.
    CMovingCrol other;
    other.Name = QStringLiteral("other");
    // This arrives on the caption message but is no CCaptionCrol, so the name edit keeps the
    // earlier area's name.
    rig.pane.windowProc(UM_CAPTIONPRO, 0, toLParam(static_cast<CControlWindow*>(&other)));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1034)->text(), QStringLiteral("单行字幕4"));
}

TEST(TextPaneLoad, BoldButtonFollowsTheWeight)
{
    Rig<CStaticTextpro> rig;
    // The test takes bitmap 182 as the bold button's lit picture and 179 as its unlit one.
    const QImage on = pane::ButtonBitmap(182).toImage();
    const QImage off = pane::ButtonBitmap(179).toImage();
    auto bold = [&] { return rig.Ctl<CControlButton>(1045)->NormalBitmap().toImage(); };
    CStaticTextCrol area;
    // Weight 800 lights the button and 200 clears it; 500 lies between and leaves whatever was
    // shown.
    area.Weight = 800;
    rig.Load(area);
    EXPECT_EQ(bold(), on);
    area.Weight = 500; // between: unchanged
    rig.Load(area);
    EXPECT_EQ(bold(), on);
    area.Weight = 200;
    rig.Load(area);
    EXPECT_EQ(bold(), off);

    // Each click toggles the weight: the first sends 2832 with 800 and lights the button, the
    // second sets 200 and clears it.
    rig.Click(1045);
    ASSERT_EQ(rig.view.sent.size(), 1u);
    EXPECT_EQ(rig.view.sent[0].wParam, 2832u);
    EXPECT_EQ(rig.pane.WorkingCopy().Weight, 800);
    EXPECT_EQ(bold(), on);
    rig.Click(1045);
    EXPECT_EQ(rig.pane.WorkingCopy().Weight, 200);
    EXPECT_EQ(bold(), off);
}

// ---- The digit rule on the position and size edits ----

template <typename Pane>
void CheckPositionEdits(int codeX, int codeY, int codeWidth)
{
    Rig<Pane> rig;
    // A default area of the pane's own kind, taken from the type WorkingCopy returns.
    typename std::remove_reference_t<decltype(rig.pane.WorkingCopy())> area;
    rig.Load(area);
    struct Case {
        int id;
        const char* typed;
        int code;
        std::int32_t value;
        const char* shown;
    };
    // The x edit rounds up to a multiple of 8 and rewrites the edit (9 becomes 16, "1a2" becomes
    // 102 and then 104). The y edit sends the digit-rule number 50 but leaves "5x" as typed. The
    // width edit rounds down (13 becomes 8, 7 becomes 0). An empty width sends 0 and stays empty.
    // An over-range x clamps and then rounds to 2147483640.
    const Case cases[] = {{1035, "1a2", codeX, 104, "104"},   {1035, "13", codeX, 16, "16"},
                          {1035, "16", codeX, 16, "16"},      {1035, "9", codeX, 16, "16"},
                          {1036, "5x", codeY, 50, "5x"},      {1037, "13", codeWidth, 8, "8"},
                          {1037, "7", codeWidth, 0, "0"},     {1037, "", codeWidth, 0, ""},
                          {1035, "99999999999", codeX, 2147483640, "2147483640"}};
    for (const Case& c : cases) {
        rig.view.sent.clear();
        rig.Leave(c.id, QString::fromLatin1(c.typed));
        // Each Leave must send exactly one message, carrying that edit's code.
        ASSERT_EQ(rig.view.sent.size(), 1u) << c.typed;
        EXPECT_EQ(rig.view.sent[0].wParam, WPARAM(c.code)) << c.typed;
        const RecordingView::Sent& s = rig.view.sent[0];
        // Picks the recorded field that matches the edit's id.
        const std::int32_t got = c.id == 1035 ? s.pos.x() : c.id == 1036 ? s.pos.y() : s.width;
        EXPECT_EQ(got, c.value) << c.typed;
        EXPECT_EQ(rig.template Ctl<QLineEdit>(c.id)->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST(TextPaneDigits, PositionAndSizeEdits)
{
    // The same rules hold for all three panes; only their codes differ.
    CheckPositionEdits<CCaptionPro>(2227, 2228, 2229);
    CheckPositionEdits<CMovingPro>(3227, 3228, 3229);
    CheckPositionEdits<CStaticTextpro>(2826, 2827, 2828);
}

TEST(TextPaneDigits, LengthLimitsOnlyOutsideStaticText)
{
    Rig<CCaptionPro> caption;
    // The caption's name edit holds 50 characters and its position edits hold 10. The static text
    // name edit takes more than 50, which the name action of the StaticText code test relies on.
    EXPECT_EQ(caption.Ctl<QLineEdit>(1034)->maxLength(), 50);
    EXPECT_EQ(caption.Ctl<QLineEdit>(1035)->maxLength(), 10);
    Rig<CStaticTextpro> statics;
    EXPECT_GT(statics.Ctl<QLineEdit>(1034)->maxLength(), 50);
}

// ---- Every change code of each pane ----

struct Action {
    const char* what;
    std::function<void()> act;
    std::vector<WPARAM> codes;
};

template <typename R>
void RunActions(R& rig, const std::vector<Action>& actions)
{
    // All actions run in order on one rig, so later actions see what earlier ones set, such as the
    // border being on or the radio chosen. The full list of codes one action sent is compared, in
    // order.
    for (const Action& a : actions) {
        rig.view.sent.clear();
        a.act();
        EXPECT_EQ(rig.view.Codes(), a.codes) << a.what;
    }
}

TEST(TextPaneCodes, Caption)
{
    Rig<CCaptionPro> rig;
    CCaptionCrol area;
    rig.Load(area);
    const WPARAM notice = UM_FRAMENOTICE;
    // Switching the border on or off sends the frame notice before 2243. A border class's radio
    // and its list send that class's same code.
    RunActions(rig, {
        {"text", [&] { rig.Ctl<PlainTextBox>(1033)->setPlainText(QStringLiteral("x")); }, {2225}},
        {"name", [&] { rig.Type(1034, QStringLiteral("n")); }, {2226}},
        {"x", [&] { rig.Leave(1035, QStringLiteral("8")); }, {2227}},
        {"y", [&] { rig.Leave(1036, QStringLiteral("8")); }, {2228}},
        {"width", [&] { rig.Leave(1037, QStringLiteral("8")); }, {2229}},
        {"height", [&] { rig.Leave(1048, QStringLiteral("8")); }, {2230}},
        {"face", [&] { rig.Choose(1039, QStringLiteral("黑体")); }, {2231}},
        {"size", [&] { rig.Choose(1040, QStringLiteral("24")); }, {2232}},
        {"colour", [&] { rig.Choose(1041, QStringLiteral("黄色")); }, {2233}},
        {"entry effect", [&] { rig.Pick(1332, QStringLiteral("向上连移")); }, {2234}},
        {"entry speed", [&] { rig.Choose(1333, QStringLiteral("5")); }, {2235}},
        {"stay", [&] { rig.Type(1044, QStringLiteral("3")); }, {2236}},
        {"bold", [&] { rig.Click(1045); }, {2237}},
        {"italic", [&] { rig.Click(1046); }, {2238}},
        {"underline", [&] { rig.Click(1047); }, {2239}},
        {"spacing", [&] { rig.Type(1096, QStringLiteral("3x")); }, {2240}},
        {"char width", [&] { rig.Type(1170, QStringLiteral("15")); }, {2241}},
        {"char height", [&] { rig.Type(1028, QStringLiteral("20")); }, {2242}},
        {"border on", [&] { rig.Click(1154); }, {notice, 2243}},
        {"one-colour list", [&] { rig.Choose(1155, QStringLiteral("3")); }, {2244}},
        {"multi-colour radio", [&] { rig.Click(1321); }, {2245}},
        {"multi-colour list", [&] { rig.Choose(1157, QStringLiteral("2")); }, {2245}},
        {"one-colour radio", [&] { rig.Click(1320); }, {2244}},
        {"border colour", [&] { rig.Choose(1158, QStringLiteral("绿色")); }, {2246}},
        {"border speed", [&] { rig.Choose(1160, QStringLiteral("10")); }, {2247}},
        {"custom radio", [&] { rig.Click(1322); }, {2248}},
        {"custom list", [&] { rig.Choose(1159, QStringLiteral("1")); }, {2248}},
        {"border effect", [&] { rig.Choose(1161, QStringLiteral("闪烁")); }, {2249}},
        {"entry off", [&] { rig.Click(1328); }, {2250}},
        {"exit on", [&] { rig.Click(1329); }, {2251}},
        {"exit effect", [&] { rig.Pick(1043, rig.Ctl<CTreeComboBox>(1043)->EffectList.back().EffectName); }, {2252}},
        {"exit speed", [&] { rig.Choose(1330, QStringLiteral("2")); }, {2253}},
        {"border off", [&] { rig.Click(1154); }, {notice, 2243}},
    });
    // "3x" in the spacing edit became 30 by the digit rule; 15 in the char width edit was halved
    // to 7; one bold click from the default gave 800; the last class chosen was the custom one.
    const CCaptionCrol& copy = rig.pane.WorkingCopy();
    EXPECT_EQ(copy.CharSpacing, 30);
    EXPECT_EQ(copy.CharWidth, 7);
    EXPECT_EQ(copy.CharHeight, 20);
    EXPECT_EQ(copy.TextColor, 65535);
    EXPECT_EQ(copy.Weight, 800);
    EXPECT_EQ(copy.BorderColour, 65280);
    EXPECT_EQ(copy.BorderSpeed, 10);
    EXPECT_EQ(copy.BorderEffect, 3);
    EXPECT_EQ(copy.BorderColourClass, QStringLiteral("custom_color"));
}

TEST(TextPaneCodes, Moving)
{
    Rig<CMovingPro> rig;
    CMovingCrol area;
    rig.Load(area);
    const WPARAM notice = UM_FRAMENOTICE;
    // The moving pane has no code 3236: its stay edit sends 3246, the code it shares with the
    // one-colour picture list and radio.
    RunActions(rig, {
        {"text", [&] { rig.Ctl<PlainTextBox>(1033)->setPlainText(QStringLiteral("x")); }, {3225}},
        {"name", [&] { rig.Type(1034, QStringLiteral("n")); }, {3226}},
        {"x", [&] { rig.Leave(1035, QStringLiteral("8")); }, {3227}},
        {"y", [&] { rig.Leave(1036, QStringLiteral("8")); }, {3228}},
        {"width", [&] { rig.Leave(1037, QStringLiteral("8")); }, {3229}},
        {"height", [&] { rig.Leave(1048, QStringLiteral("8")); }, {3230}},
        {"face", [&] { rig.Choose(1039, QStringLiteral("黑体")); }, {3231}},
        {"size", [&] { rig.Choose(1040, QStringLiteral("24")); }, {3232}},
        {"colour", [&] { rig.Choose(1041, QStringLiteral("绿色")); }, {3233}},
        {"entry effect", [&] { rig.Pick(1332, QStringLiteral("向上连移")); }, {3234}},
        {"entry speed", [&] { rig.Choose(1333, QStringLiteral("16(最慢)")); }, {3235}},
        {"bold", [&] { rig.Click(1045); }, {3237}},
        {"italic", [&] { rig.Click(1046); }, {3238}},
        {"underline", [&] { rig.Click(1047); }, {3239}},
        {"spacing", [&] { rig.Type(1096, QStringLiteral("2")); }, {3240}},
        {"line spacing", [&] { rig.Type(1085, QStringLiteral("12")); }, {3241}},
        {"horizontal", [&] { rig.Choose(1090, QStringLiteral("居  中")); }, {3242}},
        {"char height", [&] { rig.Type(1028, QStringLiteral("20")); }, {3243}},
        {"char width", [&] { rig.Type(1170, QStringLiteral("15")); }, {3244}},
        {"border on", [&] { rig.Click(1154); }, {notice, 3245}},
        {"stay", [&] { rig.Type(1044, QStringLiteral("5")); }, {3246}},
        {"one-colour list", [&] { rig.Choose(1155, QStringLiteral("3")); }, {3246}},
        {"one-colour radio", [&] { rig.Click(1320); }, {3246}},
        {"multi-colour radio", [&] { rig.Click(1321); }, {3247}},
        {"multi-colour list", [&] { rig.Choose(1157, QStringLiteral("1")); }, {3247}},
        {"border colour", [&] { rig.Choose(1158, QStringLiteral("黄色")); }, {3248}},
        {"border speed", [&] { rig.Choose(1160, QStringLiteral("3")); }, {3249}},
        {"custom radio", [&] { rig.Click(1322); }, {3250}},
        {"custom list", [&] { rig.Choose(1159, QStringLiteral("1")); }, {3250}},
        {"border effect", [&] { rig.Choose(1161, QStringLiteral("固定显示")); }, {3251}},
        {"entry off", [&] { rig.Click(1328); }, {3252}},
        {"exit on", [&] { rig.Click(1329); }, {3253}},
        {"exit effect", [&] { rig.Pick(1336, rig.Ctl<CTreeComboBox>(1336)->EffectList.back().EffectName); }, {3254}},
        {"exit speed", [&] { rig.Choose(1330, QStringLiteral("3")); }, {3255}},
        {"vertical", [&] { rig.Choose(1049, QStringLiteral("底部")); }, {3256}},
    });
    // The moving kind stores alignments as numbers, where static text keeps the list text; the
    // char width of 15 typed was halved to 7 here as well.
    const CMovingCrol& copy = rig.pane.WorkingCopy();
    EXPECT_EQ(copy.LineSpacing, 12);
    EXPECT_EQ(copy.HorzAlign, 1);
    EXPECT_EQ(copy.VertAlign, 3);
    EXPECT_EQ(copy.CharWidth, 7);
    EXPECT_EQ(copy.ExitSpeed, 3);
}

TEST(TextPaneCodes, StaticText)
{
    Rig<CStaticTextpro> rig;
    CStaticTextCrol area;
    rig.Load(area);
    const WPARAM notice = UM_FRAMENOTICE;
    // Static text codes start at 2825 with the name. Here the text box is 1050 and the vertical
    // list is 1043, ids that the other panes use for other controls.
    RunActions(rig, {
        {"name", [&] { rig.Type(1034, QStringLiteral("a name of more than fifty characters, accepted as it stands")); }, {2825}},
        {"x", [&] { rig.Leave(1035, QStringLiteral("9")); }, {2826}},
        {"y", [&] { rig.Leave(1036, QStringLiteral("8")); }, {2827}},
        {"width", [&] { rig.Leave(1037, QStringLiteral("8")); }, {2828}},
        {"height", [&] { rig.Leave(1048, QStringLiteral("8")); }, {2829}},
        {"face", [&] { rig.Choose(1039, QStringLiteral("黑体")); }, {2830}},
        {"size", [&] { rig.Choose(1040, QStringLiteral("32")); }, {2831}},
        {"bold", [&] { rig.Click(1045); }, {2832}},
        {"italic", [&] { rig.Click(1046); }, {2833}},
        {"underline", [&] { rig.Click(1047); }, {2834}},
        {"text", [&] { rig.Ctl<PlainTextBox>(1050)->setPlainText(QStringLiteral("x\ny")); }, {2835}},
        {"colour", [&] { rig.Choose(1049, QStringLiteral("黄色")); }, {2836}},
        {"horizontal", [&] { rig.Choose(1090, QStringLiteral("水平居中")); }, {2837}},
        {"vertical", [&] { rig.Choose(1043, QStringLiteral("垂直居中")); }, {2838}},
        {"border on", [&] { rig.Click(1154); }, {notice, 2839}},
        {"one-colour list", [&] { rig.Choose(1155, QStringLiteral("1")); }, {2840}},
        {"multi-colour radio", [&] { rig.Click(1321); }, {2841}},
        {"border colour", [&] { rig.Choose(1158, QStringLiteral("红色")); }, {2842}},
        {"border speed", [&] { rig.Choose(1160, QStringLiteral("0")); }, {2843}},
        {"custom radio", [&] { rig.Click(1322); }, {2844}},
        {"border effect", [&] { rig.Choose(1161, QStringLiteral("逆时针转动")); }, {2845}},
        {"hidden char width", [&] { rig.Type(1170, QStringLiteral("15")); }, {2846}},
        {"hidden char height", [&] { rig.Type(1028, QStringLiteral("20")); }, {2847}},
    });
    const CStaticTextCrol& copy = rig.pane.WorkingCopy();
    // The 9 typed into x was rounded up to 16.
    EXPECT_EQ(copy.ProgramPos.x(), 16);
    EXPECT_EQ(copy.HorzAlign, QStringLiteral("水平居中"));
    EXPECT_EQ(copy.VertAlign, QStringLiteral("垂直居中"));
    // The \n in the text box is stored as \r\n in the copy.
    EXPECT_EQ(copy.Text, QStringLiteral("x\r\ny"));
    // The char height edit is hidden in this pane, yet typing into it still sends 2847.
    EXPECT_FALSE(rig.Ctl<QLineEdit>(1028)->isVisibleTo(&rig.pane));
}

// ---- Pane differences ----

// A text of an area's largest size, one run with no place to break: shown whole, and
// each key sends it whole with the key, line ends as the kinds store them.
TEST(TextPaneText, KeysInALongRunReachTheAreaWithTheWholeText)
{
    Rig<CMovingPro> rig;
    CMovingCrol area;
    area.Key = QStringLiteral("Moving,0");
    // MaxAreaTextBytes copies of 'W', with no space or other place where the text could break.
    const QString run(MaxAreaTextBytes, QLatin1Char('W'));
    area.Text = run;
    rig.Load(area);
    auto* box = rig.Ctl<PlainTextBox>(1033);
    EXPECT_EQ(box->toPlainText(), run);
    // After a load the cursor is at the start of the text.
    EXPECT_EQ(box->cursorPosition(), 0);

    const auto key = [box](int code, const QString& text = QString(), Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(box, &press);
    };
    // Ctrl+End moves to the end before typing. Each key sends 3225 with the whole text, and Return
    // reaches the view as \r\n.
    key(Qt::Key_End, QString(), Qt::ControlModifier);
    key(Qt::Key_X, QStringLiteral("x"));
    key(Qt::Key_Y, QStringLiteral("y"));
    key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(rig.view.Codes(), std::vector<WPARAM>({3225, 3225, 3225}));
    EXPECT_EQ(rig.view.sent[0].text, run + QStringLiteral("x"));
    EXPECT_EQ(rig.view.sent[2].text, run + QStringLiteral("xy\r\n"));

    // Another area shows its own text; the first comes back whole.
    CMovingCrol other;
    other.Key = QStringLiteral("Moving,1");
    other.Text = QStringLiteral("ab\r\ncd");
    rig.Load(other);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab\ncd"));
    rig.Load(area);
    EXPECT_EQ(box->toPlainText(), run);
    // Switching between areas sends nothing.
    EXPECT_TRUE(rig.view.sent.empty());
}

TEST(TextPaneSize, CaptionHalvesTheWidthStaticTextZeroes)
{
    Rig<CCaptionPro> caption;
    CCaptionCrol area;
    caption.Load(area);
    // Size 24 sends height 24 and width 24 / 2 = 12, yet both edits show 24, because the width
    // edit shows double the stored width.
    caption.Choose(1040, QStringLiteral("24"));
    EXPECT_EQ(caption.view.sent.back().charHeight, 24);
    EXPECT_EQ(caption.view.sent.back().charWidth, 12);
    EXPECT_EQ(caption.Ctl<QLineEdit>(1028)->text(), QStringLiteral("24"));
    EXPECT_EQ(caption.Ctl<QLineEdit>(1170)->text(), QStringLiteral("24"));
    caption.Type(1170, QStringLiteral("15"));
    // 15 typed is halved to 7 by integer division.
    EXPECT_EQ(caption.view.sent.back().charWidth, 7);

    Rig<CStaticTextpro> statics;
    CStaticTextCrol st;
    st.CharWidth = 5;
    statics.Load(st);
    statics.Choose(1040, QStringLiteral("32"));
    EXPECT_EQ(statics.view.sent.back().charHeight, 32);
    // Static text sends width 0 with any size, whatever width the area held (5 here).
    EXPECT_EQ(statics.view.sent.back().charWidth, 0);
}

TEST(TextPaneStatic, AlignmentListsBeforeAnyLoad)
{
    Rig<CStaticTextpro> rig;
    auto* horizontal = rig.Ctl<QComboBox>(1090);
    auto* vertical = rig.Ctl<QComboBox>(1043);
    EXPECT_EQ(horizontal->currentText(), QStringLiteral("右对齐"));
    EXPECT_EQ(vertical->currentText(), QStringLiteral("底部"));
    // The vertical list holds three items, even before any load.
    ASSERT_EQ(vertical->count(), 3);
    EXPECT_EQ(vertical->itemText(0), QStringLiteral("顶部"));
    EXPECT_EQ(horizontal->itemText(0), QStringLiteral("左对齐"));
    CStaticTextCrol area;
    area.HorzAlign = QStringLiteral("水平居中");
    rig.Load(area);
    rig.Choose(1090, QStringLiteral("水平居中"));
    // Choosing the item the area already has still sends. The vertical part is empty because the
    // loaded area's VertAlign was empty.
    EXPECT_EQ(rig.view.sent.back().horz, QStringLiteral("水平居中|"));
}

TEST(TextPaneMoving, StayEditAndAlignments)
{
    Rig<CMovingPro> rig;
    // Before any load the stay edit shows 2000 as it stands; loading the default 2000 ms shows it
    // as 2 seconds.
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("2000"));
    CMovingCrol area;
    area.HorzAlign = 2;
    area.VertAlign = 2;
    rig.Load(area);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("2"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1090)->currentText(), QStringLiteral("右对齐"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1049)->currentText(), QStringLiteral("垂直居中"));
    rig.Type(1044, QStringLiteral("5"));
    // The stay edit sends 3246, the seconds times 1000.
    EXPECT_EQ(rig.view.sent.back().wParam, 3246u);
    EXPECT_EQ(rig.view.sent.back().stay, 5000);
    rig.Choose(1090, QStringLiteral("居  中"));
    EXPECT_EQ(rig.view.sent.back().movingHorz, 1);
    rig.Choose(1049, QStringLiteral("底部"));
    EXPECT_EQ(rig.view.sent.back().movingVert, 3);
    rig.Type(1085, QStringLiteral("12"));
    EXPECT_EQ(rig.view.sent.back().lineSpacing, 12);
}

// ---- Effect block ----

TEST(TextPaneEffects, StayTimesAndSpeeds)
{
    Rig<CCaptionPro> rig;
    EXPECT_TRUE(rig.Ctl<QLineEdit>(1044)->text().isEmpty());
    CCaptionCrol area;
    rig.Load(area);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("0"));
    // "1.5" reads as "105" by the digit rule, so 105 s gives 105000 ms; an empty edit gives 0.
    const std::pair<const char*, std::int32_t> stays[] = {{"2", 2000}, {"", 0}, {"1.5", 105000}};
    for (const auto& [typed, ms] : stays) {
        rig.Type(1044, QString::fromLatin1(typed));
        EXPECT_EQ(rig.view.sent.back().stay, ms) << typed;
    }
    rig.Choose(1333, QStringLiteral("0(最快)"));
    EXPECT_EQ(rig.view.sent.back().entrySpeed, 0);
    rig.Choose(1333, QStringLiteral("16(最慢)"));
    EXPECT_EQ(rig.view.sent.back().entrySpeed, 16);
}

TEST(TextPaneEffects, ClearingEntryResetsToRandomOneSecond)
{
    Rig<CCaptionPro> rig;
    CCaptionCrol area;
    area.EntryEffect = 17;
    area.EntrySpeed = 5;
    rig.Load(area);
    // Clearing entry sends 2250 with effect and speed set to 0 and the stay reset to 1000 ms. The
    // stay edit then shows 1 and the picker is disabled.
    rig.Click(1328);
    const RecordingView::Sent& s = rig.view.sent.back();
    EXPECT_EQ(s.wParam, 2250u);
    EXPECT_EQ(s.entryOn, 0);
    EXPECT_EQ(s.entryEffect, 0);
    EXPECT_EQ(s.entrySpeed, 0);
    EXPECT_EQ(s.stay, 1000);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("1"));
    EXPECT_FALSE(rig.Ctl<QWidget>(1332)->isEnabled());
    EXPECT_EQ(rig.Ctl<CTreeComboBox>(1332)->currentText(), QStringLiteral("随机显示"));
}

TEST(TextPaneEffects, UnnamedCodeKeepsThePickerAndVerticalTablesFollowTheScreen)
{
    Rig<CMovingPro> rig;
    CMovingCrol area;
    area.EntryEffect = 17;
    rig.Load(area);
    auto* picker = rig.Ctl<CTreeComboBox>(1332);
    EXPECT_EQ(picker->currentText(), QStringLiteral("向左连移"));
    // Effect code 999 has no name in the picker, so the picker keeps the item it already showed.
    area.EntryEffect = 999;
    rig.Load(area);
    EXPECT_EQ(picker->currentText(), QStringLiteral("向左连移"));
    // With LED type 2 the picker uses another table, where the same name maps to code 11, and a
    // pick sends the code from the current table.
    rig.pane.ApplyLedType(2);
    EXPECT_EQ(picker->LedType, 2);
    EXPECT_EQ(picker->CodeOfName(QStringLiteral("向左连移")), 11);
    rig.Pick(1332, QStringLiteral("向左连移"));
    EXPECT_EQ(rig.view.sent.back().entryEffect, 11);
}

// ---- Border block ----

TEST(TextPaneBorder, SwitchingOnTakesTheSecondOneColourPictureAfterTheNotice)
{
    Rig<CCaptionPro> rig;
    CCaptionCrol area;
    area.Key = QStringLiteral("Caption,2");
    area.Name = QStringLiteral("单行字幕2");
    area.ProgramKey = QStringLiteral("LED,0");
    CCaptionCrol* found = &area;
    // FindArea resolves the key to the area, which is how the notice carries OwnerArea.
    rig.pane.FindArea = [&](const QString& key) { return key == area.Key ? found : nullptr; };
    rig.Load(area);
    // While the border is off, the one-colour list is disabled; Choose still reaches it because it
    // emits activated directly.
    EXPECT_FALSE(rig.Ctl<QWidget>(1155)->isEnabled());
    rig.Choose(1155, QStringLiteral("3")); // the list shows 3: switching on still takes 2
    rig.view.sent.clear();
    rig.Click(1154);
    ASSERT_EQ(rig.view.sent.size(), 2u);
    const FRAMENOTICE& n = rig.view.sent[0].notice;
    EXPECT_EQ(rig.view.sent[0].message, UM_FRAMENOTICE);
    EXPECT_EQ(rig.view.sent[0].wParam, FRAME_CHANGE);
    EXPECT_EQ(n.Picture, QStringLiteral("2"));
    EXPECT_EQ(n.OwnerKey, QStringLiteral("Caption,2"));
    EXPECT_EQ(n.Level, 1);
    EXPECT_EQ(n.OwnerName, QStringLiteral("单行字幕2"));
    EXPECT_EQ(n.ProgramKey, QStringLiteral("LED,0"));
    EXPECT_EQ(n.OwnerArea, &area);
    EXPECT_EQ(rig.view.sent[1].wParam, 2243u);
    EXPECT_TRUE(rig.view.sent[1].borderOn);
    EXPECT_EQ(rig.view.sent[1].picture, QStringLiteral("2"));
    // Once the border is on, the radios, the effect list, the one-colour list, colour and speed
    // are enabled; the other classes' lists and 1319 stay disabled.
    for (int id : {1320, 1321, 1322, 1161, 1155, 1158, 1160})
        EXPECT_TRUE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    for (int id : {1157, 1159, 1319})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;

    rig.view.sent.clear();
    rig.Click(1154);
    ASSERT_EQ(rig.view.sent.size(), 2u);
    // Switching off sends a notice whose picture is the list's no-picture text and that names no
    // owner area.
    EXPECT_EQ(rig.view.sent[0].notice.Picture, QStringLiteral("无"));
    EXPECT_EQ(rig.view.sent[0].notice.OwnerArea, nullptr);
    EXPECT_FALSE(rig.view.sent[1].borderOn);
}

TEST(TextPaneBorder, LoadShowsTheClassOfTheArea)
{
    Rig<CMovingPro> rig;
    CMovingCrol area;
    area.BorderOn = true;
    // The class folder name selects its radio and enables only that class's list.
    area.BorderColourClass = QStringLiteral("muliti_color");
    area.BorderPictureName = QStringLiteral("2");
    area.BorderEffect = 3;
    area.BorderSpeed = 10;
    rig.Load(area);
    EXPECT_TRUE(rig.Ctl<QCheckBox>(1154)->isChecked());
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1321)->isChecked());
    EXPECT_TRUE(rig.Ctl<QWidget>(1157)->isEnabled());
    for (int id : {1155, 1158, 1159, 1319})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    EXPECT_EQ(rig.Ctl<QComboBox>(1157)->currentText(), QStringLiteral("2"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1161)->currentText(), QStringLiteral("闪烁"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1160)->currentText(), QStringLiteral("10"));

    CMovingCrol plain; // border off: every class control disabled
    rig.Load(plain);
    EXPECT_FALSE(rig.Ctl<QCheckBox>(1154)->isChecked());
    for (int id : {1320, 1321, 1322, 1155, 1157, 1158, 1159, 1160, 1161, 1319})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    // With the border off, the speed list shows 1.
    EXPECT_EQ(rig.Ctl<QComboBox>(1160)->currentText(), QStringLiteral("1"));
}

TEST(TextPaneBorder, LanguageSwitchResetsTheListsButNotTheCopy)
{
    Rig<CCaptionPro> rig;
    CCaptionCrol area;
    area.BorderOn = true;
    area.BorderSpeed = 10;
    area.BorderEffect = 3;
    area.TextColor = 65280;
    area.FaceName = QStringLiteral("黑体");
    rig.Load(area);
    // UM_LANGUAGE refills the lists, so they show their default items again and nothing is sent,
    // while the working copy keeps BorderSpeed 10.
    rig.pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_TRUE(rig.view.sent.empty());
    EXPECT_EQ(rig.Ctl<QComboBox>(1160)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1161)->currentText(), QStringLiteral("顺时针转动"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1041)->currentText(), QStringLiteral("红色"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1039)->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(rig.pane.WorkingCopy().BorderSpeed, 10);
}

// ---- Text files ----

class TextPaneFile : public ::testing::Test {
protected:
    // Writes into the rig's temporary folder. A failed open fails the test but still returns the
    // path.
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = rig.folder.dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    Rig<CMovingPro> rig;
};

TEST_F(TextPaneFile, OpenButtonLoadsTheFileAndSendsTheTextCode)
{
    CMovingCrol area;
    rig.Load(area);
    const QString path = Write("utf8.txt", QStringLiteral("多行文本\n第二行").toUtf8());
    // The next file dialog answers with this path.
    rig.dialogs.fileAnswers.push_back(path);
    rig.Click(1032);
    ASSERT_EQ(rig.dialogs.fileRequests.size(), 1u);
    // The request records the default file name and the filters the pane asked for.
    EXPECT_EQ(rig.dialogs.fileRequests[0].fileName, QStringLiteral("文本文档.txt"));
    EXPECT_EQ(rig.dialogs.fileRequests[0].filters,
              QStringList({QStringLiteral("Data Files (*.txt)"), QStringLiteral("All Files (*.*)")}));
    ASSERT_EQ(rig.view.sent.size(), 1u);
    EXPECT_EQ(rig.view.sent[0].wParam, 3225u);
    // The file's \n is sent as \r\n, while the box shows it as \n.
    EXPECT_EQ(rig.view.sent[0].text, QStringLiteral("多行文本\r\n第二行"));
    EXPECT_EQ(rig.Ctl<PlainTextBox>(1033)->toPlainText(), QStringLiteral("多行文本\n第二行"));

    rig.view.sent.clear();
    // No answer is queued, so the dialog is cancelled and nothing is sent.
    rig.Click(1032); // cancelled
    EXPECT_TRUE(rig.view.sent.empty());
}

TEST_F(TextPaneFile, CodePage936FileIsConverted)
{
    CMovingCrol area;
    rig.Load(area);
    // A GBK file converts to the same text as a UTF-8 one.
    ASSERT_TRUE(rig.pane.LoadTextFile(Write("gbk.txt", ToGbk(QStringLiteral("中文\r\n字幕")))));
    EXPECT_EQ(rig.view.sent.back().text, QStringLiteral("中文\r\n字幕"));
}

TEST_F(TextPaneFile, OversizedAndMissingFilesAreRefusedWithAMessage)
{
    CMovingCrol area;
    area.Text = QStringLiteral("keep");
    rig.Load(area);
    // One byte over MaxTextFileBytes is refused with a message, while exactly MaxTextFileBytes is
    // accepted. A missing file shows OpenFailedText for its path. Neither refusal sends anything
    // or changes the shown text.
    EXPECT_FALSE(rig.pane.LoadTextFile(Write("big.txt", QByteArray(pane::MaxTextFileBytes + 1, 'a'))));
    EXPECT_FALSE(rig.pane.LoadTextFile(rig.folder.dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(rig.view.sent.empty());
    ASSERT_EQ(rig.dialogs.shown.size(), 2u);
    EXPECT_TRUE(rig.dialogs.shown[0].text.contains(QStringLiteral("太大")));
    EXPECT_EQ(rig.dialogs.shown[1].text, OpenFailedText(rig.folder.dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(rig.Ctl<PlainTextBox>(1033)->toPlainText(), QStringLiteral("keep"));
    EXPECT_TRUE(rig.pane.LoadTextFile(Write("exact.txt", QByteArray(pane::MaxTextFileBytes, 'a'))));
}

// A pipe, a socket, a folder or a device chosen is refused at once, named (a pipe held
// the window in its open for good): the pane keeps its text and sends nothing.
TEST_F(TextPaneFile, AFileThatIsNoRegularFileIsRefusedAtOnce)
{
    CMovingCrol area;
    area.Text = QStringLiteral("keep");
    rig.Load(area);
    const test::SpecialFiles special(QStringLiteral("text.txt"));
    for (const auto& entry : special.Entries()) {
        // Names the entry under test, so a failure shows which kind of file it was.
        SCOPED_TRACE(entry.what);
        rig.dialogs.shown.clear();
        EXPECT_FALSE(rig.pane.LoadTextFile(entry.path));
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, OpenFailedText(entry.path));
        EXPECT_TRUE(rig.view.sent.empty());
        EXPECT_EQ(rig.Ctl<PlainTextBox>(1033)->toPlainText(), QStringLiteral("keep"));
    }
    EXPECT_EQ(special.Released(), 0);
}

} // namespace
} // namespace korva
