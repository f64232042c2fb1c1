// The form in a real window on a private X server, with the operator's clicks and
// keys coming through the server: the font dialog chooses a box's face, size,
// style and colour, and the box and the exported GIF show them.

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "poster/boxrender.h"
#include "poster/ui/fontchooser.h"
#include "poster/ui/imagecontrol.h"
#include "poster/ui/tmain.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
#include "support/xvfbserver.h"
#include "xuser.h"

namespace korva {
namespace {

XvfbServer* server = nullptr;

QPoint Centre(const QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

bool Until(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, int(std::chrono::milliseconds(test::kPatience).count()));
}

// Runs drive inside the modal dialog's own loop once the dialog shows and has the
// keyboard; a dialog still open after it is cancelled, so that a failing test ends.
void WhenDialogShows(const std::function<void(QDialog*)>& drive, bool& ran)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, drive, &ran] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() ||
            QApplication::activeWindow() != dialog)
            return;
        poll->stop();
        poll->deleteLater();
        drive(dialog);
        ran = true;
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(20);
}

// What the operator picks in the font dialog; empty parts are left as they are.
struct Choice {
    QString face;
    QString size;
    QString style;
    QString colour;
    bool cancel = false;
    QString* styleShown = nullptr; // the style the dialog shows as it opens
};

QListView* ListHolding(QFontDialog* fonts, const std::function<bool(const QString&)>& test)
{
    for (QListView* list : fonts->findChildren<QListView*>()) {
        const QAbstractItemModel* m = list->model();
        for (int r = 0; m && r < m->rowCount(); ++r) {
            if (test(m->index(r, 0).data().toString()))
                return list;
        }
    }
    return nullptr;
}

QModelIndex RowOf(QListView* list, const std::function<bool(const QString&)>& test)
{
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex i = list->model()->index(r, 0);
        if (test(i.data().toString()))
            return i;
    }
    return {};
}

QModelIndex CurrentOrFirst(QListView* list)
{
    return list->currentIndex().isValid() ? list->currentIndex() : list->model()->index(0, 0);
}

void ClickRow(test::XUser& user, QListView* list, const QModelIndex& index)
{
    list->scrollTo(index);
    EXPECT_TRUE(Until([&] { return list->viewport()->rect().contains(list->visualRect(index).center()); }));
    const QRect r = list->visualRect(index);
    user.Click(list->viewport()->mapToGlobal(r.center()));
}

// The dialog as the operator meets it: the face, style and size lists of scalable
// fonts with the effects, and the colour list; then the choice is made by hand.
void Choose(test::XUser& user, QDialog* dialog, const Choice& c)
{
    EXPECT_GE(dialog->width(), 300);
    EXPECT_GE(dialog->height(), 250);
    auto* fonts = dialog->findChild<QFontDialog*>();
    ASSERT_TRUE(fonts);
    ASSERT_TRUE(fonts->isVisible()) << "the font lists show inside the dialog";
    EXPECT_EQ(fonts->window(), dialog);
    QListView* faces = ListHolding(fonts, [](const QString& s) { return s.startsWith("DejaVu"); });
    ASSERT_TRUE(faces);
    ASSERT_TRUE(faces->isVisible());
    const QStringList offered = [&] {
        QStringList l;
        for (int r = 0; r < faces->model()->rowCount(); ++r)
            l << faces->model()->index(r, 0).data().toString();
        return l;
    }();
    EXPECT_TRUE(offered.contains("DejaVu Serif"));
    // Scalable fonts only: the bitmap song face is not offered.
    EXPECT_FALSE(offered.contains("WenQuanYi Bitmap Song"));
    int effects = 0;
    for (const QCheckBox* box : fonts->findChildren<QCheckBox*>())
        effects += box->isVisible() ? 1 : 0;
    EXPECT_EQ(effects, 2) << "underline and strike-out";
    if (c.styleShown) {
        const QStringList styles = QFontDatabase::styles(fonts->currentFont().family());
        QListView* list = ListHolding(fonts, [&](const QString& s) { return styles.contains(s); });
        ASSERT_TRUE(list);
        *c.styleShown = list->currentIndex().data().toString();
    }

    if (!c.face.isEmpty()) {
        // Into the list, then the face's name typed: the list finds it. The keys
        // reach the list as one search however late a loaded machine hands them on.
        ClickRow(user, faces, CurrentOrFirst(faces));
        const int interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(60000);
        user.Type(c.face);
        EXPECT_TRUE(Until([&] { return faces->currentIndex().data().toString() == c.face; }))
            << faces->currentIndex().data().toString().toStdString();
        QApplication::setKeyboardInputInterval(interval);
    }
    if (!c.style.isEmpty()) {
        QListView* styles = ListHolding(fonts, [&](const QString& s) { return s == c.style; });
        ASSERT_TRUE(styles);
        ClickRow(user, styles, RowOf(styles, [&](const QString& s) { return s == c.style; }));
    }
    if (!c.size.isEmpty()) {
        QLineEdit* sizeEdit = nullptr;
        for (QLineEdit* e : fonts->findChildren<QLineEdit*>()) {
            bool number = false;
            e->text().toInt(&number);
            if (!e->isReadOnly() && number)
                sizeEdit = e;
        }
        ASSERT_TRUE(sizeEdit);
        user.Click(Centre(sizeEdit));
        user.Key('a', true);
        user.Type(c.size);
    }
    if (!c.colour.isEmpty()) {
        auto* colours = dialog->findChild<QComboBox*>();
        ASSERT_TRUE(colours);
        user.Click(Centre(colours));
        ASSERT_TRUE(Until([&] {
            const QWindow* popup = colours->view()->window()->windowHandle();
            return colours->view()->isVisible() && popup && popup->isExposed();
        }));
        const int row = colours->findText(c.colour);
        ASSERT_GE(row, 0);
        // Down the open list by keys to the colour, and Enter (a click on the list
        // right after it opens is one the list does not take).
        for (int at = colours->view()->currentIndex().row(); at != row; at += row > at ? 1 : -1)
            user.Key(row > at ? test::XUser::kDown : test::XUser::kUp);
        user.Key(test::XUser::kReturn);
        EXPECT_TRUE(Until([&] { return !colours->view()->isVisible() && colours->currentText() == c.colour; }))
            << colours->currentText().toStdString();
    }
    if (c.cancel) {
        // Escape from inside the font lists cancels the whole dialog.
        ClickRow(user, faces, CurrentOrFirst(faces));
        user.Key(test::XUser::kEscape);
    } else {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        user.Click(Centre(buttons->button(QDialogButtonBox::Ok)));
    }
    EXPECT_TRUE(Until([&] { return !dialog->isVisible(); }));
}

