// Texts that showed cut or out of line in one language or on a desktop with a larger
// font: the colour lists of the table editor, the headings of the picture-text page
// list, and the columns of the dial pane.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "content/picture/itemfiles.h"
#include "content/table/ui/phototable.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "support/scripteddialogs.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

QWidget* Page(const CMainFrame& frame, const char* title)
{
    for (int i = 0; i < frame.PropertyTabs->PageCount(); ++i)
        if (frame.PropertyTabs->PageTitle(i) == QLatin1String(title))
            return frame.PropertyTabs->PageWindow(i);
    return nullptr;
}

class TextsFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // A desktop font larger than the one the panes were drawn for.
        QFont font = saved;
        font.setPixelSize(16);
        QApplication::setFont(font);
        ResetTexts();
        UiTexts().SetProgramFolder(folder.Path());
        ASSERT_EQ(frame.OnCreate(QLocale(QString::fromLatin1(GetParam()))), 0);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override
    {
        UiTexts().SetProgramFolder(QString());
        ResetTexts();
        QApplication::setFont(saved);
    }

    const QFont saved = QApplication::font();
    ProgramFolder folder;
    CMainFrame frame;
};

// Every colour name of the table editor's lists fits beside its swatch, which takes
// the first 39 pixels of the field.
TEST_P(TextsFit, TableEditorColourLists)
{
    ScriptedDialogs dialogs;
    CPhotoTable editor(&dialogs);
    editor.FilePath = NoFilePath();
    editor.Start();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    for (const char* id : {"1141", "1148"}) {
        auto* list = editor.findChild<CColorSelectComboBox*>(QLatin1String(id));
        ASSERT_NE(list, nullptr) << id;
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_GE(field.width(), 39 + list->fontMetrics().horizontalAdvance(list->itemText(i)))
                << id << " \"" << list->itemText(i).toStdString() << "\"";
    }
}

TEST_P(TextsFit, PageListHeadings)
{
    frame.PropertyTabs->SetActivePage(QStringLiteral("Photo,"));
    QWidget* pane = Page(frame, "Photo,");
    ASSERT_NE(pane, nullptr);
    auto* pages = pane->findChild<QTreeWidget*>(QStringLiteral("c1031"));
    ASSERT_NE(pages, nullptr);
    // Every heading has its width; the pane's own four (number, entry, speed, stay
    // time) show whole in the list as it opens.
    for (int c = 0; c < pages->columnCount(); ++c) {
        const std::string heading = pages->headerItem()->text(c).toStdString();
        EXPECT_GE(pages->columnWidth(c), pages->header()->sectionSizeHint(c)) << heading;
        if (c < 4) {
            EXPECT_LE(pages->header()->sectionViewportPosition(c) + pages->columnWidth(c),
                      pages->viewport()->width())
                << heading;
        }
    }
}

// The dial pane's radius and width edits, colour names and colour lists each stand in
// one column.
TEST_P(TextsFit, DialPaneColumns)
{
    QWidget* pane = Page(frame, "Dial,");
    ASSERT_NE(pane, nullptr);
    const std::vector<std::vector<int>> columns = {
        {1029, 1028, 1030, 1031},       // edits
        {1222, 1221, 1223, 1224, 1225}, // colour names
        {1023, 1019, 1024, 1025, 1026}, // colour lists
    };
    for (const auto& column : columns) {
        std::vector<int> xs;
        for (int id : column) {
            const QWidget* w = pane->findChild<QWidget*>(QStringLiteral("c%1").arg(id));
            ASSERT_NE(w, nullptr) << id;
            xs.push_back(w->x());
        }
        EXPECT_EQ(std::count(xs.begin(), xs.end(), xs.front()), std::ptrdiff_t(xs.size()))
            << "column of " << column.front() << ": " << ::testing::PrintToString(xs);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::Values("zh_CN", "zh_TW", "en_US"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

} // namespace
