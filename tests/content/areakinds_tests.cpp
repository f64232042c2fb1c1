#include <set>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "content/clock/datecrol.h"
#include "platform/messages.h"

namespace korva {
namespace {

// The list holds one descriptor a slot, and what the lists derived from it look up
// by (words, pane messages, add commands, card places) names one kind each.
TEST(AreaKindList, OneDescriptorASlotAndEveryKeyOnce)
{
    ASSERT_EQ(AreaKinds().size(), std::size_t(KindCount - 1));
    std::set<std::string> words;
    std::set<UINT> messages;
    std::set<int> commands;
    std::set<int> cardPlaces;
    for (int slot = KindStaticText; slot < KindCount; ++slot) {
        const AreaKind* kind = AreaKindOf(slot);
        ASSERT_NE(kind, nullptr) << slot;
        EXPECT_EQ(kind->slot, slot);
        EXPECT_EQ(AreaKinds()[std::size_t(slot - 1)], kind);
        EXPECT_STREQ(KindWord(slot), kind->word);
        EXPECT_TRUE(words.insert(kind->word).second) << kind->word;
        EXPECT_TRUE(cardPlaces.insert(kind->cardOrder).second) << kind->word;
        if (kind->paneMessage != 0) {
            EXPECT_TRUE(messages.insert(kind->paneMessage).second) << kind->word;
            EXPECT_EQ(AreaKindOfPaneMessage(kind->paneMessage), kind);
        }
        if (kind->addCommand != 0) {
            EXPECT_TRUE(commands.insert(kind->addCommand).second) << kind->word;
            EXPECT_EQ(AreaKindOfCommand(kind->addCommand), kind);
            EXPECT_NE(kind->addMenuText, 0) << kind->word;
            EXPECT_NE(kind->addPrompt, 0) << kind->word;
        }
        // A built kind can be read and written; one that is not has no operations.
        EXPECT_EQ(kind->serialize != nullptr, kind->Built()) << kind->word;
        if (kind->flags & AreaKind::LeadingTextColour) {
            EXPECT_NE(kind->textColour, nullptr) << kind->word;
        }
        if (kind->addNameSlot != 0) {
            EXPECT_TRUE(kind->Built()) << kind->word;
        }
    }
    EXPECT_EQ(AreaKindOf(KindProgram), nullptr);
    EXPECT_EQ(AreaKindOf(KindCount), nullptr);
    EXPECT_STREQ(KindWord(KindProgram), "LED,");
    EXPECT_STREQ(KindWord(KindCount), "");
}

TEST(AreaKindList, AddCommandsInMenuOrder)
{
    std::vector<int> commands;
    for (const AreaKind* kind : AddCommandKinds())
        commands.push_back(kind->addCommand);
    EXPECT_EQ(commands, (std::vector<int>{32873, 32874, 32875, 32876, 32877, 32878, 32773, 32880, 32879}));
}

// The clock kinds are built: each is made, read and written, changed from its pane and
// compiled, and its add command names and sizes the new area.
TEST(AreaKindList, ClockKindsAreBuilt)
{
    struct Case {
        int slot;
        int nameSlot;
        int width;
        int height;
    };
    const Case cases[] = {
        {KindDate, 483, 112, 32},
        {KindDial, 484, 64, 64},
        {KindCipherTime, 485, 112, 16},
        {KindTemperature, 486, 64, 16},
    };
    for (const Case& c : cases) {
        const AreaKind* kind = AreaKindOf(c.slot);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->Built()) << kind->word;
        EXPECT_NE(kind->paneChange, nullptr) << kind->word;
        EXPECT_NE(kind->compileCard, nullptr) << kind->word;
        EXPECT_NE(kind->addContent, nullptr) << kind->word;
        EXPECT_TRUE(kind->flags & AreaKind::AddClockFit) << kind->word;
        EXPECT_EQ(kind->addNameSlot, c.nameSlot) << kind->word;
        EXPECT_EQ(kind->addWidth, c.width) << kind->word;
        EXPECT_EQ(kind->addHeight, c.height) << kind->word;
        EXPECT_NE(kind->create(), nullptr) << kind->word;
    }
    EXPECT_EQ(CDateCrol::NameSlot, AreaKindOf(KindDate)->addNameSlot);
    // The dial has its own end of a resize and is rebuilt after its border on load.
    const AreaKind* dial = AreaKindOf(KindDial);
    EXPECT_NE(dial->endResize, nullptr);
    EXPECT_TRUE(dial->flags & AreaKind::RebuildAfterBorders);
    EXPECT_EQ(AreaKindOf(KindCipherTime)->cardTargetPiece, 2);
    // Only the dial's tail leaves the repaint to the next paint.
    for (int slot : {KindDate, KindCipherTime, KindTemperature})
        EXPECT_TRUE(AreaKindOf(slot)->paneFlags & AreaKind::TailRepaintNow) << slot;
    EXPECT_FALSE(dial->paneFlags & AreaKind::TailRepaintNow);
}

} // namespace
} // namespace korva