// The lit pixels of an exported poster: their colours, count and extent, and the
// widest run of one row through the middle.
struct Lit {
    QSet<QRgb> colours;
    int count = 0;
    QRect extent;
    int widestRun = 0;
};

Lit LitPixels(const QImage& image)
{
    Lit lit;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            if (p == 0)
                continue;
            lit.colours.insert(p);
            ++lit.count;
            lit.extent |= QRect(x, y, 1, 1);
        }
    }
    const int y = lit.extent.center().y();
    for (int x = 0, run = 0; x < image.width(); ++x) {
        run = (image.pixel(x, y) & 0xFFFFFF) != 0 ? run + 1 : 0;
        lit.widestRun = std::max(lit.widestRun, run);
    }
    return lit;
}

class FormOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server && server->Running()) << "Xvfb could not be started";
        ASSERT_TRUE(user_.Connected());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_VSX_FONT), dir_.filePath("vsx.ttf")));
        form_ = std::make_unique<Tmain>(dialogs_, dir_.path());
        form_->move(0, 0);
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), int(std::chrono::milliseconds(test::kPatience).count())));
    }
    void TearDown() override
    {
        dialogs_.answers = {IDYES};
        if (form_)
            form_->close();
    }

    // The poster exported through the form's button, read back by Qt's GIF reader.
    QImage Export(const QString& name)
    {
        const QString path = dir_.filePath(name);
        dialogs_.fileAnswers.push_back(path);
        user_.Click(Centre(form_->Button7));
        Until([&] { return QFile::exists(path); });
        QImageReader reader(path);
        return reader.read();
    }

    void FontDialog(const Choice& c)
    {
        bool ran = false;
        WhenDialogShows([&](QDialog* d) { Choose(user_, d, c); }, ran);
        user_.Click(Centre(form_->Button2));
        EXPECT_TRUE(Until([&] { return ran; }));
    }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<Tmain> form_;
    test::XUser user_{server ? server->Display() : QByteArray()};
};

