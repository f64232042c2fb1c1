// The picture-text pane against a view that records what it is sent: loading an
// area, naming and adding items through scripted editors and file dialogs, modify,
// delete and order, the page list, the effect, stay and spacing controls, and the
// relays of the editors' messages.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/picture/ui/photoeditordialog.h"
#include "content/picture/ui/photopro.h"
#include "content/picture/ui/phototext.h"
#include "content/table/ui/phototable.h"
#include "effects/ui/treecombobox.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

// What the view saw of one message: the code and the copy's fields.
struct Sent {
    // The wParam of the UM_PHOTOPRO message that was received, or one of the rig's own markers
    // kEditorMark and kEditorEnd, which hold no other fields.
    WPARAM code = 0;
    QString itemName;
    QString filePath;
    QString pageSelection;
    std::int32_t currentPage = 0;
    std::int32_t charSpacing = 0;
    std::int32_t backColor = 0;
    std::int32_t vAlign = 0;
    // Built in windowProc from the copy's fields in this order: EntryOn, EntryEffect, EntrySpeed,
    // StayTime, ExitOn, ExitEffect, ExitSpeed.
    EffectSettings effects;
    QString name;
    // PropertyEdits reads x as the value of control 1035 and y as the value of control 1036.
    QPoint programPos;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Leaves every field but the code at its default, so a marker can sit among the real messages in
// the same log and be told apart only by its code.
Sent Mark(WPARAM code)
{
    Sent s;
    s.code = code;
    return s;
}

// Receives what the pane sends to the area's view window and logs each UM_PHOTOPRO message in the
// order it arrives.
struct PhotoRecordingView : MessageTarget {
    std::vector<Sent> sent;
    std::function<void(WPARAM code)> onSend;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Other messages are answered with 0 and not logged, so Codes() holds only the pane's
        // notifications and the rig's markers.
        if (message != UM_PHOTOPRO)
            return 0;
        // The fields are taken out at once because later steps change the pane's copy; tests such
        // as StayAndSpacingArrows compare the values of one message against those of the next (0,
        // 5000, 6000).
        const auto* c = fromLParam<CPhotoCrol>(lParam);
        sent.push_back({wParam, c->CurrentItemName, c->FilePath, c->PageSelection, c->CurrentPage, c->CharSpacing,
                        c->BackColor, c->VAlign,
                        {c->EntryOn, c->EntryEffect, c->EntrySpeed, c->StayTime, c->ExitOn, c->ExitEffect,
                         c->ExitSpeed},
                        c->Name, c->ProgramPos, c->Width, c->Height});
        // The hook runs after the entry is pushed, so it can read sent.back();
        // ReloadDuringASelection uses this to reload from inside the pane's own handler.
        if (onSend)
            onSend(wParam);
        return 0;
    }
    // Gives the codes alone, in send order, so a test can compare the whole sequence with one
    // Codes literal.
    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const Sent& s : sent)
            codes.push_back(s.code);
        return codes;
    }
};

// Builds one page at 64x32; stayMs is in milliseconds and the page list shows seconds, so Page(1,
// 1, 3, 2000, 1, 2, 5) shows "2" in its stay column.
PINGDATA Page(std::uint8_t entryOn, int entry, int entrySpeed, int stayMs, std::uint8_t exitOn, int exit,
              int exitSpeed)
{
    PINGDATA p;
    p.Width = 64;
    p.Height = 32;
    p.EntryOn = entryOn;
    p.EntryEffect = entry;
    p.EntrySpeed = entrySpeed;
    p.StayTime = stayMs;
    p.ExitOn = exitOn;
    p.ExitEffect = exit;
    p.ExitSpeed = exitSpeed;
    return p;
}

// An area of every item kind: caption 字幕0 (3 scroll pages), text 文本0 (2 pages),
// picture 图像0 and table 表格0 (2 pages), in that play order; the caption current.
std::unique_ptr<CPhotoCrol> PhotoArea()
{
    // ProgramPos (8, 4) shows as "8" in control 1035 and "4" in control 1036 once loaded.
    auto area = std::make_unique<CPhotoCrol>();
    area->Key = QStringLiteral("Photo,1");
    area->Name = QStringLiteral("图文1");
    area->ProgramPos = QPoint(8, 4);
    area->Width = 64;
    area->Height = 32;

    // The caption has three ScrollPages and one Pages entry; with PageMode 1 the load tests expect
    // three rows, so the list is filled from ScrollPages.
    auto caption = std::make_unique<CPhotocaptionCrol>();
    caption->ItemName = QStringLiteral("字幕0");
    caption->PageMode = 1;
    caption->ScrollPages.Publish(ItemPageList{Page(1, 17, 0, 0, 0, 0, 0), Page(1, 1, 3, 2000, 1, 2, 5),
                                              Page(1, 17, 16, 3000, 0, 0, 0)});
    caption->Pages.Publish(ItemPageList{Page(1, 1, 0, 1000, 0, 0, 0)});
    // Page indexes, each followed by '|'; "0|2|" loads with rows 0 and 2 ticked and row 1 not.
    caption->PageSelection = QStringLiteral("0|2|");
    caption->CharSpacing = 3;
    // ModifyByKind checks that this value reaches the editor's BackColor.
    caption->BackColor = 65280;
    // A path outside the private folder: on modify the editor is given ItemFilePath for the item,
    // not this path.
    caption->FilePath = QStringLiteral("/elsewhere/字幕0.rtf");
    area->CaptionItems.push_back(std::move(caption));

    auto text = std::make_unique<CPhotowordCrol>();
    text->ItemName = QStringLiteral("文本0");
    // Page 0 has exit effect 6 while ExitOn is 0; SwitchesSendWhatTheControlsShow relies on the
    // effect being kept when the exit switch is turned on.
    text->Pages.Publish(ItemPageList{Page(1, 1, 2, 5000, 0, 6, 0), Page(0, 0, 0, 1000, 0, 0, 0)});
    text->CharSpacing = 1;
    // ModifyByKind expects the CPhotoText editor to receive this 3.
    text->VAlign = 3;
    area->TextItems.push_back(std::move(text));

    auto picture = std::make_unique<CPhotopicCrol>();
    picture->ItemName = QStringLiteral("图像0");
    // The picture keeps its single page in a member named Page, not Pages.
    picture->Page.Publish(ItemPageList{Page(1, 3, 4, 7000, 0, 0, 0)});
    picture->PageSelection = QStringLiteral("0|1|");
    picture->FilePath = QStringLiteral("/pictures/a.bmp");
    area->PictureItems.push_back(std::move(picture));

    auto table = std::make_unique<CPhototableCrol>();
    table->ItemName = QStringLiteral("表格0");
    table->Pages.Publish(ItemPageList{Page(1, 1, 0, 2000, 0, 0, 0), Page(1, 1, 0, 2000, 0, 0, 0)});
    // No FilePath is set; modifying the table still hands the editor ItemFilePath("表格0", ".tbe").
    area->TableItems.push_back(std::move(table));

    // The item list shows these names row by row, so row numbers in the tests index this list.
    area->PlayOrder = {QStringLiteral("字幕0"), QStringLiteral("文本0"), QStringLiteral("图像0"),
                       QStringLiteral("表格0")};
    area->CurrentItemName = QStringLiteral("字幕0");
    // Page 1 of the caption's scroll pages: entry 1 at speed 3, 2000 ms stay, exit on with effect
    // 2 at speed 5.
    area->CurrentPage = 1;
    area->EntryOn = 1;
    area->EntryEffect = 5;
    area->StayTime = 9000;
    return area;
}

