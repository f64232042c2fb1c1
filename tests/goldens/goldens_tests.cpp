// A sample project with every kind that can be built, borders on areas and programs,
// two programs, on a horizontal and a vertical screen: its project file and its card
// data file must stay byte for byte what they were when the goldens were taken.
//
// KORVA_UPDATE_GOLDENS=1 writes the files instead of comparing (only after a change
// that is meant to change them).
#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "compiler/barledlayout.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/posterledlayout.h"
#include "content/sensor/sensorcrol.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

// The border picture path written into the program and area borders, so the saved bytes contain
// it.
const QString kPicture = QStringLiteral("D:\\KORVA\\config\\frame\\one_color\\2.bmp");

struct Screen {
    const char* name;
    std::int32_t ledType;
    std::int32_t width;
    std::int32_t height;
    std::int32_t colour;
};

// The names become the golden file names and the test instance names.
const Screen kScreens[] = {
    {"horizontal", PosterLed, 128, 64, TwoColor},
    {"vertical", BarLed, 64, 128, OneColor},
};

QString GoldenPath(const Screen& screen, const char* suffix)
{
    // For example, "vertical" with ".ZQ" gives goldens/sample-vertical.ZQ under the test data
    // folder.
    return QStringLiteral(KORVA_TEST_DATA "/goldens/sample-%1%2").arg(QLatin1String(screen.name), QLatin1String(suffix));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives empty bytes, which the test rejects before comparing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Updating()
{
    // Only the value 1 switches to writing; unset or any other value compares.
    return qEnvironmentVariableIntValue("KORVA_UPDATE_GOLDENS") == 1;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// Builds the sample project the way the commands and panes do.
class SampleProject {
public:
    explicit SampleProject(CKORVAView& view) : view_(view) {}

    // Every change goes through the same view handlers that commands and panes use, so the saved
    // state is what a user's edits would leave.
    void Build(const Screen& screen)
    {
        view_.LedParameters.LedType = screen.ledType;
        view_.LedParameters.LedWidth = screen.width;
        view_.LedParameters.LedHeight = screen.height;
        view_.LedParameters.Color = screen.colour;
        view_.LedParameters.ScanFrequency = 3;
        view_.LanguagePath = QStringLiteral("config\\language\\English.inf");
        view_.ProjectPath = QStringLiteral("golden.ZQ");
        view_.ProjectSchedule.PowerOnLevel = 9;
        view_.ProjectSchedule.BrightLevel = {3, 5, 7, 9};
        // The clock time uses the OLE zero date, 30 December 1899, so only its time of day carries
        // a value.
        view_.ProjectSchedule.ClockDate = OleDateTime(2024, 3, 5, 0, 0, 0);
        view_.ProjectSchedule.ClockTime = OleDateTime(1899, 12, 30, 14, 7, 9);

        // Program one: a border, static text, caption, multi-line text, humidity, noise.
        CLEDView& first = AddProgram();
        ProgramBorderOn(first);
        auto& text = Add<CStaticTextCrol>(KindStaticText);
        {
            // Panes send a changed copy of the area with a code for each edit; the copy is sent
            // again after each further field, so later calls carry every earlier edit.
            CStaticTextCrol copy = text;
            copy.Text = QStringLiteral("KORVA 12");
            view_.OnAreaPaneChange(UM_STATICTEXTPRO, 2835, copy);
            copy.TextColor = std::int32_t(LedGreen);
            view_.OnAreaPaneChange(UM_STATICTEXTPRO, 2836, copy);
        }
        auto& caption = Add<CCaptionCrol>(KindCaption);
        {
            CCaptionCrol copy = caption;
            copy.Text = QStringLiteral("A caption that runs past its window");
            view_.OnAreaPaneChange(UM_CAPTIONPRO, 2225, copy);
            copy.EntryOn = 1;
            copy.EntryEffect = 3;
            copy.EntrySpeed = 2;
            copy.StayTime = 2000;
            view_.OnAreaPaneChange(UM_CAPTIONPRO, 2250, copy);
            // The exit settings are added to the same copy, so this last call also carries the
            // entry settings.
            copy.ExitOn = 1;
            copy.ExitEffect = 5;
            copy.ExitSpeed = 1;
            view_.OnAreaPaneChange(UM_CAPTIONPRO, 2251, copy);
        }
        auto& lines = Add<CMovingCrol>(KindMoving);
        {
            CMovingCrol copy = lines;
            copy.Text = QStringLiteral("First line\r\nSecond line\r\nThird line\r\nFourth line\r\nFifth");
            view_.OnAreaPaneChange(UM_MOVINGPRO, 3225, copy);
            copy.CharHeight = 12;
            view_.OnAreaPaneChange(UM_MOVINGPRO, 3232, copy);
            copy.Width = 56;
            view_.OnAreaPaneChange(UM_MOVINGPRO, 3229, copy);
        }
        AddSensor<CHumidityCrol>(KindHumidity, first);
        AddSensor<CNoiseCrol>(KindNoise, first);

        // Program two: multi-line text with a border of its own, and static text.
        AddProgram();
        auto& framed = Add<CMovingCrol>(KindMoving);
        AreaBorderOn(framed, UM_MOVINGPRO, 3245);
        {
            // After the border: the pages are laid out inside it.
            CMovingCrol copy = framed;
            copy.Text = QStringLiteral("Framed text\r\nin two lines");
            view_.OnAreaPaneChange(UM_MOVINGPRO, 3225, copy);
        }
        auto& plain = Add<CStaticTextCrol>(KindStaticText);
        {
            CStaticTextCrol copy = plain;
            copy.Text = QStringLiteral("中文 text");
            view_.OnAreaPaneChange(UM_STATICTEXTPRO, 2835, copy);
        }
        // The main window of program two is its static text: a sequential program that
        // such a window cannot end plays a fixed length on the card.
        TREEITEM main;
        main.Key = plain.Key;
        main.ProgramText = plain.ProgramKey;
        view_.OnMainWindow(main);
    }

private:
    CLEDView& AddProgram()
    {
        view_.OnAddProgram();
        // Taken from the back, since the program just added is the last in the array.
        CLEDView& p = *view_.ProgramArray.Array.back();
        p.StartDate = OleDateTime(2024, 3, 1, 0, 0, 0);
        p.EndDate = OleDateTime(2024, 12, 31, 0, 0, 0);
        p.StartTime = OleDateTime(1899, 12, 30, 8, 30, 0);
        p.EndTime = OleDateTime(1899, 12, 30, 18, 0, 0);
        return p;
    }

    template <typename T>
    T& Add(int kind)
    {
        CControlWindow* area = view_.AddAreaOfKind(kind);
        EXPECT_NE(area, nullptr);
        // The cast holds only when the kind passed matches T.
        return static_cast<T&>(*area);
    }

    // Placeholder kinds have no add command: they come from files, as here.
    template <typename T>
    void AddSensor(int kind, CLEDView& program)
    {
        // Both counters go up before the key is made, so the first sensor of a kind gets running
        // number 1 in its key.
        auto& slot = view_.AreaSlot(kind);
        ++slot.HighestIndex;
        ++slot.RunningNumber;
        auto area = std::make_unique<T>();
        area->Key = QLatin1String(KindWord(kind)) + QString::number(slot.RunningNumber);
        area->Name = area->Key;
        area->ProgramKey = program.Key;
        area->ProgramPos = QPoint(8, 40);
        area->Width = 16;
        area->Height = 8;
        area->ViewWindow = &view_;
        area->SetProgram(&program);
        program.WindowKeys.append(area->Key);
        // WindowCount is kept equal to the number of window keys after each append.
        program.WindowCount = std::int32_t(program.WindowKeys.size());
        slot.Array.push_back(std::move(area));
    }

    void ProgramBorderOn(CLEDView& program)
    {
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("2");
        notice.OwnerKey = program.Key;
        // Level 0 for a program's border; AreaBorderOn sends level 1 for an area's.
        notice.Level = 0;
        notice.OwnerName = program.Name;
        notice.ProgramKey = program.Key;
        // The frame notice comes before the pane changes that switch the border on and set its
        // speed.
        view_.OnFrameNotice(notice);
        CLEDView copy = program;
        copy.BorderOn = true;
        copy.BorderPicturePath = kPicture;
        copy.BorderPictureName = QStringLiteral("2");
        view_.OnProgramPaneChange(3133, copy);
        copy.BorderSpeed = 3;
        view_.OnProgramPaneChange(3137, copy);
    }

    template <typename T>
    void AreaBorderOn(T& area, UINT message, int borderCode)
    {
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("2");
        notice.OwnerKey = area.Key;
        notice.Level = 1;
        notice.OwnerName = area.Name;
        notice.ProgramKey = area.ProgramKey;
        view_.OnFrameNotice(notice);
        T copy = area;
        copy.BorderOn = true;
        copy.BorderPicturePath = kPicture;
        copy.BorderPictureName = QStringLiteral("2");
        view_.OnAreaPaneChange(message, borderCode, copy);
        copy.BorderColour = std::int32_t(LedYellow);
        // The colour edit uses the border code plus 3, so 3245 becomes 3248.
        view_.OnAreaPaneChange(message, borderCode + 3, copy);
    }

    CKORVAView& view_;
};

QByteArray StoreBytes(CKORVAView& view)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    Archive ar(&buf, Archive::Mode::Store, QStringLiteral("golden.ZQ"));
    view.StoreProject(ar);
    // Closed before the bytes are returned, so the archive has written all its data into them.
    ar.Close();
    return bytes;
}

// The bytes are taken by value because the buffer needs a writable array to read from.
bool LoadBytes(CKORVAView& view, QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Mode::Load, QStringLiteral("golden.ZQ"));
    return view.LoadProject(ar);
}

