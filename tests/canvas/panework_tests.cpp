// A pane's change of any kind makes what grows with the area's content by other work
// before the area takes it: the window answers meanwhile and its progress says what
// is changed; a Cancel there gives back the area as it was before the edit.
#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "content/areakind.h"
#include "platform/archive.h"
#include "shell/openprogress.h"
#include "support/workgate.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// Cancel is pressed once `cancelWhen` holds; what each wait's window said is kept.
struct HeldEditProgress : OpenProgress {
    std::function<bool()> cancelWhen;
    QStringList begun;
    // The times the window answered while the work ran.
    int answers = 0;
    void Begin(const QString& text) override { begun << text; }
    bool Report(int) override
    {
        ++answers;
        return Going();
    }
    bool Wait(int) override
    {
        ++answers;
        return Going();
    }
    void End() override {}
    bool Going() const { return !(cancelWhen && cancelWhen()); }
};

QByteArray RecordOf(const AreaKind& kind, CControlWindow& area)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    kind.serialize(area, ar, 0x7fffffff);
    ar.Close();
    return bytes;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sizes of every kind whose pane sends changes, each held at its work and
// cancelled there: the record, the saved file and the canvas are as before the edit,
// and the project is not modified.
TEST(PaneWork, ACancelledEditOfEveryKindLeavesTheAreaAsItWas)
{
    int kinds = 0;
    for (const AreaKind* kind : AreaKinds()) {
        if (!kind->Built() || !kind->clone || kind->paneNameCode == 0 || (kind->flags & AreaKind::BorderItem))
            continue;
        for (const int field : {3, 4}) {
            SCOPED_TRACE(testing::Message() << kind->word << (field == 3 ? " width" : " height"));
            ViewRig rig(256, 128);
            CControlWindow* area = rig.view->AddAreaOfKind(kind->slot);
            ASSERT_NE(area, nullptr);
            const QString path = rig.dir.filePath(QStringLiteral("p.ZQ"));
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            const QByteArray saved = FileBytes(path);
            const QByteArray record = RecordOf(*kind, *area);
            rig.view->Modified = false;
            rig.view->RepaintCanvasNow();
            const QImage shown = rig.view->CanvasSurface().Image().copy();
            const std::size_t said = rig.dialogs.shown.size();

            HeldEditProgress progress;
            SetQuietWaitMs(0);
            SetBusyProgress(&progress);
            struct Reset {
                ~Reset()
                {
                    SetBusyProgress(nullptr);
                    SetQuietWaitMs(40);
                }
            } reset;
            test::WorkGate gate;
            bool heldAsItWas = true;
            progress.cancelWhen = [&] {
                if (gate.Waiting() == 0)
                    return false;
                heldAsItWas = heldAsItWas && RecordOf(*kind, *area) == record;
                return true;
            };
            std::unique_ptr<CControlWindow> copy = kind->clone(*area);
            (field == 3 ? copy->Width : copy->Height) += 16;
            rig.view->OnAreaPaneChange(kind->paneMessage, kind->paneNameCode + field, *copy);

            EXPECT_EQ(gate.Arrived(), 1);
            EXPECT_GT(progress.answers, 0);
            EXPECT_TRUE(heldAsItWas);
            EXPECT_EQ(progress.begun, QStringList{UiTexts().Format(msg::ChangingArea, {area->Name})});
            EXPECT_EQ(RecordOf(*kind, *area), record);
            EXPECT_FALSE(rig.view->Modified);
            EXPECT_EQ(rig.dialogs.shown.size(), said);
            rig.view->RepaintCanvasNow();
            EXPECT_EQ(rig.view->CanvasSurface().Image(), shown);
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            EXPECT_EQ(FileBytes(path), saved);
            ++kinds;
        }
    }
    EXPECT_GE(kinds, 2 * 9);
}

} // namespace