// Owns one pane wired to scripted dialogs, a temporary documents folder and hooks that log modify
// waits, answer the preview query and bracket each editor run in the view's log.
struct PhotoRig {
    // dir is declared before pane, so it exists when its path is passed; the comma expression
    // loads the built-in texts first, so the pane is built with those labels.
    PhotoRig() : pane((UiTexts().SetBuiltinTexts(), dir.path()))
    {
        pane.SetDialogs(&dialogs);
        pane.SetDocumentsFolder(dir.path());
        // The wait is logged, not slept; ModifyByKind expects one wait of 100 for the editor kinds
        // and none for the picture.
        pane.SetModifyWait([this](int ms) { waits.push_back(ms); });
        // The flag is read when asked, so a test changes rig.preview and reloads to see the other
        // state.
        pane.PreviewRunning = [this] { return preview; };
        // Each editor run logs kEditorMark before and kEditorEnd after, so a test can see which
        // messages came before, during and after the editor; with no script the editor is returned
        // at once.
        pane.SetEditorRunner([this](QDialog& editor) {
            view.sent.push_back(Mark(kEditorMark));
            if (script)
                script(editor);
            view.sent.push_back(Mark(kEditorEnd));
        });
    }
    // A missing id is recorded as a failure naming that id, and nullptr is returned.
    template <typename T>
    T* Ctl(int id)
    {
        T* w = pane.ControlAs<T>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // The arrows are found by object name, "c" then the id then "up" or "down", e.g. "c1166up".
    QToolButton* Arrow(int id, bool up)
    {
        return pane.findChild<QToolButton*>(QStringLiteral("c%1%2").arg(id).arg(up ? "up" : "down"));
    }
    // The area is passed as a CControlWindow pointer in lParam; the log is cleared afterwards
    // unless keepSent, so a test sees only what its later steps caused.
    void Load(CPhotoCrol& area, bool keepSent = false)
    {
        area.ViewWindow = &view;
        pane.windowProc(UM_PHOTOPRO, 0, toLParam(static_cast<CControlWindow*>(&area)));
        if (!keepSent)
            view.sent.clear();
    }
    // setText alone emits neither textEdited nor editingFinished, so the matching signal is
    // emitted by hand: leave gives editingFinished, otherwise textEdited.
    void Type(int id, const QString& text, bool leave = false)
    {
        auto* edit = Ctl<QLineEdit>(id);
        edit->setText(text);
        if (leave)
            emit edit->editingFinished();
        else
            emit edit->textEdited(text);
    }
    void Click(int id) { Ctl<QAbstractButton>(id)->click(); }
    // setCurrentRow fires the list's change handler as a user selection would, which sends a
    // message.
    void SelectItem(int row) { Ctl<QListWidget>(1030)->setCurrentRow(row); }
    QStringList Items()
    {
        QStringList names;
        auto* list = Ctl<QListWidget>(1030);
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    QTreeWidget* Pages() { return Ctl<QTreeWidget>(1031); }

    // Both markers are below every pane code in these tests, so a filter such as code > 2 keeps
    // only the pane's messages.
    static constexpr WPARAM kEditorMark = 1;
    static constexpr WPARAM kEditorEnd = 2;

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CPhotopro pane;
    PhotoRecordingView view;
    std::vector<int> waits;
    bool preview = false;
    // Called with the dialog the pane runs, inside the markers; it may drive and close the dialog.
    std::function<void(QDialog&)> script;
};

using Codes = std::vector<WPARAM>;

TEST(PhotoPane, StartState)
{
    PhotoRig rig;
    // Before any load: labels from the built-in texts, the first check box on and the second off,
    // and three controls disabled.
    EXPECT_EQ(rig.Ctl<QAbstractButton>(1067)->text(), QStringLiteral("单行字幕"));
    EXPECT_EQ(rig.Ctl<QAbstractButton>(1065)->text(), QStringLiteral("表格"));
    EXPECT_EQ(rig.Pages()->headerItem()->text(0), QStringLiteral("Id"));
    EXPECT_EQ(rig.Pages()->headerItem()->text(3), QStringLiteral("停留时间(秒)"));
    EXPECT_TRUE(rig.Ctl<QCheckBox>(1328)->isChecked());
    EXPECT_FALSE(rig.Ctl<QCheckBox>(1329)->isChecked());
    EXPECT_FALSE(rig.Ctl<QWidget>(1043)->isEnabled());
    EXPECT_FALSE(rig.Ctl<QWidget>(1330)->isEnabled());
    EXPECT_FALSE(rig.Ctl<QWidget>(1171)->isEnabled());
    // The speed list runs from "0(最快)" at index 0 to "16(最慢)" at index 16, seventeen entries.
    EXPECT_EQ(rig.Ctl<QComboBox>(1333)->currentText(), QStringLiteral("0(最快)"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1333)->itemText(16), QStringLiteral("16(最慢)"));
    EXPECT_TRUE(rig.Ctl<QCheckBox>(1016)->isChecked());
    // Nothing loaded: edits go nowhere.
    rig.Type(1034, QStringLiteral("x"));
    // No area was loaded, so there is no view window and typing in 1034 sends nothing.
    EXPECT_TRUE(rig.view.sent.empty());
}

// Each kind as the current item: the rows of its page list, its ticks, the page the
// canvas shows in the effect controls, and spacing only for captions and texts.
TEST(PhotoPane, LoadShowsTheCurrentItemOfEachKind)
{
    // One row per item kind, loaded as the current item with the page the area names.
    struct Case {
        QString current;
        std::int32_t currentPage;
        int rows;
        QStringList ticked; // row numbers that are ticked
        bool spacing;
        QString stay;
        QString entrySpeed;
        QString exitSpeed;
        bool exitOn;
    } cases[] = {
        {QStringLiteral("字幕0"), 1, 3, {"0", "2"}, true, QStringLiteral("2"), QStringLiteral("3"),
         QStringLiteral("5"), true},
        {QStringLiteral("文本0"), 0, 2, {}, true, QStringLiteral("5"), QStringLiteral("2"),
         QStringLiteral("0(最快)"), false},
        {QStringLiteral("图像0"), 0, 1, {"0"}, false, QStringLiteral("7"), QStringLiteral("4"),
         QStringLiteral("0(最快)"), false},
        {QStringLiteral("表格0"), 1, 2, {}, false, QStringLiteral("2"), QStringLiteral("0(最快)"),
         QStringLiteral("0(最快)"), false},
    };
    // A new rig and area for each case, so no state leaks between kinds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current.toStdString());
        PhotoRig rig;
        auto area = PhotoArea();
        area->CurrentItemName = c.current;
        area->CurrentPage = c.currentPage;
        // keepSent is true so the next check proves that loading sends no message of its own.
        rig.Load(*area, true);
        EXPECT_TRUE(rig.view.sent.empty());
        EXPECT_EQ(rig.Ctl<QLineEdit>(1034)->text(), QStringLiteral("图文1"));
        EXPECT_EQ(rig.Ctl<QLineEdit>(1035)->text(), QStringLiteral("8"));
        EXPECT_EQ(rig.Ctl<QLineEdit>(1036)->text(), QStringLiteral("4"));
        EXPECT_EQ(rig.Items(), area->PlayOrder);
        EXPECT_EQ(rig.Ctl<QListWidget>(1030)->currentItem()->text(), c.current);
        ASSERT_EQ(rig.Pages()->topLevelItemCount(), c.rows);
        QStringList ticked;
        // The ticked rows are gathered as numbers to match the strings in the case, e.g. the
        // caption's "0|2|" gives {"0", "2"}.
        for (int r = 0; r < c.rows; ++r)
            if (rig.Pages()->topLevelItem(r)->checkState(0) == Qt::Checked)
                ticked << QString::number(r);
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(rig.Pages()->indexOfTopLevelItem(rig.Pages()->currentItem()), c.currentPage);
        // Control 1171 is enabled for the caption and text cases and disabled for the picture and
        // table.
        EXPECT_EQ(rig.Ctl<QWidget>(1171)->isEnabled(), c.spacing);
        // Stay is shown in seconds: text page 0 holds 5000 and shows "5", table page 1 holds 2000
        // and shows "2".
        EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), c.stay);
        EXPECT_EQ(rig.Ctl<QComboBox>(1333)->currentText(), c.entrySpeed);
        EXPECT_EQ(rig.Ctl<QComboBox>(1330)->currentText(), c.exitSpeed);
        EXPECT_EQ(rig.Ctl<QCheckBox>(1329)->isChecked(), c.exitOn);
        // The working copy takes the area's CurrentPage as loaded.
        EXPECT_EQ(rig.pane.WorkingCopy().CurrentPage, c.currentPage);
    }
}

