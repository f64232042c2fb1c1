// A compile that cannot get memory for what it draws never packs a page blank or lit:
// with each allocation of a compile of a project of every kind failed in turn, the
// card data file is the one the compile makes with memory, or the compile refuses,
// naming the area and saying memory was short, and the old file stays. A caption's
// drawing, likewise failed, never publishes a page without its pixels.
#include <functional>
#include <memory>

#include <QFile>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "canvas/canvasedit.h"
#include "compiler/compilecarddata.h"
#include "content/clock/localclock.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "picture/phototestkit.h"
#include "platform/ownedfaults.h"
#include "shell/projectset.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva::compilememorytest {

using namespace canvastest;

constexpr int kAreaWidth = 1024;
constexpr int kAreaHeight = 256;

QByteArray CardFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An area of the kind filling the screen; `set` then fills in its record.
CControlWindow* AddWholeScreenArea(CKORVAView& view, int kind, const std::function<void(CControlWindow&)>& set = {})
{
    CControlWindow* area = view.AddAreaOfKind(kind);
    if (!area) {
        ADD_FAILURE() << "no area of kind " << kind;
        return nullptr;
    }
    area->ProgramPos = QPoint(0, 0);
    area->ScreenPos = QPoint(0, 0);
    area->Width = kAreaWidth;
    area->Height = kAreaHeight;
    if (set)
        set(*area);
    return area;
}

// A project of every kind that compiles to card data, each area the whole screen of
// 1024 x 256: its pages, drawings and strips are memory of their own.
void MakeEveryKind(CKORVAView& view)
{
    view.LedParameters.LedWidth = kAreaWidth;
    view.LedParameters.LedHeight = kAreaHeight;
    AddWholeScreenArea(view, KindStaticText,
                       [](CControlWindow& a) { static_cast<CStaticTextCrol&>(a).Text = QStringLiteral("静态 text"); });
    AddWholeScreenArea(view, KindCaption, [](CControlWindow& a) {
        static_cast<CCaptionCrol&>(a).Text = QString(300, QLatin1Char('A')).replace(7, 1, QStringLiteral("字"));
    });
    AddWholeScreenArea(view, KindMoving, [](CControlWindow& a) {
        static_cast<CMovingCrol&>(a).Text = QStringLiteral("first line\r\n第二行\r\nthird line");
    });
    AddWholeScreenArea(view, KindDate);
    AddWholeScreenArea(view, KindDial);
    AddWholeScreenArea(view, KindCipherTime);
    AddWholeScreenArea(view, KindTemperature);
    // Picture text holding one caption item.
    if (CControlWindow* photo = AddWholeScreenArea(view, KindPhoto)) {
        const QString key = photo->Key;
        const QString item = QStringLiteral("字幕c");
        const QString path = phototest::WriteFile(ItemFilePath(item, QStringLiteral(".rtf")),
                                                  phototest::Rtf({QStringLiteral("a caption item of picture text")}));
        SendFromPane(view, key, 2795, [&](CControlWindow& c) {
            auto& copy = dynamic_cast<CPhotoCrol&>(c);
            copy.CurrentItemName = item;
            copy.FilePath = path;
        });
        SendFromPane(view, key, 2799, [](CControlWindow&) {});
    }
    for (int kind = KindStaticText; kind < KindCount; ++kind)
        for (std::size_t i = 0; i < view.AreaSlot(kind).Array.size(); ++i)
            view.AreaSlot(kind).At(int(i))->RebuildPages();
}

// The compile as the menu runs it, the clock it offers the card held.
bool CompileTo(CKORVAView& view, const QString& path)
{
    CompileServices services;
    services.confirmSchedule = [](CProjectSet& schedule) {
        schedule.ClockDate = OleDateTime(2026, 1, 1, 0, 0, 0);
        schedule.ClockTime = OleDateTime(1899, 12, 30, 12, 0, 0);
        return true;
    };
    return CompileCardData(view, path, services);
}

struct FaultsStop {
    ~FaultsStop()
    {
        StopOwnedAllocationFaults();
        CountSmallBitmapsAsOwned(false);
    }
};

