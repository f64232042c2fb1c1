// Every editor the panes open, and the settings dialogs, fit a small screen
// (800 x 600) in each of the three languages: the whole window on the screen, every
// control in the window, and every text a control shows whole.
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include "content/picture/itemfiles.h"
#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/phototext.h"
#include "content/table/ui/phototable.h"
#include "content/table/ui/phototableset.h"
#include "content/text/ui/panecommon.h"
#include "link/ui/ledparametersetdialog.h"
#include "link/ui/netconfigdialog.h"
#include "link/ui/projectsetdialog.h"
#include "shell/projectset.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "support/scripteddialogs.h"
#include "uitestsupport.h"

using namespace korva;

// Named apart from the pane tests' helpers, which share its build unit.
namespace editorsfit {
namespace {

struct Language {
    const char* name;
    const char* file; // over the built-in texts; none for Simplified Chinese
};

struct Editor {
    const char* name;
    std::function<std::unique_ptr<QDialog>(Dialogs&)> make;
};

void PrintTo(const Language& l, std::ostream* out)
{
    *out << l.name;
}

void PrintTo(const Editor& e, std::ostream* out)
{
    *out << e.name;
}

const Language kLanguages[] = {
    {"SimplifiedChinese", nullptr}, {"TraditionalChinese", "TraditionalChinese.inf"}, {"English", "English.inf"}};

const Editor kEditors[] = {
    {"CaptionEditor",
     [](Dialogs& dialogs) {
         auto editor = std::make_unique<CPhotoCaption>(&dialogs);
         editor->FilePath = NoFilePath();
         return std::unique_ptr<QDialog>(std::move(editor));
     }},
    {"TextEditor",
     [](Dialogs& dialogs) {
         auto editor = std::make_unique<CPhotoText>(&dialogs);
         editor->FilePath = NoFilePath();
         return std::unique_ptr<QDialog>(std::move(editor));
     }},
    {"TableEditor",
     [](Dialogs& dialogs) {
         auto editor = std::make_unique<CPhotoTable>(&dialogs);
         editor->FilePath = NoFilePath();
         editor->Start();
         return std::unique_ptr<QDialog>(std::move(editor));
     }},
    {"TableSettings",
     [](Dialogs& dialogs) {
         auto editor = std::make_unique<CPhotoTableSet>(&dialogs);
         editor->Start();
         return std::unique_ptr<QDialog>(std::move(editor));
     }},
    // The settings dialogs edit records they keep a reference to: those outlive them.
    {"ProjectSettings",
     [](Dialogs&) {
         static CProjectSet record;
         return std::unique_ptr<QDialog>(std::make_unique<CProjectSetDialog>(record));
     }},
    {"ScreenSettings",
     [](Dialogs& dialogs) {
         static ScreenParameterValues values;
         static DialogLink link;
         link.dialogs = &dialogs;
         return std::unique_ptr<QDialog>(std::make_unique<CLedParameterSetDialog>(values, link));
     }},
    {"NetworkSettings",
     [](Dialogs& dialogs) {
         static DialogLink link;
         link.dialogs = &dialogs;
         const CNetConfig fields{QStringLiteral("192.168.1.108"), QStringLiteral("192.168.1.108"),
                                 QStringLiteral("192.168.1.1"), QStringLiteral("114.114.114.114")};
         return std::unique_ptr<QDialog>(std::make_unique<CNetConfigDialog>(
             fields, link, nullptr, [] { return std::optional<QString>(); }));
     }},
};

// What a window manager adds around a window: openbox's title bar and borders, with
// room to spare.
constexpr QSize kWindowManagerFrame(16, 40);

using EditorCase = std::tuple<Language, Editor>;

// The controls a window shows, not the parts of a control (a list's field, a text
// box's scroll bars).
void CollectControls(QWidget* parent, QList<QWidget*>& controls)
{
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisibleTo(parent))
            continue;
        controls.append(w);
        if (qobject_cast<QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject)
            CollectControls(w, controls);
    }
}

QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The texts a control shows that do not fit it, each as its text.
QStringList CutTexts(QWidget* w)
{
    QStringList cut;
    const QFontMetrics metrics = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->text().isEmpty() && label->width() < label->sizeHint().width())
            cut << label->text();
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
            cut << button->text();
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
        if (!push->text().isEmpty() && push->contentsRect().width() < metrics.horizontalAdvance(Plain(push->text())) + 6)
            cut << push->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | (group->isCheckable() ? QStyle::SC_GroupBoxCheckBox
                                                                               : QStyle::SC_None);
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        if (!group->title().isEmpty() && (label.width() < metrics.horizontalAdvance(Plain(group->title())) ||
                                          label.right() >= group->width()))
            cut << group->title();
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        // The face lists name fonts, not texts of the program.
        static const QStringList faces = pane::FaceNames();
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        // A colour list draws its swatch in the first 39 pixels of the field.
        const int swatch = qobject_cast<CColorSelectComboBox*>(list) ? 39 : 0;
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->itemText(i);
            if (!faces.contains(text) && field.width() < swatch + metrics.horizontalAdvance(text))
                cut << text;
        }
    }
    return cut;
}

class EditorsFit : public ::testing::TestWithParam<EditorCase> {
protected:
    void SetUp() override
    {
        ResetTexts();
        const Language& language = std::get<0>(GetParam());
        if (language.file) {
            ASSERT_TRUE(
                UiTexts().LoadLanguageFile(QStringLiteral(KORVA_SOURCE_CONFIG "/language/") + QLatin1String(language.file)));
        }
        small = nullptr;
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->geometry().size() == QSize(800, 600))
                small = screen;
        ASSERT_NE(small, nullptr);
    }
    void TearDown() override { ResetTexts(); }

    ScriptedDialogs dialogs;
    QScreen* small = nullptr;
};

TEST_P(EditorsFit, OnASmallScreenWithEveryTextWhole)
{
    const std::unique_ptr<QDialog> editor = std::get<1>(GetParam()).make(dialogs);
    editor->setScreen(small);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    QApplication::processEvents();

    // The whole window on the screen, as it opens.
    const QRect screen = small->availableGeometry();
    EXPECT_LE(editor->frameGeometry().width(), screen.width());
    EXPECT_TRUE(screen.contains(editor->frameGeometry()))
        << "window at " << editor->frameGeometry().x() << "," << editor->frameGeometry().y() << " "
        << editor->frameGeometry().width() << "x" << editor->frameGeometry().height();
    // Also under a window manager, whose title bar and borders the window has here
    // without: its buttons stay on the screen.
    EXPECT_LE(editor->frameGeometry().height() + kWindowManagerFrame.height(), screen.height())
        << editor->frameGeometry().height() << " high";
    EXPECT_LE(editor->frameGeometry().width() + kWindowManagerFrame.width(), screen.width())
        << editor->frameGeometry().width() << " wide";

    QList<QWidget*> controls;
    CollectControls(editor.get(), controls);
    QStringList outside;
    QStringList cut;
    for (QWidget* w : controls) {
        if (!WhollyShown(w))
            outside << w->objectName();
        for (const QString& text : CutTexts(w))
            cut << w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
    }
    EXPECT_TRUE(outside.isEmpty()) << "outside the window: " << outside.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.join(QLatin1String(", ")).toStdString();
    editor->reject();
}

INSTANTIATE_TEST_SUITE_P(EveryEditorAndLanguage, EditorsFit,
                         ::testing::Combine(::testing::ValuesIn(kLanguages), ::testing::ValuesIn(kEditors)),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace editorsfit
