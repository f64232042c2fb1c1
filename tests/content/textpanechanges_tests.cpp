/*
 * Sends each text pane's change codes to a real view and checks that the view copies only that
 * code's fields from a pane's working copy onto the matching area, then redraws it. Pair puts one
 * area in the view's slot for its kind and builds a detached copy that carries nothing of the area
 * but its key. The view finds the area by that key, so a copy with an unknown key changes nothing.
 * Send passes the code in WPARAM and the copy as a CControlWindow pointer in LPARAM, which is how
 * the panes send it. The last two tests check the kind table and the add commands for the three
 * text kinds.
 */
#include <functional>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "textkindtestkit.h"

namespace korva {
namespace {

using testkit::TextView;

// An area of each text kind in the view's slots, and a pane's working copy of it.
template <typename T>
struct Pair {
    // Owned by the view's slot, so the pointer stays valid only while the TextView it was added to
    // lives.
    T* area = nullptr;
    // Default values apart from Key and ViewWindow; each case edits only the fields its code is
    // meant to carry.
    T copy;
};

template <typename T>
Pair<T> AddTo(TextView& tv, int kind, const QString& key)
{
    // The area becomes the only entry of its kind's slot (HighestIndex 0) and the program's only
    // window key, so the view has exactly one candidate for the key.
    Pair<T> pair;
    auto object = std::make_unique<T>();
    pair.area = object.get();
    tv.view.AreaSlot(kind).Array.push_back(std::move(object));
    tv.view.AreaSlot(kind).HighestIndex = 0;
    tv.program->WindowKeys.append(key);
    tv.program->WindowCount = 1;
    // 64 x 32 at the program origin; the data sizes expected after a redraw below follow from this
    // size.
    tv.Attach(*pair.area, key, 0, 0, 64, 32);
    // The key is the only link from the copy to the area: the view looks the area up by it when a
    // code arrives.
    pair.copy.Key = key;
    pair.copy.ViewWindow = &tv.view;
    return pair;
}

template <typename T>
void Send(TextView& tv, UINT message, int code, T& copy)
{
    // Upcast before converting, so the LPARAM holds the CControlWindow base pointer that the view
    // reads back.
    tv.view.windowProc(message, WPARAM(code), toLParam(static_cast<CControlWindow*>(&copy)));
}

// edit changes the working copy; applied tells whether the area now shows that change.
struct CaptionCase {
    int code;
    std::function<void(CCaptionCrol&)> edit;
    std::function<bool(const CCaptionCrol&)> applied;
};

TEST(CaptionPaneChanges, EachCodeCopiesItsFieldsOnly)
{
    // 2241 and 2242 each copy only one of the two char sizes: the copy holds 99 for the other, yet
    // the area keeps its default of 16 for height or 8 for width. 2250 copies the whole entry
    // block together with the stay time.
    const CaptionCase cases[] = {
        {2225, [](auto& c) { c.Text = QStringLiteral("新"); }, [](const auto& a) { return a.Text == QStringLiteral("新"); }},
        {2231, [](auto& c) { c.FaceName = QStringLiteral("黑体"); },
         [](const auto& a) { return a.FaceName == QStringLiteral("黑体"); }},
        {2232, [](auto& c) { c.CharHeight = 24; c.CharWidth = 12; },
         [](const auto& a) { return a.CharHeight == 24 && a.CharWidth == 12; }},
        {2233, [](auto& c) { c.TextColor = 65280; }, [](const auto& a) { return a.TextColor == 65280; }},
        {2234, [](auto& c) { c.EntryEffect = 5; }, [](const auto& a) { return a.EntryEffect == 5; }},
        {2235, [](auto& c) { c.EntrySpeed = 7; }, [](const auto& a) { return a.EntrySpeed == 7; }},
        {2236, [](auto& c) { c.StayTime = 4000; }, [](const auto& a) { return a.StayTime == 4000; }},
        {2237, [](auto& c) { c.Weight = 800; }, [](const auto& a) { return a.Weight == 800; }},
        {2238, [](auto& c) { c.Italic = 1; }, [](const auto& a) { return a.Italic == 1; }},
        {2239, [](auto& c) { c.Underline = 1; }, [](const auto& a) { return a.Underline == 1; }},
        {2240, [](auto& c) { c.CharSpacing = 3; }, [](const auto& a) { return a.CharSpacing == 3; }},
        {2241, [](auto& c) { c.CharWidth = 5; c.CharHeight = 99; },
         [](const auto& a) { return a.CharWidth == 5 && a.CharHeight == 16; }},
        {2242, [](auto& c) { c.CharHeight = 20; c.CharWidth = 99; },
         [](const auto& a) { return a.CharHeight == 20 && a.CharWidth == 8; }},
        {2250, [](auto& c) { c.EntryOn = 0; c.EntryEffect = 0; c.EntrySpeed = 0; c.StayTime = 1000; },
         [](const auto& a) { return a.EntryOn == 0 && a.EntryEffect == 0 && a.EntrySpeed == 0 && a.StayTime == 1000; }},
        {2251, [](auto& c) { c.ExitOn = 1; c.ExitEffect = 4; c.ExitSpeed = 2; },
         [](const auto& a) { return a.ExitOn == 1 && a.ExitEffect == 4 && a.ExitSpeed == 2; }},
        {2252, [](auto& c) { c.ExitEffect = 6; }, [](const auto& a) { return a.ExitEffect == 6; }},
        {2253, [](auto& c) { c.ExitSpeed = 9; }, [](const auto& a) { return a.ExitSpeed == 9; }},
    };
    // A fresh view for every code, so each code starts from the same area and earlier cases cannot
    // leak into later ones.
    for (const CaptionCase& c : cases) {
        TextView tv;
        auto pair = AddTo<CCaptionCrol>(tv, KindCaption, QStringLiteral("Caption,0"));
        // The area gets its own text; the 2225 case still differs from it because the copy's text
        // is a different one.
        pair.area->Text = QStringLiteral("abc");
        c.edit(pair.copy);
        // Stops the case if the area already matched the edit, since the check after the send
        // would then prove nothing.
        ASSERT_FALSE(c.applied(*pair.area)) << c.code;
        // Pages() returns a pointer-like handle; comparing handles shows whether the redraw
        // replaced the page set.
        const auto pagesBefore = pair.area->Pages();
        Send(tv, UM_CAPTIONPRO, c.code, pair.copy);
        EXPECT_TRUE(c.applied(*pair.area)) << c.code;
        // Every code ends with Draw, which rebuilds the caption's pages.
        EXPECT_NE(pair.area->Pages(), pagesBefore) << c.code;
    }
}

// Name, position and width go through the codes the view shares with the other kinds. A width
// change also resizes the first page to 40.
TEST(CaptionPaneChanges, NameAndPlaceAreTheViewsSharedCodes)
{
    TextView tv;
    auto pair = AddTo<CCaptionCrol>(tv, KindCaption, QStringLiteral("Caption,0"));
    pair.copy.Name = QStringLiteral("字幕X");
    Send(tv, UM_CAPTIONPRO, 2226, pair.copy);
    EXPECT_EQ(pair.area->Name, QStringLiteral("字幕X"));
    pair.copy.ProgramPos = QPoint(16, 8);
    Send(tv, UM_CAPTIONPRO, 2227, pair.copy);
    EXPECT_EQ(pair.area->ProgramPos.x(), 16);
    pair.copy.Width = 40;
    Send(tv, UM_CAPTIONPRO, 2229, pair.copy);
    EXPECT_EQ(pair.area->Width, 40);
    EXPECT_EQ(pair.area->Pages()->front().Width, 40);
}

TEST(StaticTextPaneChanges, EachCodeCopiesItsFieldsOnly)
{
    struct Case {
        int code;
        std::function<void(CStaticTextCrol&)> edit;
        std::function<bool(const CStaticTextCrol&)> applied;
    };
    // 2831 sends size 32 with width 0. 2846 copies only the width, so the area's height stays 16
    // though the copy holds 99. 2847 copies only the height.
    const Case cases[] = {
        {2830, [](auto& c) { c.FaceName = QStringLiteral("黑体"); }, [](const auto& a) { return a.FaceName == QStringLiteral("黑体"); }},
        {2831, [](auto& c) { c.CharHeight = 32; c.CharWidth = 0; }, [](const auto& a) { return a.CharHeight == 32; }},
        {2832, [](auto& c) { c.Weight = 800; }, [](const auto& a) { return a.Weight == 800; }},
        {2833, [](auto& c) { c.Italic = 1; }, [](const auto& a) { return a.Italic == 1; }},
        {2834, [](auto& c) { c.Underline = 1; }, [](const auto& a) { return a.Underline == 1; }},
        {2835, [](auto& c) { c.Text = QStringLiteral("x"); }, [](const auto& a) { return a.Text == QStringLiteral("x"); }},
        {2836, [](auto& c) { c.TextColor = 65535; }, [](const auto& a) { return a.TextColor == 65535; }},
        {2837, [](auto& c) { c.HorzAlign = QStringLiteral("水平居中"); },
         [](const auto& a) { return a.HorzAlign == QStringLiteral("水平居中"); }},
        {2838, [](auto& c) { c.VertAlign = QStringLiteral("底部"); }, [](const auto& a) { return a.VertAlign == QStringLiteral("底部"); }},
        {2846, [](auto& c) { c.CharWidth = 7; c.CharHeight = 99; }, [](const auto& a) { return a.CharWidth == 7 && a.CharHeight == 16; }},
        {2847, [](auto& c) { c.CharHeight = 12; }, [](const auto& a) { return a.CharHeight == 12; }},
    };
    for (const Case& c : cases) {
        TextView tv;
        auto pair = AddTo<CStaticTextCrol>(tv, KindStaticText, QStringLiteral("StaticText,0"));
        c.edit(pair.copy);
        ASSERT_FALSE(c.applied(*pair.area)) << c.code;
        Send(tv, UM_STATICTEXTPRO, c.code, pair.copy);
        EXPECT_TRUE(c.applied(*pair.area)) << c.code;
        // 8 * 32 + 32 = 288 for every code; the value follows from the 64 x 32 area, not from
        // which field changed.
        EXPECT_EQ(pair.area->DataSize, 8 * 32 + 32) << c.code; // the tail drew it
    }
}

TEST(MovingPaneChanges, TheLookRebuildsThePagesTheEffectsDoNot)
{
    struct Case {
        int code;
        std::function<void(CMovingCrol&)> edit;
        std::function<bool(const CMovingCrol&)> applied;
        bool rebuilds;
    };
    // rebuilds marks the look codes. The effect and timing codes (3234, 3235 and 3252 to 3255)
    // copy their fields and keep the same page set.
    const Case cases[] = {
        {3225, [](auto& c) { c.Text = QStringLiteral("x"); }, [](const auto& a) { return a.Text == QStringLiteral("x"); }, true},
        {3231, [](auto& c) { c.FaceName = QStringLiteral("黑体"); }, [](const auto& a) { return a.FaceName == QStringLiteral("黑体"); }, true},
        {3232, [](auto& c) { c.CharHeight = 24; c.CharWidth = 12; }, [](const auto& a) { return a.CharHeight == 24 && a.CharWidth == 12; }, true},
        {3233, [](auto& c) { c.TextColor = 65280; }, [](const auto& a) { return a.TextColor == 65280; }, true},
        {3234, [](auto& c) { c.EntryEffect = 5; }, [](const auto& a) { return a.EntryEffect == 5; }, false},
        {3235, [](auto& c) { c.EntrySpeed = 3; }, [](const auto& a) { return a.EntrySpeed == 3; }, false},
        {3237, [](auto& c) { c.Weight = 800; }, [](const auto& a) { return a.Weight == 800; }, true},
        {3238, [](auto& c) { c.Italic = 1; }, [](const auto& a) { return a.Italic == 1; }, true},
        {3239, [](auto& c) { c.Underline = 1; }, [](const auto& a) { return a.Underline == 1; }, true},
        {3240, [](auto& c) { c.CharSpacing = 2; }, [](const auto& a) { return a.CharSpacing == 2; }, true},
        {3241, [](auto& c) { c.LineSpacing = 12; }, [](const auto& a) { return a.LineSpacing == 12; }, true},
        {3242, [](auto& c) { c.HorzAlign = 1; }, [](const auto& a) { return a.HorzAlign == 1; }, true},
        {3243, [](auto& c) { c.CharHeight = 20; c.CharWidth = 99; }, [](const auto& a) { return a.CharHeight == 20 && a.CharWidth == 8; }, true},
        {3244, [](auto& c) { c.CharWidth = 6; c.CharHeight = 99; }, [](const auto& a) { return a.CharWidth == 6 && a.CharHeight == 16; }, true},
        {3252, [](auto& c) { c.EntryOn = 0; c.StayTime = 1000; }, [](const auto& a) { return a.EntryOn == 0 && a.StayTime == 1000; }, false},
        {3253, [](auto& c) { c.ExitOn = 1; c.ExitEffect = 8; }, [](const auto& a) { return a.ExitOn == 1 && a.ExitEffect == 8; }, false},
        {3254, [](auto& c) { c.ExitEffect = 10; }, [](const auto& a) { return a.ExitEffect == 10; }, false},
        {3255, [](auto& c) { c.ExitSpeed = 4; }, [](const auto& a) { return a.ExitSpeed == 4; }, false},
        {3256, [](auto& c) { c.VertAlign = 3; }, [](const auto& a) { return a.VertAlign == 3; }, true},
    };
    for (const Case& c : cases) {
        TextView tv;
        auto pair = AddTo<CMovingCrol>(tv, KindMoving, QStringLiteral("Moving,0"));
        pair.area->Text = QStringLiteral("abc");
        // Pages are built before the send, so the before-and-after comparison works on a real page
        // set.
        pair.area->RebuildPages();
        c.edit(pair.copy);
        ASSERT_FALSE(c.applied(*pair.area)) << c.code;
        const auto pagesBefore = pair.area->Pages();
        Send(tv, UM_MOVINGPRO, c.code, pair.copy);
        EXPECT_TRUE(c.applied(*pair.area)) << c.code;
        EXPECT_EQ(pair.area->Pages() != pagesBefore, c.rebuilds) << c.code;
        // 1 * (8 * 32 + 16) + 16 is also 288; it is the same for every code, including the codes
        // that keep the page set.
        EXPECT_EQ(pair.area->DataSize, 1 * (8 * 32 + 16) + 16) << c.code; // the tail drew it
    }
}

TEST(MovingPaneChanges, StayTimeCodeAlsoTakesTheBorderPicture)
{
    TextView tv;
    auto pair = AddTo<CMovingCrol>(tv, KindMoving, QStringLiteral("Moving,0"));
    pair.copy.StayTime = 5000;
    pair.copy.BorderPictureName = QStringLiteral("3");
    pair.copy.BorderWidth = 4;
    // 3246 carries the stay time together with the border picture name and border width, because
    // the moving pane sends that one code from its stay edit and its one-colour border controls.
    Send(tv, UM_MOVINGPRO, 3246, pair.copy);
    EXPECT_EQ(pair.area->StayTime, 5000);
    EXPECT_EQ(pair.area->BorderPictureName, QStringLiteral("3"));
    EXPECT_EQ(pair.area->BorderWidth, 4);
}

TEST(MovingPaneChanges, UnsentCodeAndUnknownKeyChangeNothing)
{
    TextView tv;
    auto pair = AddTo<CMovingCrol>(tv, KindMoving, QStringLiteral("Moving,0"));
    pair.copy.Text = QStringLiteral("changed");
    pair.copy.StayTime = 9000;
    // The moving kind has no handler for 3236, so Text stays empty and StayTime keeps its default
    // of 2000.
    Send(tv, UM_MOVINGPRO, 3236, pair.copy);
    EXPECT_TRUE(pair.area->Text.isEmpty());
    EXPECT_EQ(pair.area->StayTime, 2000);
    pair.copy.Key = QStringLiteral("Moving,7");
    // No area has the key Moving,7, so even a code that is handled changes nothing.
    Send(tv, UM_MOVINGPRO, 3225, pair.copy);
    EXPECT_TRUE(pair.area->Text.isEmpty());
}

TEST(TextKindTable, LinesForTheThreeKinds)
{
    const AreaKind* statics = AreaKindOf(KindStaticText);
    const AreaKind* moving = AreaKindOf(KindMoving);
    const AreaKind* caption = AreaKindOf(KindCaption);
    // All three kinds must have table entries before any field of them is read.
    ASSERT_TRUE(statics && moving && caption);
    EXPECT_STREQ(statics->word, "StaticText,");
    EXPECT_EQ(statics->addNameSlot, 474);
    EXPECT_EQ(moving->addNameSlot, 476);
    EXPECT_EQ(caption->addNameSlot, 478);
    EXPECT_TRUE(moving->flags & AreaKind::LeadingTextColour);
    EXPECT_TRUE(moving->flags & AreaKind::RebuildBeforeBorders);
    EXPECT_TRUE(statics->flags & AreaKind::AddKeepsSelectedArea);
    // create makes a new area of the kind. textColour returns a pointer into that object's colour
    // field, so a write through it sets TextColor.
    auto object = moving->create();
    *moving->textColour(*object) = 65535;
    EXPECT_EQ(static_cast<CMovingCrol&>(*object).TextColor, 65535);
    // addContent fills in the starting text that a newly added area of this kind gets.
    moving->addContent(*object);
    EXPECT_EQ(static_cast<CMovingCrol&>(*object).Text, QStringLiteral("多行文本"));
}

TEST(TextKindTable, AddCommandsMakeTheThreeKinds)
{
    TextView tv;
    // The caret is fixed before the add commands, so they start from a known point.
    tv.view.CaretX = 0;
    tv.view.CaretY = 0;
    tv.view.OnAddCaption();
    tv.view.OnAddMoving();
    tv.view.OnAddStaticText();
    ASSERT_EQ(tv.view.AreaSlot(KindCaption).Size(), 1);
    ASSERT_EQ(tv.view.AreaSlot(KindMoving).Size(), 1);
    ASSERT_EQ(tv.view.AreaSlot(KindStaticText).Size(), 1);
    auto* caption = static_cast<CCaptionCrol*>(tv.view.AreaSlot(KindCaption).At(0));
    auto* moving = static_cast<CMovingCrol*>(tv.view.AreaSlot(KindMoving).At(0));
    auto* statics = static_cast<CStaticTextCrol*>(tv.view.AreaSlot(KindStaticText).At(0));
    EXPECT_EQ(caption->Text, QStringLiteral("单行字幕"));
    // The added caption's name is its starting text followed by index 0.
    EXPECT_EQ(caption->Name, QStringLiteral("单行字幕0"));
    EXPECT_EQ(moving->Text, QStringLiteral("多行文本"));
    // Adding a moving area builds its pages straight away.
    EXPECT_FALSE(moving->Pages()->empty());
    EXPECT_EQ(statics->Text, QStringLiteral("静态文本"));
    // A static text area starts at 64 x 32.
    EXPECT_EQ(statics->Width, 64);
    EXPECT_EQ(statics->Height, 32);
}

} // namespace
} // namespace korva
