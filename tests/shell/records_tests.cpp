/*
 * Checks the plain record types: default values of fresh TREEITEM, FRAMENOTICE, CLEDView and
 * CControlWindow objects, when a notice counts as switching off, and how an area's screen position
 * is its program's origin plus the area's own offset, clamped at the int limits.
 */
#include <gtest/gtest.h>

#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "shell/records.h"

using namespace korva;

TEST(Records, FreshRecordsCarryEmptyTextsAndNoPointers)
{
    TREEITEM item;
    EXPECT_TRUE(item.Level.isEmpty() && item.Text.isEmpty() && item.Key.isEmpty());
    EXPECT_EQ(item.Area, nullptr);
    EXPECT_EQ(item.Program, nullptr);
    FRAMENOTICE notice;
    EXPECT_FALSE(notice.SwitchesOff());
    notice.Picture = QStringLiteral("无");
    // The owner is a made-up non-null address; together with that picture text, the notice now
    // reports SwitchesOff.
    notice.OwnerArea = reinterpret_cast<CControlWindow*>(0x10);
    EXPECT_TRUE(notice.SwitchesOff());
}

TEST(Records, AreaFollowsItsProgramsOrigin)
{
    CLEDView program;
    program.Origin = QPoint(100, 20);
    CControlWindow area;
    area.ProgramPos = QPoint(8, 4);
    area.SetProgram(&program);
    // Origin (100, 20) plus offset (8, 4) gives (108, 24).
    EXPECT_EQ(area.ScreenPos, QPoint(108, 24));
    EXPECT_EQ(area.ProgramRef, &program);
    program.Origin = QPoint(0, 40);
    // UpdatePosition recomputes from the moved origin: (0 + 8, 40 + 4) = (8, 44).
    area.UpdatePosition();
    EXPECT_EQ(area.ScreenPos, QPoint(8, 44));
}

TEST(Records, FreshProgramDefaults)
{
    CLEDView p;
    EXPECT_EQ(p.Key, QStringLiteral("LEDVIEW"));
    EXPECT_EQ(p.PlayMode, 16);
    EXPECT_EQ(p.FixedLength, 300);
    EXPECT_EQ(p.Weekdays, 1);
    EXPECT_FALSE(p.BorderOn);
    CControlWindow w;
    EXPECT_EQ(w.SpareText2, QStringLiteral("NULL"));
    EXPECT_EQ(w.SpareValue2, 10);
    EXPECT_EQ(w.MouseMode, QStringLiteral("Move"));
}

// Positions read from a file can be anything: the sum saturates instead of overflowing.
TEST(Records, ScreenPositionSaturates)
{
    CLEDView program;
    program.Origin = QPoint(2147483000, -2147483000);
    CControlWindow area;
    area.ProgramPos = QPoint(1000, -1000);
    area.SetProgram(&program);
    // 2147483000 + 1000 passes INT_MAX and clamps to 2147483647; -2147483000 - 1000 clamps to
    // INT_MIN, written as -2147483647 - 1 because 2147483648 is no int literal.
    EXPECT_EQ(area.ScreenPos, QPoint(2147483647, -2147483647 - 1));
}