QByteArray CardBytes(CKORVAView& view)
{
    static const PosterLedLayout poster;
    static const BarLedLayout bar;
    // A bar screen uses the bar layout; every other LED type uses the poster layout.
    const CardLayout& layout = view.LedParameters.LedType == BarLed ? static_cast<const CardLayout&>(bar)
                                                                    : static_cast<const CardLayout&>(poster);
    CardSources sources;
    CardDataCompiler compiler(view, layout, sources);
    std::vector<std::uint8_t> out;
    QString error;
    EXPECT_TRUE(compiler.Build(out, &error)) << qPrintable(error);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

class Goldens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override
    {
        // Built-in texts are set up for the test and set again after it, so neither this test nor
        // later ones depend on a loaded language.
        UiTexts().SetBuiltinTexts();
        view.SetProgramFolder(QStringLiteral(KORVA_SOURCE_DIR));
        view.WindowSize = QSize(400, 300);
    }
    void TearDown() override { UiTexts().SetBuiltinTexts(); }

    // A golden file's bytes, or (when updating) the bytes written as the new golden.
    QByteArray Golden(const QString& path, const QByteArray& made)
    {
        if (Updating())
            WriteFile(path, made);
        return ReadFile(path);
    }

    ScriptedDialogs dialogs;
    CKORVAView view{&dialogs};
};

