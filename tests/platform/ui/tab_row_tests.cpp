#include <gtest/gtest.h>

#include "platform/ui/tab_row.h"

namespace {

constexpr int kTextHeight = 13;
constexpr int kArrow = 16;

// Four tabs of 64, 100, 90 and 70 pixels: 324 in all.
TabRow FourTabs(int controlWidth, uint16_t options = 0) {
    TabRow row(options);
    for (int w : {64, 100, 90, 70}) row.Add(w, true);
    row.SetGeometry(controlWidth, 200, kTextHeight, kArrow, kArrow);
    row.SetCurrent(0);
    return row;
}

TEST(TabRowLayout, WidthIsTitlePlusSevenAtLeast64) {
    EXPECT_EQ(TabRow::TabWidth(0), 64);
    EXPECT_EQ(TabRow::TabWidth(57), 64);
    EXPECT_EQ(TabRow::TabWidth(58), 65);
    EXPECT_EQ(TabRow::TabWidth(93), 100);
}

TEST(TabRowLayout, RowPageAreaAndTabsFollowTheLayoutRules) {
    TabRow row = FourTabs(400);
    EXPECT_EQ(row.RowHeight(), kTextHeight + 10);
    EXPECT_FALSE(row.ArrowsShown());
    EXPECT_EQ(row.RowEnd(), 400);
    const TabRect page = row.PageArea();
    EXPECT_EQ(page.left, 1);
    EXPECT_EQ(page.top, row.RowHeight());
    EXPECT_EQ(page.right, 398);   // last column 397: 2 pixels left of 399
    EXPECT_EQ(page.bottom, 198);  // last row 197: 2 pixels above 199
    // The current tab stands 2 pixels higher; tabs follow each other.
    EXPECT_EQ(row.Rect(0).top, 0);
    EXPECT_EQ(row.Rect(1).top, 2);
    EXPECT_EQ(row.Rect(1).left, 64);
    EXPECT_EQ(row.Rect(3).left, 254);
    EXPECT_EQ(row.Rect(3).right, 324);
    EXPECT_EQ(row.Rect(3).bottom, row.RowHeight());
}

TEST(TabRowLayout, ArrowsWhenTabsDoNotFitGreyAtTheEnds) {
    TabRow row = FourTabs(200);
    ASSERT_TRUE(row.ArrowsShown());
    EXPECT_EQ(row.RowEnd(), 200 - 2 * kArrow - 8);
    EXPECT_EQ(row.RightArrow().right, 200);
    EXPECT_EQ(row.LeftArrow().right, row.RightArrow().left);
    EXPECT_EQ(row.RightArrow().bottom, row.RowHeight());
    EXPECT_EQ(row.RightArrow().bottom - row.RightArrow().top, kArrow);
    // The first tab is visible: left grey, right live.
    EXPECT_FALSE(row.LeftArrowEnabled());
    EXPECT_TRUE(row.RightArrowEnabled());
    // Tab 1 (64..164) is cut by the row's end at 160; tab 2 starts beyond it.
    EXPECT_TRUE(row.IsTorn(1));
    EXPECT_FALSE(row.IsVisible(2));

    EXPECT_TRUE(row.ScrollBy(+1));
    EXPECT_EQ(row.FirstVisible(), 1);
    EXPECT_TRUE(row.LeftArrowEnabled());
    EXPECT_TRUE(row.ScrollBy(+1));
    EXPECT_EQ(row.FirstVisible(), 2);
    // The last tab ends inside the row (at 160): right grey, and pressing it does nothing.
    EXPECT_EQ(row.Rect(3).right, row.RowEnd());
    EXPECT_FALSE(row.RightArrowEnabled());
    EXPECT_FALSE(row.ScrollBy(+1));
    EXPECT_EQ(row.FirstVisible(), 2);
    EXPECT_TRUE(row.ScrollBy(-1));
    EXPECT_EQ(row.FirstVisible(), 1);
    // The current tab scrolled off to the left is not drawn.
    EXPECT_FALSE(row.IsVisible(0));
    EXPECT_TRUE(row.Rect(0).Empty());
}

TEST(TabRowLayout, ScrollToBringsATabIntoTheRow) {
    TabRow row = FourTabs(200);
    EXPECT_TRUE(row.ScrollTo(3));
    // Advanced one by one until tab 3 ends inside the row (160).
    EXPECT_EQ(row.FirstVisible(), 2);
    EXPECT_LE(row.Rect(3).right, row.RowEnd());
    EXPECT_FALSE(row.ScrollTo(2));
    EXPECT_TRUE(row.ScrollTo(0));
    EXPECT_EQ(row.FirstVisible(), 0);
}

TEST(TabRowLayout, DisabledPagesAreHiddenOnlyWithTheOption) {
    TabRow shown = FourTabs(400);
    shown.SetEnabled(1, false);
    EXPECT_TRUE(shown.IsShown(1));
    EXPECT_FALSE(shown.IsSelectable(1));
    EXPECT_EQ(shown.Rect(2).left, 164);

    TabRow hidden = FourTabs(400, kPropHideDisabled);
    hidden.SetEnabled(1, false);
    EXPECT_FALSE(hidden.IsShown(1));
    EXPECT_TRUE(hidden.Rect(1).Empty());
    EXPECT_EQ(hidden.Rect(2).left, 64);
}

TEST(TabRowSelection, StepsWrapAndSkipWhatCannotBeSelected) {
    TabRow row = FourTabs(400, kPropHideDisabled);
    EXPECT_EQ(row.Step(3, +1), 0);  // Right on the last selects the first
    EXPECT_EQ(row.Step(0, -1), 3);  // Left on the first selects the last
    row.SetEnabled(1, false);
    EXPECT_EQ(row.Step(0, +1), 2);
    EXPECT_EQ(row.Step(2, -1), 0);
    row.SetEnabled(0, false);
    row.SetEnabled(2, false);
    row.SetEnabled(3, false);
    EXPECT_EQ(row.Step(3, +1), 3);  // back at the start: nothing else to select
    EXPECT_EQ(row.FirstSelectable(), -1);
}

TEST(TabRowSelection, HitTestFindsTabsAndArrowsOnly) {
    TabRow row = FourTabs(200);
    EXPECT_EQ(row.HitTest(70, 10).kind, TabRow::HitKind::Tab);
    EXPECT_EQ(row.HitTest(70, 10).index, 1);
    EXPECT_EQ(row.HitTest(70, 1).kind, TabRow::HitKind::None);  // above a lower tab
    EXPECT_EQ(row.HitTest(10, 1).index, 0);                     // the current tab is taller
    EXPECT_EQ(row.HitTest(162, 10).kind, TabRow::HitKind::ArrowArea);
    EXPECT_EQ(row.HitTest(row.LeftArrow().left + 2, row.RowHeight() - 2).kind,
              TabRow::HitKind::LeftArrow);
    EXPECT_EQ(row.HitTest(199, row.RowHeight() - 2).kind, TabRow::HitKind::RightArrow);
    EXPECT_EQ(row.HitTest(10, row.RowHeight() + 5).kind, TabRow::HitKind::None);  // the page
    row.SetEnabled(1, false);
    EXPECT_EQ(row.HitTest(70, 10).kind, TabRow::HitKind::None);  // a disabled tab
}

}  // namespace
