/*
 * Runs every project case in Projects on four screen kinds through BuildCard and checks each
 * result with ValidateCardFile, comparing the program and per-program area counts it reports. It
 * then damages a good file in eight ways and expects the validator to complain each time. Filler
 * builds the projects on one view. It sizes each fake area's data in whole pages for that view's
 * screen, so page counts come out exact. A running seed gives each area its own patterns and
 * effect switches.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/barledlayout.h"
#include "compiler/posterledlayout.h"
#include "texts/uitexttable.h"

#include "cardtestkit.h"

using namespace korva;
using namespace cardtest;

namespace {

// Fills fake areas with data of whole pages for the screen they are on.
class Filler {
public:
    explicit Filler(CKORVAView& view) : view_(view), project_(view) {}

    ProjectBuilder& Project() { return project_; }

    // Bytes of one page: the layout's plane for the inner size (the area less its border on each
    // side), doubled on two-colour screens. A 64 x 16 area with no border on a one-colour poster
    // screen gives 128.
    std::size_t PageBytes(int w, int h, int border) const
    {
        const int iw = w - 2 * border;
        const int ih = h - 2 * border;
        const std::int64_t plane = view_.LedParameters.LedType == BarLed ? BarLedLayout().PlaneBytes(iw, ih)
                                                                         : PosterLedLayout().PlaneBytes(iw, ih);
        return std::size_t(plane * (view_.LedParameters.Color == TwoColor ? 2 : 1));
    }

    // Gives the area exactly pages whole pages of data, so the compiler's page count is known;
    // pages 0 leaves the data empty. The seed turns the entry switch on when odd and the exit
    // switch on at multiples of 3, mixing record shapes across areas.
    FakeArea& Paged(CLEDView& p, int kind, int x, int y, int w, int h, int pages, int border = 0)
    {
        FakeArea& a = project_.Add(p, kind, x, y, w, h);
        a.BorderOn = border > 0;
        a.BorderWidth = border;
        a.Card.Data = Pattern(PageBytes(w, h, border) * std::size_t(pages), ++seed_);
        a.Card.Effects = {std::uint8_t(seed_ % 2), seed_ % 120, 1, 1400, std::uint8_t(seed_ % 3 == 0), 2, 2};
        a.Card.FrameTime = 70;
        return a;
    }

    // Three items: one of two pages with two effect sets, one of a single page, and one with
    // neither data nor effects.
    FakeArea& Photo(CLEDView& p, int x, int y, int w, int h)
    {
        FakeArea& a = project_.Add(p, KindPhoto, x, y, w, h);
        const std::size_t page = PageBytes(w, h, 0);
        a.Card.Items.push_back({Pattern(2 * page, ++seed_), {{1, 3, 0, 700, 0, 0, 0}, {0, 0, 0, 0, 1, 4, 0}}});
        a.Card.Items.push_back({Pattern(page, ++seed_), {{1, 9, 2, 140, 1, 10, 1}}});
        a.Card.Items.push_back({{}, {}});
        return a;
    }

    // The area is always 64 x 32. Piece k gets a distinct pattern of 8 + 3k bytes and a column 8k
    // right of x. Piece 1 alone gets first field 2, the piece kind whose record the countdown
    // target takes over in the cipher-time test.
    FakeArea& Clock(CLEDView& p, int kind, int x, int y, int pieces)
    {
        FakeArea& a = project_.Add(p, kind, x, y, 64, 32);
        for (int k = 0; k < pieces; ++k)
            a.Card.Pieces.push_back({k == 1 ? 2 : 3 + k % 5, 4, 16 * k, x + 8 * k, y, 8, 16,
                                     Pattern(std::size_t(8 + 3 * k), ++seed_)});
        a.Card.CountdownTarget = OleDateTime(2030, 6, 1, 12, 0, 0);
        return a;
    }

    // Stored under the owner key, which FakeSources looks up whenever a border is compiled; an
    // owner with no entry gets an empty CardBorder.
    void Border(FakeSources& sources, const QString& ownerKey, int steps, std::size_t stepBytes)
    {
        sources.Borders[ownerKey] = {steps, Pattern(std::size_t(steps) * stepBytes, ++seed_)};
    }

private:
    CKORVAView& view_;
    ProjectBuilder project_;
    int seed_ = 0;
};

// A project to compile, with the program count and the per-program area counts the validator's
// summary must report.
struct ProjectCase {
    const char* name;
    std::function<void(Filler&, FakeSources&, CKORVAView&)> build;
    int programs;
    std::vector<int> areas;
};

const std::vector<ProjectCase>& Projects()
{
    static const std::vector<ProjectCase> cases = {
        {"Empty", [](Filler&, FakeSources&, CKORVAView&) {}, 0, {}},
        {"OneEmptyProgram", [](Filler& f, FakeSources&, CKORVAView&) { f.Project().AddProgram(); }, 1, {0}},
        {"EveryPagedKind",
         [](Filler& f, FakeSources& s, CKORVAView&) {
             CLEDView& p = f.Project().AddProgram();
             f.Paged(p, KindStaticText, 0, 0, 64, 16, 1);
             f.Paged(p, KindMoving, 64, 0, 96, 32, 3, 2);
             FakeArea& c = f.Paged(p, KindCaption, 0, 32, 128, 16, 4, 1);
             f.Photo(p, 160, 0, 64, 32);
             f.Paged(p, KindFlash, 224, 0, 32, 32, 6);
             // Border items count as areas of the program: five paged areas, two border items and
             // the humidity placeholder make the eight this case expects.
             f.Project().AddBorderItem(p, c.Key);
             f.Border(s, c.Key, 16, 40);
             f.Project().AddBorderItem(p, p.Key);
             f.Border(s, p.Key, 3, 180);
             f.Project().AddPlaceholder<CHumidityCrol>(p, KindHumidity, 300, 0, 32, 16);
         },
         1,
         {8}},
        {"EveryClockKind",
         [](Filler& f, FakeSources&, CKORVAView&) {
             CLEDView& p = f.Project().AddProgram();
             f.Clock(p, KindTemperature, 0, 0, 3);
             f.Clock(p, KindDate, 64, 0, 7);
             f.Clock(p, KindDial, 128, 0, 4);
             f.Clock(p, KindCipherTime, 192, 0, 5);
             f.Project().AddPlaceholder<CNoiseCrol>(p, KindNoise, 0, 64, 32, 16);
             f.Project().AddPlaceholder<CHumidityCrol>(p, KindHumidity, 32, 64, 32, 16).Number = 12;
             // Thirty-two pieces fill the clock block's records with no room left for an end
             // record.
             f.Clock(p, KindDate, 256, 0, 32);
         },
         1,
         {7}},
        {"MixedTwoPrograms",
         [](Filler& f, FakeSources& s, CKORVAView&) {
             CLEDView& a = f.Project().AddProgram();
             f.Clock(a, KindDate, 0, 0, 5);
             // A negative position, which the compiler writes as zero.
             f.Paged(a, KindStaticText, -8, -4, 64, 16, 1);
             f.Paged(a, KindCaption, 400, 200, 160, 64, 2, 3);
             CLEDView& b = f.Project().AddProgram();
             f.Paged(b, KindMoving, 0, 0, 480, 240, 2);
             f.Project().AddBorderItem(b, b.Key);
             f.Border(s, b.Key, 2, 180);
             f.Clock(b, KindDial, 0, 0, 4);
         },
         2,
         {3, 3}},
        {"EmptyPagesAndGoneOwner",
         [](Filler& f, FakeSources&, CKORVAView&) {
             CLEDView& p = f.Project().AddProgram();
             f.Paged(p, KindCaption, 0, 0, 64, 16, 0);
             f.Project().Add(p, KindPhoto, 0, 16, 64, 16);
             // The owner key names no area in the project, yet the item still counts among the
             // four areas.
             f.Project().AddBorderItem(p, QStringLiteral("Caption,99"));
             f.Project().Add(p, KindStaticText, 0, 0, 2, 2).BorderOn = true; // nothing inside its border
         },
         1,
         {4}},
        {"FullProject",
         [](Filler& f, FakeSources& s, CKORVAView&) {
             // Seven areas and a program border item per program: eight entries per area table,
             // the most a program may hold.
             for (int i = 0; i < 8; ++i) {
                 CLEDView& p = f.Project().AddProgram();
                 f.Paged(p, KindStaticText, 0, 0, 240, 60, 1);
                 f.Paged(p, KindMoving, 240, 0, 240, 60, 2);
                 f.Paged(p, KindCaption, 0, 60, 240, 60, 3, 1);
                 f.Photo(p, 240, 60, 240, 60);
                 f.Paged(p, KindFlash, 0, 120, 240, 60, 4);
                 f.Clock(p, KindDate, 240, 120, 6);
                 f.Clock(p, KindCipherTime, 0, 180, 4);
                 f.Project().AddBorderItem(p, p.Key);
                 f.Border(s, p.Key, 4, 180);
             }
         },
         8,
         {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    return cases;
}

struct ScreenCase {
    int ledType;
    int colour;
};

class CompiledFiles : public ::testing::TestWithParam<std::tuple<int, ScreenCase>> {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

TEST_P(CompiledFiles, HoldTogether)
{
    const ProjectCase& c = Projects()[std::size_t(std::get<0>(GetParam()))];
    const ScreenCase screen = std::get<1>(GetParam());
    CKORVAView view;
    view.LedParameters.LedType = screen.ledType;
    view.LedParameters.Color = screen.colour;
    FakeSources sources;
    Filler filler(view);
    c.build(filler, sources, view);
    QString error;
    const auto file = BuildCard(view, sources, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    CardFileSummary summary;
    // Bar screens use the vertical layout, so the validator walks their files with vertical set.
    EXPECT_EQ(ValidateCardFile(file, screen.ledType == BarLed, &summary), "");
    EXPECT_EQ(summary.programs, c.programs);
    EXPECT_EQ(summary.areasPerProgram, c.areas);
}

INSTANTIATE_TEST_SUITE_P(
    ProjectsAndScreens, CompiledFiles,
    ::testing::Combine(::testing::Range(0, 7),
                       ::testing::Values(ScreenCase{PosterLed, OneColor}, ScreenCase{PosterLed, TwoColor},
                                         ScreenCase{BarLed, OneColor}, ScreenCase{BarLed, TwoColor})),
    [](const ::testing::TestParamInfo<std::tuple<int, ScreenCase>>& info) {
        const ScreenCase s = std::get<1>(info.param);
        // Gives names such as EveryPagedKindVerticalTwoColour.
        return std::string(Projects()[std::size_t(std::get<0>(info.param))].name)
               + (s.ledType == BarLed ? "Vertical" : "Horizontal") + (s.colour == TwoColor ? "TwoColour" : "OneColour");
    });

// The validator itself must see damage.
struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

class ValidatorSeesDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ValidatorSeesDamage, InAGoodFile)
{
    UiTexts().SetBuiltinTexts();
    CKORVAView view;
    FakeSources sources;
    Filler filler(view);
    // Index 6 is FullProject; its eight programs give every offset the damage cases touch a real
    // target.
    Projects()[6].build(filler, sources, view); // the full project
    auto file = BuildCard(view, sources);
    // The undamaged file must pass first, so a complaint afterwards comes from the damage alone.
    ASSERT_EQ(ValidateCardFile(file, false), "");
    GetParam().apply(file);
    EXPECT_NE(ValidateCardFile(file, false), "");
}

// Writes v little-endian at at, the order Int32At reads back; at + 4 must lie inside the file.
void Put(std::vector<std::uint8_t>& f, std::size_t at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        f[at + std::size_t(k)] = std::uint8_t(std::uint32_t(v) >> (8 * k));
}

// 256 + 32 + 16 is the second program's block offset, 512 + 32 + 16 the second area's record
// offset, 768 + 12 the first page record's data offset. 768 + 16 is the end record after the first
// static text's single page. Cutting to 600 stops inside the first program's area table, which
// runs from 512 to 768.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValidatorSeesDamage,
    ::testing::Values(
        // The last piece's length shows nowhere in the file: a cut must reach the records.
        Damage{"TruncatedIntoTheLastClockBlock", [](auto& f) { f.resize(f.size() - 48); }},
        Damage{"TruncatedToTheTable", [](auto& f) { f.resize(600); }},
        Damage{"ProgramOffsetMoved", [](auto& f) { Put(f, 256 + 32 + 16, Int32At(f, 256 + 32 + 16) + 16); }},
        Damage{"AreaOffsetMoved", [](auto& f) { Put(f, 512 + 32 + 16, Int32At(f, 512 + 32 + 16) - 16); }},
        Damage{"PageDataOutsideItsSection", [](auto& f) { Put(f, 768 + 12, 0x7FFFFFF0); }},
        Damage{"EndRecordLost", [](auto& f) { Put(f, 768 + 16, 0); }},
        Damage{"PieceDataOffsetBroken",
               [](auto& f) {
                   // Word 16 of an area entry is its records' offset.
                   const auto clock = std::size_t(Int32At(f, 512 + 6 * 32 + 16)); // the date area
                   // Four bytes into a clock record is its piece data offset; one byte more points
                   // it off the data.
                   Put(f, clock + 4, Int32At(f, clock + 4) + 1);
               }},
        Damage{"Signature", [](auto& f) { f[0] = 'X'; }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