TEST(PhotoPane, PageRowsShowEachPagesSettings)
{
    PhotoRig rig;
    auto area = PhotoArea();
    rig.Load(*area);
    // Row 1 is caption scroll page 1, Page(1, 1, 3, 2000, 1, 2, 5), read column by column.
    QTreeWidgetItem* row = rig.Pages()->topLevelItem(1);
    // The number column counts from 1, so row 1 reads "第2内容".
    EXPECT_EQ(row->text(0), QStringLiteral("第2内容"));
    EXPECT_EQ(row->text(1), QStringLiteral("立即显示"));
    EXPECT_EQ(row->text(2), QStringLiteral("3"));
    EXPECT_EQ(row->text(3), QStringLiteral("2"));
    EXPECT_EQ(row->text(4), QStringLiteral("快速切换出(清屏)"));
    EXPECT_EQ(row->text(5), QStringLiteral("5"));
    // Speed 16 shows as the last label of the speed list, and speed 0 as the first.
    EXPECT_EQ(rig.Pages()->topLevelItem(2)->text(2), QStringLiteral("16(最慢)"));
    EXPECT_EQ(rig.Pages()->topLevelItem(0)->text(5), QStringLiteral("0(最快)"));
    // Spacing 3 and back colour 65280 come from the caption as the current item, while the page
    // selection keeps "0|2|".
    EXPECT_EQ(rig.Ctl<QLineEdit>(1171)->text(), QStringLiteral("3"));
    EXPECT_EQ(rig.pane.WorkingCopy().BackColor, 65280);
    EXPECT_EQ(rig.pane.WorkingCopy().PageSelection, QStringLiteral("0|2|"));
}

TEST(PhotoPane, EmptyAreaDisablesTheEffectControls)
{
    PhotoRig rig;
    // A default area with no items and no play order.
    CPhotoCrol area;
    area.Key = QStringLiteral("Photo,2");
    rig.Load(area);
    EXPECT_EQ(rig.Items(), QStringList());
    // With no item to show, every effect control is disabled while the add button 1067 stays
    // usable.
    for (int id : {1328, 1329, 1332, 1043, 1333, 1330, 1044})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    EXPECT_TRUE(rig.Ctl<QWidget>(1067)->isEnabled());
}