TEST_P(Goldens, SavedAndCompiledBytesStayAsTheyWere)
{
    const Screen& screen = GetParam();
    SampleProject(view).Build(screen);
    // The sample's shape is checked before any bytes are compared.
    ASSERT_EQ(view.ProgramArray.Size(), 2);
    ASSERT_EQ(view.ProgramArray.At(0)->WindowKeys.size(), 6);
    ASSERT_EQ(view.ProgramArray.At(1)->WindowKeys.size(), 3);

    const QByteArray saved = StoreBytes(view);
    const QByteArray card = CardBytes(view);
    const QByteArray savedGolden = Golden(GoldenPath(screen, ".ZQ"), saved);
    const QByteArray cardGolden = Golden(GoldenPath(screen, "-KORVAD.BIN"), card);
    ASSERT_FALSE(savedGolden.isEmpty());
    ASSERT_FALSE(cardGolden.isEmpty());
    EXPECT_TRUE(saved == savedGolden) << "project file differs from " << qPrintable(GoldenPath(screen, ".ZQ"));
    EXPECT_TRUE(card == cardGolden) << "card data file differs from " << qPrintable(GoldenPath(screen, "-KORVAD.BIN"));

    // The golden project opens, saves and compiles to the same bytes.
    ScriptedDialogs otherDialogs;
    CKORVAView reopened{&otherDialogs};
    reopened.SetProgramFolder(QStringLiteral(KORVA_SOURCE_DIR));
    reopened.WindowSize = QSize(400, 300);
    // The language path is copied before loading; the project path is set only after the load, so
    // both match the original view when the bytes are stored again.
    reopened.LanguagePath = view.LanguagePath;
    ASSERT_TRUE(LoadBytes(reopened, savedGolden));
    // Opening the golden project must raise no dialog.
    EXPECT_TRUE(otherDialogs.shown.empty());
    reopened.ProjectPath = view.ProjectPath;
    EXPECT_TRUE(StoreBytes(reopened) == savedGolden);
    EXPECT_TRUE(CardBytes(reopened) == cardGolden);
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, Goldens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // Instances are named after their screen, for example "horizontal".
                             return std::string(info.param.name);
                         });

} // namespace
