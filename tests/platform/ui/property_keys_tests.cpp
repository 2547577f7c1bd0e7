#include <gtest/gtest.h>

#include <Qt>

#include "platform/ui/property_keys.h"

namespace {

TEST(Mnemonic, LetterAfterTheFirstSingleAmpersandInUpperCase) {
    const struct {
        const char* text;
        char mnemonic;
    } cases[] = {
        {" Excluded &Users ", 'U'}, {" &General ", 'G'},         {"K&VB Path", 'V'},
        {"Fish && &chips", 'C'},    {"Fish && chips", 0},        {"No mnemonic", 0},
        {"Trailing &", 0},          {"&\xe5ngstr\xf6m", '\xc5'},  // Latin-1 letters upper-cased as
                                                                  // Windows does
    };
    for (const auto& c : cases) EXPECT_EQ(MnemonicOf(c.text), c.mnemonic) << c.text;
}

TEST(HookKeys, ClassifiesTabPagingAndMnemonics) {
    const struct {
        int key;
        bool shift, ctrl, alt;
        HookKey kind;
    } cases[] = {
        {Qt::Key_Tab, false, false, false, HookKey::TabForward},
        {Qt::Key_Backtab, true, false, false, HookKey::TabBackward},
        {Qt::Key_Tab, true, false, false, HookKey::TabBackward},
        {Qt::Key_Tab, false, false, true, HookKey::None},  // Alt+Tab is not ours
        {Qt::Key_PageDown, false, true, false, HookKey::NextPage},
        {Qt::Key_PageUp, false, true, false, HookKey::PreviousPage},
        {Qt::Key_PageDown, false, false, false, HookKey::None},
        {Qt::Key_U, false, false, true, HookKey::Mnemonic},
        {Qt::Key_U, false, true, true, HookKey::None},
        {Qt::Key_U, false, false, false, HookKey::None},
        {Qt::Key_F4, false, false, true, HookKey::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyKey(c.key, c.shift, c.ctrl, c.alt, false), c.kind) << c.key;
}

TEST(HookKeys, TabCrossesAtTheEndsAndMovesWithinOtherwise) {
    // A label, two edits, a label, a button: tab stops at 1, 2 and 4.
    const std::vector<bool> stops = {false, true, true, false, true};
    const struct {
        int focused;
        bool forward;
        bool cross;
        int target;
    } cases[] = {
        {4, true, true, -1},                        // the last tab stop: over to the other side
        {1, false, true, -1},                       // the first, backward
        {1, true, false, 2},  {2, true, false, 4},  // over the label
        {4, false, false, 2}, {0, true, false, 1},  // from a control that is not a tab stop
        {3, false, false, 2},
    };
    for (const auto& c : cases) {
        const TabMove m = DecideTab(stops, c.focused, c.forward);
        EXPECT_EQ(m.cross, c.cross) << c.focused << c.forward;
        if (!c.cross) {
            EXPECT_EQ(m.target, c.target) << c.focused << c.forward;
        }
    }
    EXPECT_EQ(EntryStop(stops, true), 1);
    EXPECT_EQ(EntryStop(stops, false), 4);
    EXPECT_EQ(EntryStop({false, false}, true), -1);
}

}  // namespace
