// The picture-text kind in the whole program: an area added from the menu, a caption
// typed in its editor, a text, a picture and a table added through the pane, the
// table changed again, a preview pass in virtual time, the card file, and a save and
// open that give the same pixels and card bytes; Debug › Test patterns on one- and
// two-colour screens.
// With KORVA_PHOTO_SHOTS set to a folder, pictures of the pane, both editors and the
// canvas are saved there (run under xvfb-run with QT_QPA_PLATFORM=xcb to look at them).
#include <atomic>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "../effects/effecttestkit.h"
#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/photopro.h"
#include "content/picture/ui/phototext.h"
#include "content/table/ui/gridctrl.h"
#include "content/table/ui/phototable.h"
#include "effects/pageanimator.h"
#include "effects/previewplayer.h"
#include "platform/bitmapfile.h"
#include "platform/commandids.h"
#include "platform/painter.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"

#include "../compiler/cardtestkit.h"
#include "../shell_ui/uitestsupport.h"

using namespace korva;

namespace {

QString PhotoShots()
{
    return qEnvironmentVariable("KORVA_PHOTO_SHOTS");
}

void PhotoShoot(QWidget* widget, const QString& name)
{
    if (PhotoShots().isEmpty())
        return;
    QDir().mkpath(PhotoShots());
    if (!widget->isVisible()) {
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            return;
    }
    QApplication::processEvents();
    widget->grab().save(QDir(PhotoShots()).filePath(name));
}

// The page list of an item, as the canvas and the card take it.
ItemPageList PagesOf(const CPhotoCrol& area, const QString& name)
{
    for (const auto& item : area.CaptionItems)
        if (item->ItemName == name)
            return item->PageMode == 2 ? *item->Pages.Get() : *item->ScrollPages.Get();
    for (const auto& item : area.TextItems)
        if (item->ItemName == name)
            return *item->Pages.Get();
    for (const auto& item : area.PictureItems)
        if (item->ItemName == name)
            return *item->Page.Get();
    for (const auto& item : area.TableItems)
        if (item->ItemName == name)
            return *item->Pages.Get();
    return {};
}

// Whether the canvas shows the bitmap at the area's place.
bool OnCanvas(CKORVAView& view, const CPhotoCrol& area, const Bitmap& page)
{
    const Bitmap& canvas = view.CanvasSurface();
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            if (canvas.GetPixel(area.ScreenPos.x() + x, area.ScreenPos.y() + y) != page.GetPixel(x, y))
                return false;
    return true;
}

// Every cell's text in red, chosen in the editor's colour list.
void InRed(CPhotoTable& table)
{
    table.Grid()->SetSelectedRange(1, 1, table.Grid()->GetRowCount() - 1, table.Grid()->GetColumnCount() - 1);
    auto* colours = table.findChild<QComboBox*>(QStringLiteral("1141"));
    ASSERT_NE(colours, nullptr);
    colours->setCurrentText(UiTexts().Text(329));
    table.OnTextColour();
}

int Lit(const Bitmap& page)
{
    int lit = 0;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            lit += (page.GetPixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

class PhotoApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        CPhotoCrol::SetLoadWait([](int) {});
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        ASSERT_TRUE(app->InitInstance(options));
        frame = app->Frame();
        view = app->View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        pane = dynamic_cast<CPhotopro*>(frame->PhotoPane);
        ASSERT_NE(pane, nullptr);
        pane->SetDialogs(&dialogs);
        pane->SetModifyWait([](int) {});
        pane->SetEditorRunner([this](QDialog& editor) {
            if (script)
                script(editor);
        });
        view->SetDialogs(&dialogs);
    }
    void TearDown() override
    {
        app.reset();
        CPhotoCrol::SetLoadWait(std::function<void(int)>());
        ResetTexts();
    }
    template <typename W>
    W* Control(int id) const
    {
        return pane->findChild<W*>(QStringLiteral("c%1").arg(id));
    }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }
    CPhotoCrol* Area(int index = 0) const
    {
        return dynamic_cast<CPhotoCrol*>(view->AreaSlot(KindPhoto).At(index));
    }
    void SetScreen(int width, int height, int colour)
    {
        CLedParameterSet screen = view->LedParameters;
        screen.LedWidth = width;
        screen.LedHeight = height;
        screen.Color = colour;
        view->SetLedParameters(screen);
    }
    QByteArray Compile(const QString& name)
    {
        CompileServices services;
        // The clock the card is set to, fixed so two compiles can be compared.
        services.confirmSchedule = [](CProjectSet& s) {
            s.ClockDate = OleDateTime(2026, 1, 2, 0, 0, 0);
            s.ClockTime = OleDateTime(1899, 12, 30, 3, 4, 5);
            return true;
        };
        const QString card = QDir(folder.Path()).filePath(name);
        if (!CompileCardData(*view, card, services))
            return {};
        QFile f(card);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Types into a rich-text editor as the operator does, and closes it.
    void TypeAndClose(QDialog& dialog, const QString& text, const QString& shot)
    {
        auto* editor = dynamic_cast<PhotoEditorDialog*>(&dialog);
        ASSERT_NE(editor, nullptr);
        editor->Start();
        // Key by key, as typed; characters beyond ASCII as the text of their key.
        for (const QChar c : text) {
            if (c == QLatin1Char('\r'))
                QTest::keyClick(editor->TextControl(), Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, editor->TextControl(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        if (!shot.isEmpty())
            PhotoShoot(editor, shot);
        editor->hide();
        editor->reject();
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
    CKORVAView* view = nullptr;
    CPhotopro* pane = nullptr;
    std::function<void(QDialog&)> script;
};

TEST_F(PhotoApp, ItemsPreviewCompileSaveAndOpen)
{
    SetScreen(320, 160, OneColor);
    frame->OnCommand(ID_ADD_PHOTO);
    ASSERT_EQ(view->AreaSlot(KindPhoto).Size(), 1);
    CPhotoCrol* area = Area();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(pane->isVisible());
    // Room for the whole table, given in the pane.
    auto* width = Control<QLineEdit>(1037);
    width->setText(QStringLiteral("256"));
    emit width->editingFinished();
    auto* height = Control<QLineEdit>(1048);
    height->setText(QStringLiteral("128"));
    emit height->textEdited(height->text());
    ASSERT_EQ(area->Width, 256);
    ASSERT_EQ(area->Height, 128);

    // A caption typed in its editor: the item exists while the editor is open.
    int captionsWhileOpen = -1;
    script = [&](QDialog& d) {
        TypeAndClose(d, QStringLiteral("AB字幕"), QStringLiteral("caption_editor.png"));
        captionsWhileOpen = int(area->CaptionItems.size());
    };
    Click(1067);
    EXPECT_EQ(captionsWhileOpen, 1);
    ASSERT_EQ(area->CaptionItems.size(), 1u);
    EXPECT_EQ(area->CaptionItems[0]->ItemName, QStringLiteral("字幕0"));
    EXPECT_TRUE(IsItemFile(area->CaptionItems[0]->FilePath));
    EXPECT_GT(area->CaptionItems[0]->FileSize, 0);

    // A text.
    script = [&](QDialog& d) {
        ASSERT_NE(dynamic_cast<CPhotoText*>(&d), nullptr);
        TypeAndClose(d, QStringLiteral("Text 文本 one\rtwo"), QStringLiteral("text_editor.png"));
    };
    Click(1064);
    ASSERT_EQ(area->TextItems.size(), 1u);

    // A picture.
    Bitmap picture(40, 20, 0);
    {
        Painter dc(picture);
        dc.FillSolidRect(0, 0, 20, 20, LedRed);
    }
    const QString picturePath = QDir(folder.Path()).filePath(QStringLiteral("half.bmp"));
    ASSERT_TRUE(WriteBitmapFile(picturePath, picture));
    dialogs.fileAnswers.push_back(picturePath);
    Click(1168);
    ASSERT_EQ(area->PictureItems.size(), 1u);

    // A table: no item while its editor is open; one with the cell typed after.
    int tablesWhileOpen = -1;
    script = [&](QDialog& d) {
        auto* table = dynamic_cast<CPhotoTable*>(&d);
        ASSERT_NE(table, nullptr);
        table->Start();
        table->Grid()->SetItemText(1, 1, QStringLiteral("88"));
        InRed(*table);
        tablesWhileOpen = int(area->TableItems.size());
        table->reject();
    };
    Click(1065);
    EXPECT_EQ(tablesWhileOpen, 0);
    ASSERT_EQ(area->TableItems.size(), 1u);
    EXPECT_EQ(area->PlayOrder, (QStringList{QStringLiteral("字幕0"), QStringLiteral("文本0"), QStringLiteral("图像0"),
                                            QStringLiteral("表格0")}));
    EXPECT_EQ(area->CurrentItemName, QStringLiteral("表格0"));

    // Page 0 of the table on the canvas, as the pane shows it.
    ItemPageList tablePages = PagesOf(*area, QStringLiteral("表格0"));
    ASSERT_FALSE(tablePages.empty());
    EXPECT_EQ(Control<QListWidget>(1030)->currentItem()->text(), QStringLiteral("表格0"));
    EXPECT_TRUE(OnCanvas(*view, *area, *tablePages[0].PageBitmap));
    const int litBefore = Lit(*tablePages[0].PageBitmap);
    EXPECT_GT(litBefore, 0);
    PhotoShoot(frame, QStringLiteral("pane_items.png"));

    // Modified: the editor opens the table again and its change reaches the canvas.
    QString openedCell;
    script = [&](QDialog& d) {
        auto* table = dynamic_cast<CPhotoTable*>(&d);
        ASSERT_NE(table, nullptr);
        table->Start();
        openedCell = table->Grid()->GetItemText(1, 1);
        table->Grid()->SetItemText(2, 1, QStringLiteral("8888"));
        InRed(*table);
        PhotoShoot(table, QStringLiteral("table_editor.png"));
        table->hide();
        table->reject();
    };
    Click(1066);
    EXPECT_EQ(openedCell, QStringLiteral("88"));
    tablePages = PagesOf(*area, QStringLiteral("表格0"));
    ASSERT_FALSE(tablePages.empty());
    EXPECT_GT(Lit(*tablePages[0].PageBitmap), litBefore);
    EXPECT_TRUE(OnCanvas(*view, *area, *tablePages[0].PageBitmap));

    // The caption on the canvas once selected.
    Control<QListWidget>(1030)->setCurrentRow(0);
    EXPECT_EQ(area->CurrentItemName, QStringLiteral("字幕0"));
    const ItemPageList captionPages = PagesOf(*area, QStringLiteral("字幕0"));
    ASSERT_FALSE(captionPages.empty());
    EXPECT_GT(Lit(*captionPages[0].PageBitmap), 0);
    EXPECT_TRUE(OnCanvas(*view, *area, *captionPages[0].PageBitmap));
    PhotoShoot(frame, QStringLiteral("pane_caption.png"));

    // One preview pass in virtual time: every page of every item, each staying.
    int pages = 0;
    for (const QString& name : area->PlayOrder)
        pages += int(PagesOf(*area, name).size());
    {
        testkit::VirtualClock clock;
        testkit::RecordingSink sink(&clock);
        testkit::ScriptedRandom random;
        std::atomic<bool> running{true};
        PageAnimator animator(sink, clock, random, running);
        PreviewPlayer player{&animator, &sink, &clock, &running};
        view->PreviewRunning = true;
        {
            PreviewPlayerScope scope(player);
            area->PlayPreview();
        }
        view->PreviewRunning = false;
        EXPECT_FALSE(sink.Frames.empty());
        EXPECT_GT(clock.NowMs, 0);
    }

    // The card file: one page record per page played.
    const QByteArray card = Compile(QStringLiteral("KORVAD.BIN"));
    ASSERT_FALSE(card.isEmpty());
    cardtest::CardFileSummary summary;
    EXPECT_EQ(cardtest::ValidateCardFile({card.begin(), card.end()}, false, &summary), "");
    EXPECT_EQ(summary.pageRecords, pages);

    // Saved and opened again: the same canvas and the same card bytes.
    const Bitmap canvasBefore = view->CanvasSurface();
    const QRect areaRect(area->ScreenPos, QSize(area->Width, area->Height));
    const QString project = QDir(folder.Path()).filePath(QStringLiteral("photo.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(project));
    view->ResetProject();
    ASSERT_EQ(view->AreaSlot(KindPhoto).Size(), 0);
    ASSERT_TRUE(view->OpenProjectFrom(project));
    ASSERT_EQ(view->AreaSlot(KindPhoto).Size(), 1);
    CPhotoCrol* opened = Area();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->PlayOrder, (QStringList{QStringLiteral("字幕0"), QStringLiteral("文本0"),
                                              QStringLiteral("图像0"), QStringLiteral("表格0")}));
    EXPECT_EQ(opened->CurrentItemName, QStringLiteral("字幕0"));
    opened->Draw();
    EXPECT_EQ(view->CanvasSurface().Image().copy(areaRect), canvasBefore.Image().copy(areaRect));
    EXPECT_EQ(Compile(QStringLiteral("KORVAD2.BIN")), card);

    // The opened table opens in its editor with what was typed.
    Control<QListWidget>(1030)->setCurrentRow(3);
    ASSERT_EQ(opened->CurrentItemName, QStringLiteral("表格0"));
    openedCell.clear();
    script = [&](QDialog& d) {
        auto* table = dynamic_cast<CPhotoTable*>(&d);
        ASSERT_NE(table, nullptr);
        table->Start();
        openedCell = table->Grid()->GetItemText(2, 1);
        table->reject();
    };
    Click(1066);
    EXPECT_EQ(openedCell, QStringLiteral("8888"));
}

TEST_F(PhotoApp, TestPatterns)
{
    struct Case {
        int colour;
        int patterns;
    } cases[] = {{OneColor, 2}, {TwoColor, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        SetScreen(64, 32, c.colour);
        dialogs.answers = {IDNO}; // the project before is not kept
        frame->OnCommand(ID_TEST_PATTERNS);
        ASSERT_EQ(view->AreaSlot(KindPhoto).Size(), 1);
        CPhotoCrol* area = Area();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->Width, 64);
        EXPECT_EQ(area->Height, 32);
        ASSERT_EQ(area->PictureItems.size(), std::size_t(c.patterns));
        QStringList order;
        for (int i = 0; i < c.patterns; ++i)
            order << QStringLiteral("图像%1").arg(i);
        EXPECT_EQ(area->PlayOrder, order);
        EXPECT_EQ(Control<QListWidget>(1030)->count(), c.patterns);

        // Each picture is its pattern, in the order made.
        const std::vector<Bitmap> made = CKORVAView::MakeTestPatterns(64, 32, c.colour);
        ASSERT_EQ(made.size(), std::size_t(c.patterns));
        for (int i = 0; i < c.patterns; ++i) {
            const ItemPageList page = PagesOf(*area, order[i]);
            ASSERT_EQ(page.size(), 1u);
            EXPECT_EQ(page[0].PageBitmap->Image(), made[std::size_t(i)].Image()) << i;
        }
        // The last picture added is the current one; pattern 1 shows once selected.
        EXPECT_EQ(area->CurrentItemName, order.back());
        EXPECT_TRUE(OnCanvas(*view, *area, made.back()));
        Control<QListWidget>(1030)->setCurrentRow(0);
        EXPECT_EQ(area->CurrentItemName, order[0]);
        EXPECT_TRUE(OnCanvas(*view, *area, made[0]));
        if (c.colour == TwoColor)
            PhotoShoot(frame, QStringLiteral("test_patterns.png"));
    }
}

} // namespace
