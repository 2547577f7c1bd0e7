/*
 * Works out the tab row on demand from the tab widths, the stored geometry and the first visible
 * index. No positions are cached, so a changed width or flag shows at the next query. Scrolling
 * only moves the first visible index, from which LeftOf derives the x positions used for drawing
 * rectangles and hit tests. Hidden tabs keep their index but take no room. Step returns an index
 * without selecting it, and scrolling leaves the current tab alone.
 */
#include "platform/ui/tab_row.h"

#include <algorithm>

// A 50-pixel title gives 57, raised to 64; an 80-pixel title gives 87.
int TabRow::TabWidth(int titleWidth) {
    return std::max(titleWidth + kTabTitleMargin, kTabMinWidth);
}

void TabRow::Add(int width, bool enabled) { tabs_.push_back(Tab{width, enabled}); }

void TabRow::SetWidth(int index, int width) { tabs_[index].width = width; }

void TabRow::SetEnabled(int index, bool enabled) { tabs_[index].enabled = enabled; }

bool TabRow::IsShown(int index) const {
    if (index < 0 || index >= Count()) return false;
    return tabs_[index].enabled || (options_ & kPropHideDisabled) == 0;
}

bool TabRow::IsSelectable(int index) const { return IsShown(index) && tabs_[index].enabled; }

void TabRow::SetGeometry(int controlWidth, int controlHeight, int textHeight, int arrowWidth,
                         int arrowHeight) {
    width_ = controlWidth;
    height_ = controlHeight;
    textHeight_ = textHeight;
    arrowWidth_ = arrowWidth;
    arrowHeight_ = arrowHeight;
}

// Counts scrolled-off tabs too and compares with the full width, so scrolling cannot make the
// arrows come and go, and RowEnd can depend on the result without a circle.
bool TabRow::ArrowsShown() const {
    int total = 0;
    for (int i = 0; i < Count(); ++i)
        if (IsShown(i)) total += tabs_[i].width;
    return total > width_;
}

// A width of 300 with 16-pixel arrows ends the tabs at 300 - 32 - 8 = 260.
int TabRow::RowEnd() const { return ArrowsShown() ? width_ - 2 * arrowWidth_ - kArrowGap : width_; }

TabRect TabRow::PageArea() const { return TabRect{1, RowHeight(), width_ - 2, height_ - 2}; }

TabRect TabRow::LeftArrow() const {
    if (!ArrowsShown()) return {};
    return TabRect{width_ - 2 * arrowWidth_, RowHeight() - arrowHeight_, width_ - arrowWidth_,
                   RowHeight()};
}

TabRect TabRow::RightArrow() const {
    if (!ArrowsShown()) return {};
    return TabRect{width_ - arrowWidth_, RowHeight() - arrowHeight_, width_, RowHeight()};
}

bool TabRow::LeftArrowEnabled() const {
    if (!ArrowsShown()) return false;
    for (int i = 0; i < firstVisible_ && i < Count(); ++i)
        if (IsShown(i)) return true;
    return false;
}

bool TabRow::RightArrowEnabled() const {
    if (!ArrowsShown()) return false;
    const int last = LastShown();
    if (last < 0) return false;
    return last < firstVisible_ || LeftOf(last) + tabs_[last].width > RowEnd();
}

// Meaningful only from firstVisible_ onwards: an earlier index yields 0, so callers compare the
// index first.
int TabRow::LeftOf(int index) const {
    int x = 0;
    for (int i = firstVisible_; i < index; ++i)
        if (IsShown(i)) x += tabs_[i].width;
    return x;
}

int TabRow::LastShown() const {
    for (int i = Count() - 1; i >= 0; --i)
        if (IsShown(i)) return i;
    return -1;
}

bool TabRow::IsVisible(int index) const {
    return IsShown(index) && index >= firstVisible_ && LeftOf(index) < RowEnd();
}

TabRect TabRow::Rect(int index) const {
    if (!IsVisible(index)) return {};
    const int left = LeftOf(index);
    const int top = index == current_ ? 0 : kTabCurrentRaise;
    return TabRect{left, top, left + tabs_[index].width, RowHeight()};
}

bool TabRow::IsTorn(int index) const {
    return IsVisible(index) && LeftOf(index) + tabs_[index].width > RowEnd();
}

int TabRow::FirstSelectable() const {
    for (int i = 0; i < Count(); ++i)
        if (IsSelectable(i)) return i;
    return -1;
}

int TabRow::Step(int from, int direction) const {
    const int n = Count();
    if (n == 0) return from;
    if (from < 0 || from >= n) return FirstSelectable() < 0 ? from : FirstSelectable();
    // Adding n keeps the remainder from going negative: back from tab 0 of 3 gives (0 - 1 + 3) % 3
    // = 2.
    for (int i = (from + direction + n) % n; i != from; i = (i + direction + n) % n)
        if (IsSelectable(i)) return i;
    return from;
}

bool TabRow::ScrollTo(int index) {
    if (index < 0 || index >= Count()) return false;
    const int before = firstVisible_;
    if (index < firstVisible_) {
        firstVisible_ = index;
    } else {
        // With four 100-pixel tabs, RowEnd 260 and index 3, the tab's right edge goes 400, 300,
        // 200, so firstVisible_ ends at 2. The loop stops at index at the latest, which covers a
        // tab wider than the row.
        while (firstVisible_ < index && LeftOf(index) + tabs_[index].width > RowEnd()) {
            int next = firstVisible_ + 1;
            while (next < index && !IsShown(next)) ++next;
            firstVisible_ = next;
        }
    }
    return firstVisible_ != before;
}

bool TabRow::ScrollBy(int direction) {
    if (direction < 0 ? !LeftArrowEnabled() : !RightArrowEnabled()) return false;
    // The search runs on a local copy, so the row stays put when no selectable tab is found.
    int i = firstVisible_ + direction;
    while (i >= 0 && i < Count() && !IsSelectable(i)) i += direction;
    if (i < 0 || i >= Count()) return false;
    firstVisible_ = i;
    return true;
}

TabRow::Hit TabRow::HitTest(int x, int y) const {
    if (y < 0 || y >= RowHeight() || x < 0 || x >= width_) return {};
    // Must come before the tabs: the rectangle of a torn tab is not clipped at RowEnd and can run
    // on under the arrows.
    if (ArrowsShown() && x >= RowEnd()) {
        if (LeftArrow().Contains(x, y)) return {HitKind::LeftArrow, -1};
        if (RightArrow().Contains(x, y)) return {HitKind::RightArrow, -1};
        return {HitKind::ArrowArea, -1};
    }
    for (int i = firstVisible_; i < Count(); ++i) {
        if (!Rect(i).Contains(x, y)) continue;
        return IsSelectable(i) ? Hit{HitKind::Tab, i} : Hit{};
    }
    return {};
}
