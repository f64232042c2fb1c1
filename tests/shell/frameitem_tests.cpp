/*
 * Checks the border item (CFrameManageCrol) in three ways: its own record byte for byte, its place
 * at the end of a stored project, and how a project load links it to the program or area named by
 * its OwnerKey. The BorderItems fixture copies one border picture into a temporary program folder.
 * Its helpers then put programs, areas and items straight into the view's slots, keeping the
 * window keys and the slot counters in step. Loads always go into a second view with its own
 * dialogs and frame, so the tree notices counted come from the load alone.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/sensor/sensorcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "content/border/framemanagecrol.h"
#include "texts/uitexttable.h"
#include "bytes.h"
#include "projectio.h"
#include "recordingframe.h"

using namespace korva;

namespace {

// The default for both the path and the picture string of a record whose border is off; its bytes
// are used as given.
const QByteArray kBorderNone = QByteArray::fromHex("CEDE"); // "无"

// The base record of an area at (0, 0) of size w x h with the given border fields.
void BorderBaseRecord(Bytes& b, const QByteArray& key, const QByteArray& name, const QByteArray& programKey, int w, int h,
                bool borderOn = false, const QByteArray& path = kBorderNone, const QByteArray& picture = kBorderNone,
                int borderWidth = 1, int colour = 255)
{
    b.pt(0, 0).pt(0, 0).ints({w, h}).pt(0, 0);
    b.str(key).str(name).str("").i32(0).str("Move");
    b.pt(0, 0).pt(0, 0).b(false).pt(0, 0).pt(0, 0).pt(0, 0).str("NULL").b(false);
    b.str(programKey).ints({10, 0, 0});
    // Border fields in order: the on flag, the border width, the picture path and name, three ints
    // with the colour in the middle, then the picture folder's name.
    b.b(borderOn).i32(borderWidth).str(path).str(picture).ints({1, colour, 1}).str("one_color");
}

// An item writes the base record and then its six own fields. Reading the same bytes into a blank
// item restores them, but not the owner pointer: only a project load links it.
TEST(BorderItemRecord, BaseRecordThenItsOwnFields)
{
    CFrameManageCrol item;
    item.Key = QStringLiteral("FrameManage,0");
    item.Name = QStringLiteral("A");
    item.ProgramKey = QStringLiteral("LED,0");
    item.BorderItemSpare1 = 1;
    item.BorderItemSpareText = QStringLiteral("s");
    item.BorderItemSpare2 = 2;
    item.BorderItemSpare3 = 3;
    item.Level = 1;
    item.OwnerKey = QStringLiteral("Humidity,0");

    Bytes expected;
    BorderBaseRecord(expected, "FrameManage,0", "A", "LED,0", 0, 0);
    // Traced from the fields set above: BorderItemSpare1 = 1, the spare text "s", then Spare2 = 2,
    // Spare3 = 3, Level = 1, and last the OwnerKey.
    expected.i32(1).str("s").ints({2, 3, 1}).str("Humidity,0");

    QByteArray bytes;
    {
        // Scoped so the buffer and the storing archive are gone before the bytes are compared and
        // read back.
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        Archive ar(&buf, Archive::Mode::Store);
        item.Serialize(ar);
        ar.Close();
    }
    // Compared as spaced hex, so a failure shows the differing byte rather than only a length.
    EXPECT_EQ(bytes.toHex(' '), expected.data().toHex(' '));

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    Archive ar(&in, Archive::Mode::Load);
    CFrameManageCrol back;
    back.Serialize(ar);
    EXPECT_EQ(back.Key, item.Key);
    EXPECT_EQ(back.BorderItemSpareText, QStringLiteral("s"));
    EXPECT_EQ(back.BorderItemSpare3, 3);
    EXPECT_EQ(back.Level, 1);
    EXPECT_EQ(back.OwnerKey, QStringLiteral("Humidity,0"));
    // Serialize reads the key text only; the pointer stays null until a project load links it.
    EXPECT_EQ(back.OwnerArea, nullptr);
}

class BorderItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built-in texts, set in SetUp and restored in TearDown, so the notice words checked below
        // do not depend on a language loaded by another test.
        UiTexts().SetBuiltinTexts();
        folder = dir.path();
        // One shipped picture: 8 x 2 red dashes.
        QDir().mkpath(folder + QStringLiteral("/config/frame/one_color"));
        picture = folder + QStringLiteral("/config/frame/one_color/2.bmp");
        // ASSERT stops SetUp, and so the test, when the picture cannot be copied.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_TEST_DATA "/../../config/frame/one_color/2.bmp"), picture));
        view.SetProgramFolder(folder);
        view.LanguagePath = QStringLiteral("config\\language\\English.inf");
    }
    void TearDown() override { UiTexts().SetBuiltinTexts(); }

    // Pins the dates and times so the stored program record is the same on every run.
    CLEDView& AddProgram(CKORVAView& v)
    {
        v.OnAddProgram();
        CLEDView& p = *v.ProgramArray.Array.back();
        p.StartDate = p.EndDate = OleDateTime(2024, 3, 1, 0, 0, 0);
        p.StartTime = p.EndTime = OleDateTime(1899, 12, 30, 8, 30, 0);
        return p;
    }
    // Adds an area without the editor. The program's window list and count get the new key,
    // HighestIndex is set to the last index, and RunningNumber is bumped, so the counters stored
    // with the project match the areas written.
    template <typename T>
    T& Add(CKORVAView& v, int kind, CLEDView& program, const QString& key)
    {
        auto object = std::make_unique<T>();
        object->Key = key;
        object->ProgramKey = program.Key;
        object->Width = 64;
        object->Height = 32;
        object->SetProgram(&program);
        program.WindowKeys.append(key);
        program.WindowCount = int(program.WindowKeys.size());
        auto& slot = v.AreaSlot(kind);
        slot.Array.push_back(std::move(object));
        slot.HighestIndex = slot.Size() - 1;
        ++slot.RunningNumber;
        return static_cast<T&>(*slot.Array.back());
    }
    CFrameManageCrol& AddItem(CKORVAView& v, CLEDView& program, const QString& ownerKey, int level)
    {
        // The key number is RunningNumber + 1. In these tests the first item gets "FrameManage,0";
        // Add then bumps the counter, so the second gets "FrameManage,1".
        auto& item = Add<CFrameManageCrol>(v, KindFrameManage, program,
                                           QStringLiteral("FrameManage,%1").arg(v.AreaSlot(KindFrameManage).RunningNumber + 1));
        // Items are sized zero, which is what the expected base records hold.
        item.Width = item.Height = 0;
        item.OwnerKey = ownerKey;
        item.Level = level;
        item.Name = QStringLiteral("B");
        return item;
    }
    void BorderOn(CControlWindow& area)
    {
        // Turns the border on with the copied 8 x 2 picture, whose name is "2".
        area.BorderOn = true;
        area.BorderPicturePath = picture;
        area.BorderPictureName = QStringLiteral("2");
    }

    QTemporaryDir dir;
    QString folder;
    QString picture;
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    // Declared after dialogs and frame, so both exist before the view that takes their addresses
    // is built.
    CKORVAView view{&dialogs, &frame};
};

TEST_F(BorderItems, ProjectRoundTripLinksItemsAndBuildsBorders)
{
    CLEDView& program = AddProgram(view);
    program.BorderOn = true;
    program.BorderPicturePath = picture;
    // The built steps are checked below against LedGreen at a lit pixel of the picture.
    program.BorderColour = 65280;
    auto& area = Add<CHumidityCrol>(view, KindHumidity, program, QStringLiteral("Humidity,0"));
    BorderOn(area);
    // One item owned by the program at level 0 and one owned by the humidity area at level 1.
    AddItem(view, program, program.Key, 0);
    AddItem(view, program, area.Key, 1);
    // As the panes leave them: built, so the border widths are the picture's height.
    program.BuildFrameBitmaps();
    area.BuildFrameBitmaps();
    ASSERT_EQ(area.BorderWidth, 2);
    const QByteArray bytes = StoreProjectBytes(view);

    // The file ends with the border-item block: the count less one, then each item's
    // base record and its own fields.
    Bytes tail;
    // Two items are stored, so the block opens with 1.
    tail.i32(1);
    BorderBaseRecord(tail, "FrameManage,0", "B", "LED,0", 0, 0);
    // The program item's own fields: spares 0, "", 0 and 0, Level 0, owner "LED,0". The area
    // item's differ only in Level 1 and its owner key.
    tail.i32(0).str("").ints({0, 0, 0}).str("LED,0");
    BorderBaseRecord(tail, "FrameManage,1", "B", "LED,0", 0, 0);
    tail.i32(0).str("").ints({0, 0, 1}).str("Humidity,0");
    EXPECT_TRUE(bytes.endsWith(tail.data()));

    ScriptedDialogs otherDialogs;
    RecordingFrame otherFrame;
    // A second view with its own frame, so the notices counted below are those of the load only.
    CKORVAView loaded(&otherDialogs, &otherFrame);
    loaded.SetProgramFolder(folder);
    ASSERT_TRUE(LoadProjectBytes(loaded, bytes));
    ASSERT_EQ(loaded.AreaSlot(KindFrameManage).Size(), 2);
    CLEDView* p = loaded.ProgramArray.At(0);
    CControlWindow* a = loaded.FindArea(QStringLiteral("Humidity,0"));
    auto* programItem = dynamic_cast<CFrameManageCrol*>(loaded.AreaSlot(KindFrameManage).At(0));
    auto* areaItem = dynamic_cast<CFrameManageCrol*>(loaded.AreaSlot(KindFrameManage).At(1));
    ASSERT_TRUE(programItem && areaItem && a);
    // Linking sets exactly one owner pointer, by the owner key's kind. Program and ViewWindow are
    // set for every item.
    EXPECT_EQ(programItem->OwnerProgram, p);
    EXPECT_EQ(programItem->OwnerArea, nullptr);
    EXPECT_EQ(areaItem->OwnerArea, a);
    EXPECT_EQ(areaItem->OwnerProgram, nullptr);
    EXPECT_EQ(areaItem->Program, p);
    EXPECT_EQ(areaItem->ViewWindow, &loaded);

    // Owners get their steps back (the picture is 8 x 2, effect clockwise); the items
    // build none of their own.
    EXPECT_EQ(p->FrameStepCount(), 8);
    EXPECT_EQ(p->CurrentFrameSteps()->Width(), 480);
    EXPECT_EQ(p->CurrentFrameSteps()->Pixel(0, 2, 0), LedGreen); // a red pixel of the one-colour picture
    EXPECT_EQ(a->FrameStepCount(), 8);
    EXPECT_EQ(a->BorderWidth, 2);
    EXPECT_EQ(programItem->FrameStepCount(), 0);
    EXPECT_EQ(areaItem->FrameStepCount(), 0);

    // Loading and storing again gives the same bytes, so the linked items and rebuilt borders
    // write back unchanged.
    EXPECT_EQ(StoreProjectBytes(loaded), bytes);

    int itemNotices = 0;
    for (const auto& s : otherFrame.sent) {
        // Only the tree notices whose area has the item kind word; one is expected per item, with
        // image 2 and level "three".
        if (s.message == UM_TREECOMMAND && s.item.Area && s.item.Area->KindWord() == QStringLiteral("FrameManage,")) {
            ++itemNotices;
            EXPECT_EQ(s.item.Image, 2);
            EXPECT_EQ(s.item.Level, QStringLiteral("three"));
        }
    }
    EXPECT_EQ(itemNotices, 2);
}

// The owner is found by the kind word of its key among what was read before the
// item; other words link nothing. (Two areas of one key are refused by the open.)
TEST_F(BorderItems, LinkingFollowsTheKindWordOfTheOwnerKey)
{
    enum Want { None, ProgramThree, FirstArea, SecondArea };
    struct Case {
        const char* ownerKey;
        Want want;
    } cases[] = {
        {"LED,3", ProgramThree},
        {"Humidity,7", SecondArea},
        {"Noise,1", FirstArea},
        {"Humidity,9", None},        // names nothing
        {"Humidity,8", None},        // lives in a later program than the item
        {"Bogus,1", None},
        {"FrameManage,0", None},
        {"LED3", None},              // no comma
        {"", None},
    };
    // Each case builds a fresh project. Programs 0 to 3 are added, then three areas and the item
    // in program 3, then program 4 holding "Humidity,8". That area is stored after the item, so
    // the item cannot link to it.
    for (const auto& c : cases) {
        ScriptedDialogs d;
        RecordingFrame f;
        CKORVAView v(&d, &f);
        v.SetProgramFolder(folder);
        v.LanguagePath = view.LanguagePath;
        for (int i = 0; i < 4; ++i)
            AddProgram(v);
        CLEDView& three = *v.ProgramArray.At(3);
        Add<CNoiseCrol>(v, KindNoise, three, QStringLiteral("Noise,1"));
        Add<CHumidityCrol>(v, KindHumidity, three, QStringLiteral("Humidity,6"));
        Add<CHumidityCrol>(v, KindHumidity, three, QStringLiteral("Humidity,7"));
        // The item's key is stored as Latin-1 text; an empty owner key is one of the cases.
        AddItem(v, three, QString::fromLatin1(c.ownerKey), 1);
        AddProgram(v);
        Add<CHumidityCrol>(v, KindHumidity, *v.ProgramArray.At(4), QStringLiteral("Humidity,8"));
        const QByteArray bytes = StoreProjectBytes(v);

        ScriptedDialogs d2;
        RecordingFrame f2;
        CKORVAView loaded(&d2, &f2);
        loaded.SetProgramFolder(folder);
        ASSERT_TRUE(LoadProjectBytes(loaded, bytes)) << c.ownerKey;
        auto* item = dynamic_cast<CFrameManageCrol*>(loaded.AreaSlot(KindFrameManage).At(0));
        ASSERT_NE(item, nullptr);
        const CLEDView* wantProgram = c.want == ProgramThree ? loaded.ProgramArray.At(3) : nullptr;
        // Slot indexes follow the order of adding: noise 0 is "Noise,1", and humidity 1 is
        // "Humidity,7".
        const CControlWindow* wantArea = c.want == FirstArea    ? loaded.AreaSlot(KindNoise).At(0)
                                         : c.want == SecondArea ? loaded.AreaSlot(KindHumidity).At(1)
                                                                : nullptr;
        EXPECT_EQ(item->OwnerProgram, wantProgram) << c.ownerKey;
        EXPECT_EQ(item->OwnerArea, wantArea) << c.ownerKey;
        // Linked or not, the item is in the tree.
        bool inTree = false;
        // Looks for any tree notice for this item, whether or not it linked.
        for (const auto& s : f2.sent)
            inTree |= s.message == UM_TREECOMMAND && s.item.Area == item;
        EXPECT_TRUE(inTree) << c.ownerKey;
    }
}

// A stored picture path that leaves the border folders loads as no border at all.
TEST_F(BorderItems, LoadedPathsResolveOnlyInsideTheBorderFolders)
{
    // A copy of the same picture outside config/frame, so only its place differs from the one
    // inside.
    const QString outside = folder + QStringLiteral("/elsewhere/2.bmp");
    QDir().mkpath(folder + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QFile::copy(picture, outside));
    CLEDView& program = AddProgram(view);
    auto& inside = Add<CHumidityCrol>(view, KindHumidity, program, QStringLiteral("Humidity,0"));
    auto& away = Add<CHumidityCrol>(view, KindHumidity, program, QStringLiteral("Humidity,1"));
    auto& windows = Add<CHumidityCrol>(view, KindHumidity, program, QStringLiteral("Humidity,2"));
    BorderOn(inside);
    BorderOn(away);
    BorderOn(windows);
    away.BorderPicturePath = outside;
    // A stored Windows path whose folder part under it is config\frame\one_color; after the load
    // this area still gets its 8 steps, while the outside copy gets none.
    windows.BorderPicturePath = QStringLiteral("C:\\KORVA\\config\\frame\\one_color\\2.bmp");

    // Loads with the fixture's dialogs and frame; this test counts no notices.
    CKORVAView loaded(&dialogs, &frame);
    loaded.SetProgramFolder(folder);
    ASSERT_TRUE(LoadProjectBytes(loaded, StoreProjectBytes(view)));
    EXPECT_EQ(loaded.FindArea(QStringLiteral("Humidity,0"))->FrameStepCount(), 8);
    EXPECT_EQ(loaded.FindArea(QStringLiteral("Humidity,1"))->FrameStepCount(), 0);
    EXPECT_EQ(loaded.FindArea(QStringLiteral("Humidity,2"))->FrameStepCount(), 8);
}

} // namespace
