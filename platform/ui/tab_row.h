// The geometry and selection rules of the property dialog's tab row, free of
// any window so that they can be checked on their own. The tab control feeds
// it the measured widths and its own size and draws what it reports.
#pragma once

#include <cstdint>
#include <vector>

// Option word bits of the property dialog (the properties program sets them).
inline constexpr uint16_t kPropHideDisabled = 0x0008;  // tabs of disabled pages are not shown
inline constexpr uint16_t kPropVariableFont = 0x0800;  // controls get the variable-pitch font

inline constexpr int kTabMinWidth = 64;     // a tab is at least this wide
inline constexpr int kTabTitleMargin = 7;   // added to the title's width
inline constexpr int kTabRowExtra = 10;     // tab row height = text height + this
inline constexpr int kTabCurrentRaise = 2;  // the current tab stands this much higher
inline constexpr int kArrowGap = 8;         // between the tab row's end and the arrows

struct TabRect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Empty() const { return right <= left || bottom <= top; }
};

class TabRow {
  public:
    struct Tab {
        int width = kTabMinWidth;
        bool enabled = true;
    };

    enum class HitKind { None, Tab, LeftArrow, RightArrow, ArrowArea };
    struct Hit {
        HitKind kind = HitKind::None;
        int index = -1;  // the tab for HitKind::Tab
    };

    explicit TabRow(uint16_t options = 0) : options_(options) {}

    // The width of a tab for a title of the given pixel width.
    static int TabWidth(int titleWidth);

    uint16_t Options() const { return options_; }
    void SetOptions(uint16_t options) { options_ = options; }

    void Add(int width, bool enabled);
    void SetWidth(int index, int width);
    void SetEnabled(int index, bool enabled);
    int Count() const { return static_cast<int>(tabs_.size()); }
    const Tab& At(int index) const { return tabs_[index]; }

    // A tab is shown unless its page is disabled and the option hides such tabs.
    bool IsShown(int index) const;
    // Shown and enabled: the tabs that selection and the mouse may pick.
    bool IsSelectable(int index) const;

    // The control's size, the text height of the tab font and the size of one
    // scroll arrow. Lays the row out again.
    void SetGeometry(int controlWidth, int controlHeight, int textHeight, int arrowWidth,
                     int arrowHeight);

    int RowHeight() const { return textHeight_ + kTabRowExtra; }
    // Where tabs may be drawn: the control's right edge, or 8 pixels left of the arrows.
    int RowEnd() const;
    // The page area inside the raised panel below the row.
    TabRect PageArea() const;

    bool ArrowsShown() const;
    TabRect LeftArrow() const;
    TabRect RightArrow() const;
    // Greyed while the row cannot scroll that way.
    bool LeftArrowEnabled() const;
    bool RightArrowEnabled() const;

    int Current() const { return current_; }
    void SetCurrent(int index) { current_ = index; }
    int FirstVisible() const { return firstVisible_; }
    void SetFirstVisible(int index) { firstVisible_ = index; }

    // Where a tab stands in the row; empty for a tab not shown or scrolled off to the left.
    // The current tab is 2 pixels taller than the others.
    TabRect Rect(int index) const;
    // The tab is cut off by the row's end and ends in a torn edge.
    bool IsTorn(int index) const;
    // The tab can be seen at least in part.
    bool IsVisible(int index) const;

    // The first selectable tab in entry order, -1 when there is none.
    int FirstSelectable() const;
    // Steps from `from` by +1 or -1 with wrap-around to the next selectable tab;
    // returns `from` when stepping came back to it without finding one.
    int Step(int from, int direction) const;

    // Scrolls so that tab n can be seen whole (or starts the row when it is wider
    // than the row). Returns true when the first visible tab changed.
    bool ScrollTo(int index);
    // One arrow press: back (-1) or forward (+1) by one tab, stepping over tabs that
    // cannot be selected. Returns true when the row moved.
    bool ScrollBy(int direction);

    Hit HitTest(int x, int y) const;

  private:
    int LeftOf(int index) const;  // x of a tab counted from the first visible one
    int LastShown() const;

    uint16_t options_;
    std::vector<Tab> tabs_;
    int current_ = -1;
    int firstVisible_ = 0;
    int width_ = 0;
    int height_ = 0;
    int textHeight_ = 0;
    int arrowWidth_ = 0;
    int arrowHeight_ = 0;
};