TEST_F(FormOnX, FontDialogChoosesFaceSizeStyleAndColourOfTheBox)
{
    Tmain& f = *form_;
    PosterEditor& e = f.Editor();
    user_.Click(Centre(f.newwords));
    ASSERT_TRUE(Until([&] { return e.SelectedBox == 1; })) << e.SelectedBox;
    user_.Click(Centre(f.m1));
    user_.Key('a', true);
    user_.Type("HI");
    ASSERT_TRUE(Until([&] { return f.m1->toPlainText() == "HI"; })) << f.m1->toPlainText().toStdString();
    user_.Click(Centre(f.Button3));
    const Lit before = LitPixels(Export("before.gif"));
    ASSERT_GT(before.count, 0);
    EXPECT_EQ(before.colours, QSet<QRgb>{0xFF0000});

    // Only the colour: the face, size and style stay the memo's.
    MemoFont start = e.m1.font;
    FontDialog({"", "", "", "黄色"});
    start.color = LedYellow;
    // (the size as the dialog gives it: points at the logical inch)
    start.height = FontChooser::HeightOf(FontChooser::PointSizeOf(start.height));
    EXPECT_EQ(e.m1.font, start);

    // Escape leaves everything as it was.
    FontDialog({"DejaVu Serif", "30", "Bold", "黄色", true});
    EXPECT_EQ(e.m1.font, start);

    FontDialog({"DejaVu Serif", "24", "Book", "黄色"});
    EXPECT_EQ(e.m1.font.name, "DejaVu Serif");
    EXPECT_EQ(e.m1.font.height, FontChooser::HeightOf(24));
    EXPECT_FALSE(e.m1.font.bold);
    EXPECT_FALSE(e.m1.font.italic);
    EXPECT_EQ(e.m1.font.color, LedYellow);
    const Ttextbar* box = e.LiveBox(1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->FontName, "DejaVu Serif");
    EXPECT_EQ(box->LogFont.height, -32);
    EXPECT_EQ(box->LogFont.weight, LogicalFont::NotBold);
    EXPECT_EQ(box->TextColor, LedYellow);
    // The box on the canvas, inside the selection frame's outline, shows the text in
    // the chosen colour.
    ASSERT_TRUE(f.BoxImage(1));
    EXPECT_EQ(f.BoxImage(1)->geometry(), box->ImageBounds);
    const QImage shown = f.Panel1->grab(box->ImageBounds.adjusted(2, 2, -2, -2)).toImage();
    EXPECT_EQ(LitPixels(shown).colours, QSet<QRgb>{0xFFFF00});
    const Lit regular = LitPixels(Export("regular.gif"));
    EXPECT_EQ(regular.colours, QSet<QRgb>{0xFFFF00});
    // The larger size makes the text taller and wider.
    EXPECT_GT(regular.extent.height(), before.extent.height() * 3 / 2);
    EXPECT_GT(regular.extent.width(), before.extent.width());

    FontDialog({"", "", "Bold", "酸橙色"});
    EXPECT_EQ(e.m1.font.name, "DejaVu Serif");
    EXPECT_EQ(e.m1.font.height, FontChooser::HeightOf(24));
    EXPECT_TRUE(e.m1.font.bold);
    EXPECT_FALSE(e.m1.font.italic);
    EXPECT_EQ(box->LogFont.weight, LogicalFont::Bold);
    EXPECT_EQ(box->TextColor, LedGreen);
    const Lit bold = LitPixels(Export("bold.gif"));
    EXPECT_EQ(bold.colours, QSet<QRgb>{0x00FF00});
    // Bold strokes are wider at the same size.
    EXPECT_GT(bold.count, regular.count * 6 / 5);
    EXPECT_GT(bold.widestRun, regular.widestRun);
    EXPECT_LE(std::abs(bold.extent.height() - regular.extent.height()), 2);
}

// The dialog opens on the box's style, OK without a change changes nothing, and
// another face keeps the style where it has it, whatever the face calls it.
TEST_F(FormOnX, FontDialogKeepsTheBoxsStyle)
{
    Tmain& f = *form_;
    PosterEditor& e = f.Editor();
    user_.Click(Centre(f.newwords));
    ASSERT_TRUE(Until([&] { return e.SelectedBox == 1; })) << e.SelectedBox;
    user_.Click(Centre(f.m1));
    user_.Key('a', true);
    user_.Type("HI");
    ASSERT_TRUE(Until([&] { return f.m1->toPlainText() == "HI"; })) << f.m1->toPlainText().toStdString();
    user_.Click(Centre(f.Button3));
    ASSERT_FALSE(e.m1.font.bold);
    ASSERT_FALSE(e.m1.font.italic);

    // A normal box stays normal in a face whose upright style is "Book".
    FontDialog({"DejaVu Serif", "24", "", ""});
    EXPECT_EQ(e.m1.font.name, "DejaVu Serif");
    EXPECT_FALSE(e.m1.font.bold);
    EXPECT_FALSE(e.m1.font.italic);
    QString shown;
    FontDialog({"", "", "", "", false, &shown});
    EXPECT_EQ(shown, "Book");

    FontDialog({"", "", "Bold", ""});
    ASSERT_TRUE(e.m1.font.bold);
    const MemoFont bold = e.m1.font;
    const QImage before = Export("bold.gif");
    ASSERT_GT(LitPixels(before).count, 0);

    // Opened again and confirmed untouched: the same box, the same poster.
    FontDialog({"", "", "", "", false, &shown});
    EXPECT_EQ(shown, "Bold");
    EXPECT_EQ(e.m1.font, bold);
    EXPECT_EQ(Export("again.gif"), before);

    // Another face: still bold, not slanted.
    FontDialog({"DejaVu Sans", "", "", "", false, &shown});
    EXPECT_EQ(shown, "Bold");
    EXPECT_EQ(e.m1.font.name, "DejaVu Sans");
    EXPECT_TRUE(e.m1.font.bold);
    EXPECT_FALSE(e.m1.font.italic);
    FontDialog({"", "", "", "", false, &shown});
    EXPECT_EQ(shown, "Bold");
}

} // namespace
} // namespace korva

// One X server for the whole program: Qt's platform connects to it at start.
int main(int argc, char** argv)
{
    XvfbServer xvfb("1024x768x24");
    if (!xvfb.Running()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    korva::server = &xvfb;
    qputenv("DISPLAY", xvfb.Display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    return code;
}