TEST(PhotoPane, PreviewDisablesItemButtonsNotEffects)
{
    PhotoRig rig;
    rig.preview = true;
    auto area = PhotoArea();
    rig.Load(*area);
    // While preview runs, the item buttons and spacing are disabled and the effect, stay and order
    // controls are not.
    for (int id : {1066, 1067, 1064, 1065, 1168, 1010, 1171})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    for (int id : {1328, 1329, 1332, 1333, 1044, 1011, 1012})
        EXPECT_TRUE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    rig.preview = false;
    // Reloading with preview off enables them again, so the state is worked out anew on each load.
    rig.Load(*area);
    for (int id : {1066, 1067, 1064, 1065, 1168, 1010, 1171})
        EXPECT_TRUE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
}

// New names count per kind from the area's items, kept or deleted.
TEST(PhotoPane, NewItemNames)
{
    // The button pressed, whether the area holds the sample items, and the name the new item must
    // get.
    struct Case {
        int button;
        bool withItems;
        QString name;
    } cases[] = {
        {1067, false, QStringLiteral("字幕0")}, {1067, true, QStringLiteral("字幕1")},
        {1064, false, QStringLiteral("文本0")}, {1064, true, QStringLiteral("文本1")},
        {1065, false, QStringLiteral("表格0")}, {1065, true, QStringLiteral("表格1")},
        {1168, false, QStringLiteral("图像0")}, {1168, true, QStringLiteral("图像1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PhotoRig rig;
        auto area = c.withItems ? PhotoArea() : std::make_unique<CPhotoCrol>();
        // Deleted items leave the play order, not their arrays.
        area->PlayOrder.clear();
        area->Key = QStringLiteral("Photo,1");
        rig.Load(*area);
        // An answer is queued so the picture button's file dialog has a file to add.
        rig.dialogs.fileAnswers.push_back(QStringLiteral("/pictures/b.jpg"));
        rig.Click(c.button);
        ASSERT_FALSE(rig.view.sent.empty());
        // The last message names the new item, and the list holds only it, selected.
        EXPECT_EQ(rig.view.sent.back().itemName, c.name);
        EXPECT_EQ(rig.Items(), QStringList{c.name});
        EXPECT_EQ(rig.Ctl<QListWidget>(1030)->currentItem()->text(), c.name);
    }
}

// Captions and texts exist once their editor has started, tables once it has
// closed; the item files lie in the private folder.
TEST(PhotoPane, AddingRunsTheEditorOnAPrivateItemFile)
{
    // Caption and text send two codes while the editor runs and one after; the table sends one
    // only after its editor closes.
    struct Case {
        int button;
        Codes codes;
        QString suffix;
    } cases[] = {
        {1067, {PhotoRig::kEditorMark, 2795, 2797, PhotoRig::kEditorEnd, 2799}, QStringLiteral(".rtf")},
        {1064, {PhotoRig::kEditorMark, 2735, 2737, PhotoRig::kEditorEnd, 2739}, QStringLiteral(".rtf")},
        {1065, {PhotoRig::kEditorMark, PhotoRig::kEditorEnd, 2775}, QStringLiteral(".tbe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PhotoRig rig;
        CPhotoCrol area;
        area.Key = QStringLiteral("Photo,1");
        // This size must reach the editor as AreaWidth and AreaHeight.
        area.Width = 96;
        area.Height = 48;
        rig.Load(area);
        QString editorPath;
        // The dialog kind is told by dynamic_cast; the editor is started, given text and then
        // cancelled, and the item is still added.
        rig.script = [&](QDialog& d) {
            if (auto* editor = dynamic_cast<PhotoEditorDialog*>(&d)) {
                editorPath = editor->FilePath;
                EXPECT_EQ(editor->AreaWidth, 96);
                EXPECT_EQ(editor->AreaHeight, 48);
                EXPECT_NE(editor->Mode, QStringLiteral("Modify"));
                editor->Start();
                editor->TextControl()->insertPlainText(QStringLiteral("AB"));
                editor->reject();
            } else if (auto* table = dynamic_cast<CPhotoTable*>(&d)) {
                editorPath = table->FilePath;
                EXPECT_NE(table->Mode, QStringLiteral("Modify"));
                table->Start();
                table->reject();
            } else {
                ADD_FAILURE() << "no editor";
            }
        };
        rig.Click(c.button);
        EXPECT_EQ(rig.view.Codes(), c.codes);
        // The file the editor worked on is an item file with the kind's suffix and exists after
        // the editor closed.
        EXPECT_TRUE(IsItemFile(editorPath)) << editorPath.toStdString();
        EXPECT_TRUE(editorPath.endsWith(c.suffix));
        EXPECT_TRUE(QFileInfo::exists(editorPath));
        const Sent& last = rig.view.sent.back();
        EXPECT_EQ(last.filePath, editorPath);
        EXPECT_FALSE(last.itemName.isEmpty());
        // Every pane message, all codes above the markers, names the same new item.
        for (const Sent& s : rig.view.sent)
            if (s.code > 2) {
                EXPECT_EQ(s.itemName, last.itemName);
            }
        // The case's item file is removed so it does not remain after the test.
        QFile::remove(editorPath);
    }
}

TEST(PhotoPane, PictureButtonAndAddPictures)
{
    PhotoRig rig;
    CPhotoCrol area;
    area.Key = QStringLiteral("Photo,1");
    rig.Load(area);
    // No answer is queued, so the file dialog returns nothing and no item is added.
    rig.Click(1168); // cancelled
    EXPECT_TRUE(rig.view.sent.empty());
    EXPECT_EQ(rig.Items(), QStringList());
    ASSERT_EQ(rig.dialogs.fileRequests.size(), 1u);
    // The dialog opens in the documents folder and its first filter includes "*.bmp".
    EXPECT_EQ(rig.dialogs.fileRequests[0].folder, rig.dir.path());
    EXPECT_TRUE(rig.dialogs.fileRequests[0].filters.front().contains(QStringLiteral("*.bmp")));

    rig.dialogs.fileAnswers.push_back(QStringLiteral("/p/one.bmp"));
    rig.Click(1168);
    QStringList paths{QStringLiteral("/p/a.bmp"), QStringLiteral("/p/b.bmp"), QStringLiteral("/p/c.bmp")};
    // lParam carries a pointer to the list of paths; each path becomes its own picture item
    // numbered after the ones there, 图像1 to 图像3.
    rig.pane.windowProc(UM_ADDPICTURES, 0, toLParam(&paths));
    ASSERT_EQ(rig.view.sent.size(), 4u);
    const QStringList names{QStringLiteral("图像0"), QStringLiteral("图像1"), QStringLiteral("图像2"),
                            QStringLiteral("图像3")};
    const QStringList files{QStringLiteral("/p/one.bmp"), paths[0], paths[1], paths[2]};
    // All four additions send 2755 with the item's name and its file, in the order they were
    // added.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.view.sent[std::size_t(i)].code, 2755u);
        EXPECT_EQ(rig.view.sent[std::size_t(i)].itemName, names[i]);
        EXPECT_EQ(rig.view.sent[std::size_t(i)].filePath, files[i]);
    }
    EXPECT_EQ(rig.Items(), names);
    // The last picture added is the current item.
    EXPECT_EQ(rig.Ctl<QListWidget>(1030)->currentItem()->text(), QStringLiteral("图像3"));
}

TEST(PhotoPane, ModifyByKind)
{
    struct Case {
        int row;
        Codes codes;
        // Empty means the picture, which asks for a new file instead of running an editor.
        QString suffix; // of the file the editor works on; empty for the picture
    } cases[] = {
        {0, {2816, PhotoRig::kEditorMark, PhotoRig::kEditorEnd, 2817}, QStringLiteral("字幕0.rtf")},
        {1, {2816, PhotoRig::kEditorMark, PhotoRig::kEditorEnd, 2817}, QStringLiteral("文本0.rtf")},
        {3, {2816, PhotoRig::kEditorMark, PhotoRig::kEditorEnd, 2817}, QStringLiteral("表格0.tbe")},
        {2, {2817}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        PhotoRig rig;
        auto area = PhotoArea();
        // The item in the given play-order row is made current before loading.
        area->CurrentItemName = area->PlayOrder[c.row];
        rig.Load(*area);
        QString mode;
        QString path;
        // Starts at 1 so that the check on the caption proves the editor got the area's colour.
        ColorRef back = 1;
        int vAlign = 0;
        rig.script = [&](QDialog& d) {
            if (auto* editor = dynamic_cast<PhotoEditorDialog*>(&d)) {
                mode = editor->Mode;
                path = editor->FilePath;
                back = editor->BackColor;
            }
            if (auto* text = dynamic_cast<CPhotoText*>(&d))
                vAlign = text->VAlign;
            if (auto* table = dynamic_cast<CPhotoTable*>(&d)) {
                mode = table->Mode;
                path = table->FilePath;
            }
        };
        // Only the picture case is expected to ask for a file; the other cases check no file
        // request.
        rig.dialogs.fileAnswers.push_back(QStringLiteral("/pictures/new.jpg"));
        rig.Click(1066);
        EXPECT_EQ(rig.view.Codes(), c.codes);
        const Sent& last = rig.view.sent.back();
        EXPECT_EQ(last.itemName, area->PlayOrder[c.row]);
        if (c.suffix.isEmpty()) {
            EXPECT_EQ(last.filePath, QStringLiteral("/pictures/new.jpg"));
            ASSERT_EQ(rig.dialogs.fileRequests.size(), 1u);
            // The picture's dialog offers four filters, and no modify wait is logged for it.
            EXPECT_EQ(rig.dialogs.fileRequests[0].filters.size(), 4);
            EXPECT_TRUE(rig.waits.empty());
            continue;
        }
        // The item's own file in the private folder, not the path it came with.
        EXPECT_EQ(mode, QStringLiteral("Modify"));
        // mid from the '.' turns "字幕0.rtf" into ".rtf", giving the item's file in the private
        // folder.
        EXPECT_EQ(path, ItemFilePath(area->PlayOrder[c.row], c.suffix.mid(c.suffix.indexOf('.'))));
        // Code 2816, sent before the editor opens, already carries the private path.
        EXPECT_EQ(rig.view.sent.front().filePath, path);
        EXPECT_EQ(last.filePath, path);
        EXPECT_EQ(rig.waits, std::vector<int>{100});
        if (c.row == 0) {
            // Only the caption case checks the colour and only the text case the vertical
            // alignment.
            EXPECT_EQ(back, 65280u);
        }
        if (c.row == 1) {
            EXPECT_EQ(vAlign, 3);
        }
    }
}

TEST(PhotoPane, ModifyWithNothingToModify)
{
    PhotoRig rig;
    CPhotoCrol empty;
    // An area with no items: the modify button sends nothing.
    rig.Load(empty);
    rig.Click(1066);
    EXPECT_TRUE(rig.view.sent.empty());

    // A name that is no item and holds no kind word.
    auto area = PhotoArea();
    area->PlayOrder.append(QStringLiteral("other"));
    rig.Load(*area);
    // Row 4 is "other"; its selection sends a message, so the log is cleared before the modify
    // click.
    rig.SelectItem(4);
    rig.view.sent.clear();
    rig.Click(1066);
    EXPECT_TRUE(rig.view.sent.empty());
    // No item kind is found for the name, so no editor runs and no file is asked for.
    EXPECT_TRUE(rig.dialogs.fileRequests.empty());
}

// Under another language the items' names hold no kind word of it: the array
// holding an item still tells its kind.
TEST(PhotoPane, KindIsTheArrayHoldingTheItem)
{
    PhotoRig rig;
    auto area = PhotoArea();
    area->CaptionItems[0]->ItemName = QStringLiteral("Caption0");
    area->PlayOrder[0] = QStringLiteral("Caption0");
    area->CurrentItemName = QStringLiteral("Caption0");
    rig.Load(*area);
    EXPECT_EQ(rig.Pages()->topLevelItemCount(), 3);
    // The caption renamed in Latin letters still loads three scroll-page rows and is found as
    // Caption.
    EXPECT_EQ(rig.pane.KindOf(QStringLiteral("Caption0")), PhotoItemKind::Caption);
    rig.Click(1066);
    EXPECT_EQ(rig.view.Codes(), (Codes{2816, PhotoRig::kEditorMark, PhotoRig::kEditorEnd, 2817}));
}

TEST(PhotoPane, DeleteSelectsTheNeighbour)
{
    struct Case {
        // The row deleted, the item that must become current, and the list that must remain.
        int row;
        QString next;
        QStringList left;
    } cases[] = {
        {1, QStringLiteral("图像0"), {"字幕0", "图像0", "表格0"}},
        {3, QStringLiteral("图像0"), {"字幕0", "文本0", "图像0"}},
    };
    for (const Case& c : cases) {
        PhotoRig rig;
        auto area = PhotoArea();
        area->CurrentItemName = area->PlayOrder[c.row];
        rig.Load(*area);
        const QString deleted = area->PlayOrder[c.row];
        rig.Click(1010);
        // 2818 names the deleted item, then 2814 names the new current one.
        ASSERT_EQ(rig.view.Codes(), (Codes{2818, 2814}));
        EXPECT_EQ(rig.view.sent[0].itemName, deleted);
        EXPECT_EQ(rig.view.sent[1].itemName, c.next);
        EXPECT_EQ(rig.Items(), c.left);
        EXPECT_EQ(rig.Ctl<QListWidget>(1030)->currentItem()->text(), c.next);
    }
    // The only entry: nothing is current after it.
    PhotoRig rig;
    auto area = PhotoArea();
    // The play order holds one name, so after the delete there is no neighbour.
    area->PlayOrder = {QStringLiteral("字幕0")};
    rig.Load(*area);
    rig.Click(1010);
    ASSERT_EQ(rig.view.Codes(), (Codes{2818, 2814}));
    // 2814 is still sent, with an empty item name.
    EXPECT_EQ(rig.view.sent[1].itemName, QString());
    EXPECT_TRUE(rig.Items().isEmpty());
}

TEST(PhotoPane, MoveUpAndDown)
{
    struct Case {
        int row;
        int button;
        Codes codes;
        QStringList order;
    } cases[] = {
        {0, 1011, {}, {"字幕0", "文本0", "图像0", "表格0"}},
        {3, 1012, {}, {"字幕0", "文本0", "图像0", "表格0"}},
        {2, 1011, {2819}, {"字幕0", "图像0", "文本0", "表格0"}},
        {1, 1012, {2820}, {"字幕0", "图像0", "文本0", "表格0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        PhotoRig rig;
        auto area = PhotoArea();
        area->CurrentItemName = area->PlayOrder[c.row];
        rig.Load(*area);
        rig.Click(c.button);
        EXPECT_EQ(rig.view.Codes(), c.codes);
        EXPECT_EQ(rig.Items(), c.order);
        // The moved item stays selected at its new row.
        EXPECT_EQ(rig.Ctl<QListWidget>(1030)->currentItem()->text(), area->PlayOrder[c.row]);
        if (!c.codes.empty()) {
            EXPECT_EQ(rig.view.sent[0].itemName, area->PlayOrder[c.row]);
        }
    }
}

TEST(PhotoPane, SelectingAnItemForgetsThePageSelection)
{
    PhotoRig rig;
    auto area = PhotoArea();
    rig.Load(*area);
    rig.SelectItem(1);
    // Selecting an item sends 2814 with an empty page selection, and the all-pages box 1016 is
    // cleared.
    ASSERT_EQ(rig.view.Codes(), Codes{2814});
    EXPECT_EQ(rig.view.sent[0].itemName, QStringLiteral("文本0"));
    EXPECT_EQ(rig.view.sent[0].pageSelection, QString());
    EXPECT_FALSE(rig.Ctl<QCheckBox>(1016)->isChecked());
}

TEST(PhotoPane, PropertyEdits)
{
    struct Case {
        // Control, text typed, whether focus leaves, expected code and the text the field shows
        // afterwards.
        int id;
        QString typed;
        bool leave;
        WPARAM code;
        QString shown;
    } cases[] = {
        {1035, QStringLiteral("13"), true, 2726, QStringLiteral("16")},
        {1035, QStringLiteral("1a2"), true, 2726, QStringLiteral("104")},
        {1037, QStringLiteral("13"), true, 2728, QStringLiteral("8")},
        {1037, QStringLiteral("96"), true, 2728, QStringLiteral("96")},
        {1036, QStringLiteral("7"), false, 2727, QStringLiteral("7")},
        {1048, QStringLiteral("2"), false, 2729, QStringLiteral("2")},
        {1034, QStringLiteral("新"), false, 2725, QStringLiteral("新")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        PhotoRig rig;
        auto area = PhotoArea();
        rig.Load(*area);
        rig.Type(c.id, c.typed, c.leave);
        ASSERT_EQ(rig.view.Codes(), Codes{c.code});
        EXPECT_EQ(rig.Ctl<QLineEdit>(c.id)->text(), c.shown);
        const Sent& s = rig.view.sent[0];
        // Picks the Sent field that matches the control; 1048 falls to the last branch, height.
        const QString value = c.id == 1034   ? s.name
                              : c.id == 1035 ? QString::number(s.programPos.x())
                              : c.id == 1036 ? QString::number(s.programPos.y())
                              : c.id == 1037 ? QString::number(s.width)
                                             : QString::number(s.height);
        EXPECT_EQ(value, c.shown);
    }
}

TEST(PhotoPane, StayAndSpacingArrows)
{
    PhotoRig rig;
    auto area = PhotoArea();
    rig.Load(*area);
    // Typing a stay of 0 sends one message, cleared before the arrows are tried.
    rig.Type(1044, QStringLiteral("0"));
    rig.view.sent.clear();
    // At 0 the down arrow leaves 0 but still sends a message.
    rig.Arrow(1166, false)->click();
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("0"));
    rig.Type(1044, QStringLiteral("5"));
    rig.Arrow(1166, true)->click();
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("6"));
    // Stay is typed and shown in seconds and sent in milliseconds: 0, then 5 gives 5000, then the
    // up arrow gives 6000.
    ASSERT_EQ(rig.view.Codes(), (Codes{2733, 2733, 2733}));
    EXPECT_EQ(rig.view.sent[0].effects.StayTime, 0);
    EXPECT_EQ(rig.view.sent[1].effects.StayTime, 5000);
    EXPECT_EQ(rig.view.sent[2].effects.StayTime, 6000);

    rig.view.sent.clear();
    // Spacing 1, then down twice, stops at 0, then up returns to 1; each step sends 2822,
    // including the one that stays at 0.
    rig.Type(1171, QStringLiteral("1"));
    rig.Arrow(1176, false)->click();
    rig.Arrow(1176, false)->click();
    rig.Arrow(1176, true)->click();
    EXPECT_EQ(rig.Ctl<QLineEdit>(1171)->text(), QStringLiteral("1"));
    ASSERT_EQ(rig.view.Codes(), (Codes{2822, 2822, 2822, 2822}));
    EXPECT_EQ(rig.view.sent[0].charSpacing, 1);
    EXPECT_EQ(rig.view.sent[1].charSpacing, 0);
    EXPECT_EQ(rig.view.sent[2].charSpacing, 0);
    EXPECT_EQ(rig.view.sent[3].charSpacing, 1);
}

TEST(PhotoPane, EntryAndExitSwitches)
{
    PhotoRig rig;
    auto area = PhotoArea();
    // Unticking the entry switch sets the stay field to 1 and the entry speed to the first label.
    rig.Load(*area); // page 1 of the caption: entry 1, speed 3, 2 s; exit on 2, speed 5
    EXPECT_EQ(rig.Ctl<QComboBox>(1330)->currentText(), QStringLiteral("5"));
    rig.Click(1328);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("1"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1333)->currentText(), QStringLiteral("0(最快)"));
    rig.Click(1329);
    // 2802 carries entry on, effect and speed as 0 with StayTime 1000; 2803 carries the exit
    // fields as 0.
    ASSERT_EQ(rig.view.Codes(), (Codes{2802, 2803}));
    EXPECT_EQ(rig.view.sent[0].effects.EntryOn, 0);
    EXPECT_EQ(rig.view.sent[0].effects.EntryEffect, 0);
    EXPECT_EQ(rig.view.sent[0].effects.EntrySpeed, 0);
    EXPECT_EQ(rig.view.sent[0].effects.StayTime, 1000);
    EXPECT_EQ(rig.view.sent[1].effects.ExitOn, 0);
    EXPECT_EQ(rig.view.sent[1].effects.ExitEffect, 0);
    EXPECT_EQ(rig.view.sent[1].effects.ExitSpeed, 0);
    // With both switches off, control 1043 and the stay up arrow are disabled.
    EXPECT_FALSE(rig.Ctl<QWidget>(1043)->isEnabled());
    EXPECT_FALSE(rig.Arrow(1166, true)->isEnabled());
}

// A switch sends the settings the controls show for the page, not values left in
// the copy by another item.
TEST(PhotoPane, SwitchesSendWhatTheControlsShow)
{
    PhotoRig rig;
    auto area = PhotoArea();
    // Text page 0 has exit off but exit effect 6 stored with it.
    area->CurrentItemName = QStringLiteral("文本0"); // page 0: entry 1, speed 2, 5 s; exit 6 off
    area->CurrentPage = 0;
    rig.Load(*area);
    rig.Click(1329);
    ASSERT_EQ(rig.view.Codes(), Codes{2803});
    // Turning the exit on sends the page's entry settings and its stored exit effect 6 at speed 0.
    EXPECT_EQ(rig.view.sent[0].effects, (EffectSettings{1, 1, 2, 5000, 1, 6, 0}));
}

TEST(PhotoPane, PageListSelectsAndTicks)
{
    PhotoRig rig;
    auto area = PhotoArea();
    // Selecting row 2 makes it current and keeps the ticks; its 3000 ms show as "3" and its speed
    // 16 as the slowest label.
    rig.Load(*area); // caption, pages 0 and 2 ticked, page 1 current
    // Selecting a row: that page becomes current, the ticks stay.
    rig.Pages()->setCurrentItem(rig.Pages()->topLevelItem(2));
    ASSERT_EQ(rig.view.Codes(), Codes{2815});
    EXPECT_EQ(rig.view.sent[0].currentPage, 2);
    EXPECT_EQ(rig.view.sent[0].pageSelection, QStringLiteral("0|2|"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1044)->text(), QStringLiteral("3"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1333)->currentText(), QStringLiteral("16(最慢)"));
    // Ticking a row.
    rig.Pages()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(rig.view.Codes(), (Codes{2815, 2815}));
    EXPECT_EQ(rig.view.sent[1].pageSelection, QStringLiteral("0|1|2|"));
    EXPECT_EQ(rig.view.sent[1].currentPage, 2);
    // All pages off, then on.
    rig.Click(1016);
    rig.Click(1016);
    ASSERT_EQ(rig.view.Codes(), (Codes{2815, 2815, 2815, 2815}));
    EXPECT_EQ(rig.view.sent[2].pageSelection, QString());
    EXPECT_EQ(rig.view.sent[3].pageSelection, QStringLiteral("0|1|2|"));
    // A row's box clicked off, as the list's own click sets it.
    QAbstractItemModel* rows = rig.Pages()->model();
    // Setting the check state through the model, as a click in the list does, must also send; row
    // 0 off leaves "1|2|".
    ASSERT_TRUE(rows->setData(rows->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(rows->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    ASSERT_EQ(rig.view.Codes(), (Codes{2815, 2815, 2815, 2815, 2815}));
    EXPECT_EQ(rig.view.sent[4].pageSelection, QStringLiteral("1|2|"));
    // A page whose entry effect has no name in the list is left alone.
    auto other = PhotoArea();
    // Page 0's entry effect 999 has no entry in the effect list, so selecting that row sends
    // nothing.
    other->CaptionItems[0]->ScrollPages.Publish(ItemPageList{Page(1, 999, 0, 0, 0, 0, 0), Page(1, 1, 0, 0, 0, 0, 0)});
    other->CurrentPage = 1;
    rig.Load(*other);
    rig.Pages()->setCurrentItem(rig.Pages()->topLevelItem(0));
    EXPECT_TRUE(rig.view.sent.empty());
}

TEST(PhotoPane, EditorMessagesAreRelayed)
{
    struct Case {
        // Each message from an editor must reach the view as exactly one code.
        UINT message;
        LPARAM lParam;
        WPARAM code;
    } cases[] = {
        {UM_CAPTIONINIT, 0, 2795},  {UM_CAPTIONCHANGED, 0, 2797},  {UM_CAPTIONBKCOLOR, 65535, 2743},
        {UM_TEXTINIT, 0, 2735},     {UM_TEXTCHANGED, 0, 2737},     {UM_TEXTBKCOLOR, 255, 2743},
        {UM_TEXTVALIGN, 2, 2744},
    };
    for (const Case& c : cases) {
        PhotoRig rig;
        auto area = PhotoArea();
        rig.Load(*area);
        rig.pane.windowProc(c.message, 0, c.lParam);
        ASSERT_EQ(rig.view.Codes(), Codes{c.code});
        // The colour and alignment messages carry their value in lParam, which must arrive in the
        // copy.
        if (c.code == 2743) {
            EXPECT_EQ(rig.view.sent[0].backColor, c.lParam);
        }
        if (c.code == 2744) {
            EXPECT_EQ(rig.view.sent[0].vAlign, c.lParam);
        }
    }
}

// A reload from the view while the item list's own handler runs leaves the list whole.
TEST(PhotoPane, ReloadDuringASelection)
{
    PhotoRig rig;
    auto area = PhotoArea();
    rig.Load(*area);
    // Reloads the area from inside the 2814 handler, as a view that answers a selection by
    // reloading would.
    rig.view.onSend = [&](WPARAM code) {
        if (code != 2814)
            return;
        area->CurrentItemName = rig.view.sent.back().itemName;
        area->CurrentPage = 0;
        rig.pane.windowProc(UM_PHOTOPRO, 0, toLParam(static_cast<CControlWindow*>(area.get())));
    };
    rig.SelectItem(3);
    // Only one 2814 is sent: the reload must not trigger another selection message.
    EXPECT_EQ(rig.view.Codes(), Codes{2814});
    EXPECT_EQ(rig.Items(), area->PlayOrder);
    EXPECT_EQ(rig.Ctl<QListWidget>(1030)->currentRow(), 3);
    // The list keeps all four items with row 3 current, and the page list shows the table's two
    // pages.
    EXPECT_EQ(rig.Pages()->topLevelItemCount(), 2);
}

TEST(PhotoPane, LanguageRelabels)
{
    PhotoRig rig;
    // UiTexts is global, so the built-in texts are restored at the end for the tests that follow.
    UiTexts().SetText(821, QStringLiteral("Caption"));
    rig.pane.windowProc(UM_LANGUAGE, 0, 0);
    EXPECT_EQ(rig.Ctl<QAbstractButton>(1067)->text(), QStringLiteral("Caption"));
    UiTexts().SetBuiltinTexts();
}

// The number column takes its rows' check box and text ("第1内容") whole, also after
// the language changes under rows already shown.
TEST(PhotoPane, PageNumbersShowWhole)
{
    PhotoRig rig;
    auto area = PhotoArea();
    rig.Load(*area);
    QTreeWidget* pages = rig.Pages();
    ASSERT_GT(pages->topLevelItemCount(), 1);
    EXPECT_EQ(pages->topLevelItem(0)->text(0), QStringLiteral("第1内容"));
    // Column 0 must fit its size hint as well as the check box and the row text.
    EXPECT_GE(pages->columnWidth(0), static_cast<QAbstractItemView*>(pages)->sizeHintForColumn(0));
    const int checkBox = pages->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    EXPECT_GE(pages->columnWidth(0), checkBox + pages->fontMetrics().horizontalAdvance(QStringLiteral("第1内容")));

    // The number text is changed and rows reloaded before the language message, so width is
    // checked for rows already shown.
    UiTexts().SetText(264, QStringLiteral("Content %d"));
    rig.Load(*area);
    rig.pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_GE(pages->columnWidth(0), static_cast<QAbstractItemView*>(pages)->sizeHintForColumn(0));
    EXPECT_GE(pages->columnWidth(0), checkBox + pages->fontMetrics().horizontalAdvance(QStringLiteral("Content 1")));
    UiTexts().SetBuiltinTexts();

    // An item of thousands of pages: every row fits, the last ones of more digits too.
    ItemPageList many;
    // 12,345 pages whose stays grow by 1000 ms, so the last row shows 12344 seconds.
    for (int k = 0; k < 12'345; ++k)
        many.push_back(Page(1, 1, k % 17, 1000 * k, 0, 0, 0));
    static_cast<CPhotocaptionCrol&>(*area->CaptionItems.front()).ScrollPages.Publish(std::move(many));
    rig.Load(*area);
    ASSERT_EQ(pages->topLevelItemCount(), 12'345);
    int widest = 0;
    for (int row = 0; row < pages->topLevelItemCount(); ++row)
        widest = std::max(widest, static_cast<QAbstractItemView*>(pages)->sizeHintForIndex(
                                      pages->model()->index(row, 0)).width());
    // Column 0 must be at least as wide as the widest row's hint, including the five-digit
    // numbers.
    EXPECT_GE(pages->columnWidth(0), widest);
    EXPECT_EQ(pages->topLevelItem(12'344)->text(0), QStringLiteral("第12345内容"));
    EXPECT_EQ(pages->topLevelItem(12'344)->text(3), QStringLiteral("12344"));
}

// The exit side's headings come from the text table like the others.
TEST(PhotoPane, ExitHeadingsFollowTheLanguage)
{
    PhotoRig rig;
    // The exit headings come from texts 1322 and 1323 and follow UM_LANGUAGE like the other
    // headings.
    EXPECT_EQ(rig.Pages()->headerItem()->text(4), QStringLiteral("退场特技"));
    EXPECT_EQ(rig.Pages()->headerItem()->text(5), QStringLiteral("退场速度(级)"));
    UiTexts().SetText(1322, QStringLiteral("Exit effect"));
    UiTexts().SetText(1323, QStringLiteral("Exit speed (level)"));
    rig.pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(rig.Pages()->headerItem()->text(4), QStringLiteral("Exit effect"));
    EXPECT_EQ(rig.Pages()->headerItem()->text(5), QStringLiteral("Exit speed (level)"));
    UiTexts().SetBuiltinTexts();
}

} // namespace
} // namespace korva