TEST(CompileMemory, EachAllocationFailedInTurnGivesTheWholeFileOrAMemoryRefusalNamingTheArea)
{
    // The date and the countdown draw what the clock shows: held still.
    const LocalClockScope clock(std::make_shared<FixedLocalClock>(
        QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30), QTimeZone::utc()).toMSecsSinceEpoch(), QTimeZone::utc()));
    CPhotoCrol::SetLoadWait([](int) {});
    ViewRig rig(kAreaWidth, kAreaHeight);
    MakeEveryKind(*rig.view);
    const QString path = rig.dir.filePath(QStringLiteral("KORVAD.BIN"));
    ASSERT_TRUE(CompileTo(*rig.view, path)) << rig.dialogs.shown.size();
    const QByteArray whole = CardFileBytes(path);
    ASSERT_GT(whole.size(), 8 * 32768);
    const QByteArray old("the card data file before");

    QStringList memory;
    for (int kind = KindStaticText; kind < KindCount; ++kind)
        for (std::size_t i = 0; i < rig.view->AreaSlot(kind).Array.size(); ++i) {
            const CControlWindow& area = *rig.view->AreaSlot(kind).At(int(i));
            memory << UiTexts().Format(msg::CompileNoMemory, {area.Name});
            if (const auto* photo = dynamic_cast<const CPhotoCrol*>(&area))
                for (const auto& item : photo->CaptionItems)
                    memory << UiTexts().Format(msg::CompileItemNoMemory, {area.Name, item->ItemName});
        }

    const FaultsStop stop;
    CountSmallBitmapsAsOwned(true);
    for (const std::int64_t fail : {std::int64_t(1), std::int64_t(-1)}) {
        int refused = 0;
        std::int64_t succeed = 0;
        for (;; ++succeed) {
            SCOPED_TRACE(testing::Message() << "failing " << fail << " after " << succeed);
            phototest::WriteFile(path, old);
            rig.dialogs.shown.clear();
            FailOwnedAllocationsAfter(succeed, fail);
            const bool compiled = CompileTo(*rig.view, path);
            StopOwnedAllocationFaults();
            const bool failed = OwnedAllocationsFailed() > 0;
            if (compiled) {
                EXPECT_TRUE(CardFileBytes(path) == whole);
                EXPECT_TRUE(rig.dialogs.shown.empty());
            } else {
                ++refused;
                EXPECT_TRUE(failed);
                EXPECT_EQ(CardFileBytes(path), old);
                ASSERT_EQ(rig.dialogs.shown.size(), 1u);
                EXPECT_TRUE(memory.contains(rig.dialogs.shown[0].text)) << rig.dialogs.shown[0].text.toStdString();
            }
            if (!failed)
                break;
            ASSERT_LT(succeed, 400) << "the compile never ends without a failed allocation";
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(succeed, 8);
    }
    // Nothing of the project was lost on the way.
    ASSERT_TRUE(CompileTo(*rig.view, path));
    EXPECT_TRUE(CardFileBytes(path) == whole);
}

// A caption drawn at a new size, each allocation of its drawing failed in turn, as
// pages and as the strip its scrolling effects are built from: it publishes every
// page with its pixels, or keeps the pages it had and says memory was short.
TEST(CompileMemory, ACaptionPublishesNoPageWithoutItsPixels)
{
    struct Case {
        const char* what;
        std::int32_t entryEffect;
    };
    const Case cases[] = {{"pages", 0}, {"a strip", 17}};
    const FaultsStop stop;
    for (const Case& c : cases) {
        int kept = 0;
        for (std::int64_t succeed = 0;; ++succeed) {
            SCOPED_TRACE(testing::Message() << c.what << ", one allocation failing after " << succeed);
            ViewRig rig(640, 512);
            auto* caption = dynamic_cast<CCaptionCrol*>(rig.view->AddAreaOfKind(KindCaption));
            ASSERT_NE(caption, nullptr);
            caption->Text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve ").repeated(3);
            caption->EntryEffect = c.entryEffect;
            caption->Width = 520;
            caption->Height = 100;
            DrawContent(*caption);
            const auto before = caption->Pages();
            ASSERT_GT(before->size(), 1u);
            rig.dialogs.shown.clear();
            // A height of its own: no page picture kept from another drawing serves it.
            const int height = 140 + int(succeed) + (c.entryEffect ? 200 : 0);
            caption->Height = height;
            CountSmallBitmapsAsOwned(true);
            FailOwnedAllocationsAfter(succeed, 1);
            DrawContent(*caption);
            StopOwnedAllocationFaults();
            CountSmallBitmapsAsOwned(false);
            const bool failed = OwnedAllocationsFailed() > 0;
            for (const PINGDATA& page : *caption->Pages())
                EXPECT_TRUE(page.PageBitmap && !page.PageBitmap->IsNull() && page.PageBitmap->Height() == page.Height);
            if (caption->Pages() == before) {
                ++kept;
                EXPECT_TRUE(failed);
                ASSERT_EQ(rig.dialogs.shown.size(), 1u);
                EXPECT_EQ(rig.dialogs.shown[0].text, DrawNoMemoryMessage(caption->Name));
            } else {
                EXPECT_EQ(caption->Pages()->front().Height, height);
            }
            if (!failed)
                break;
            ASSERT_LT(succeed, 150) << "the drawing never ends without a failed allocation";
        }
        EXPECT_GT(kept, 0);
    }
}

} // namespace korva::compilememorytest
