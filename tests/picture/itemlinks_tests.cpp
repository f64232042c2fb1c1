// The editors write their item files in the private folder; a link planted at an
// item's name is replaced, never written through.
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "content/picture/itemfiles.h"
#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/phototext.h"
#include "content/table/ui/gridctrl.h"
#include "content/table/ui/phototable.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A link at the item's name to a file outside the folder.
void Plant(const QString& item, const QString& outside)
{
    QFile::remove(item);
    ASSERT_TRUE(QFile::link(outside, item));
}

struct EditorCase {
    const char* name;
    const char* suffix;
    // Opens the editor on path, plants the link again while it is open (plant), types
    // "typed" and closes it.
    std::function<void(ScriptedDialogs&, const QString& path, const std::function<void()>& plant)> run;
    const char* written; // what the item file holds afterwards
};

template <typename Editor>
void RunRichText(ScriptedDialogs& dialogs, const QString& path, const std::function<void()>& plant)
{
    Editor editor(&dialogs);
    editor.FilePath = path;
    editor.AreaWidth = 96;
    editor.show(); // a new item writes its empty document
    plant();
    QTest::keyClicks(editor.TextControl(), QStringLiteral("typed"));
    plant();
    editor.reject();
}

void RunTable(ScriptedDialogs& dialogs, const QString& path, const std::function<void()>& plant)
{
    CPhotoTable editor(&dialogs);
    editor.FilePath = path;
    editor.Start();
    editor.show();
    editor.Grid()->SetItemText(1, 1, QStringLiteral("typed"));
    plant();
    editor.reject();
    EXPECT_FALSE(editor.isVisible());
}

TEST(ItemLinks, EditorsReplaceALinkAtTheItemName)
{
    UiTexts().SetBuiltinTexts();
    const EditorCase cases[] = {
        {"caption", ".rtf", RunRichText<CPhotoCaption>, "typed"},
        {"text", ".rtf", RunRichText<CPhotoText>, "typed"},
        {"table", ".tbe", RunTable, "|*|typed|*|"},
    };
    QTemporaryDir outsideDir;
    ASSERT_TRUE(outsideDir.isValid());
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outside = outsideDir.filePath(QString::fromLatin1(c.name));
        Put(outside, "outside");
        const QString item = ItemFilePath(QStringLiteral("link-") + QString::fromLatin1(c.name), c.suffix);
        ASSERT_FALSE(item.isEmpty());
        Plant(item, outside);
        ScriptedDialogs dialogs;
        c.run(dialogs, item, [&] { Plant(item, outside); });
        EXPECT_EQ(Bytes(outside), QByteArray("outside"));
        const QFileInfo info(item);
        EXPECT_FALSE(info.isSymLink());
        EXPECT_TRUE(info.isFile());
        EXPECT_TRUE(Bytes(item).contains(c.written)) << Bytes(item).left(200).toStdString();
        EXPECT_TRUE(dialogs.shown.empty());
        QFile::remove(item);
    }
}

} // namespace
