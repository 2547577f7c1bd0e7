// The collector window's hooks for its Grail client: what the user is shown
// when Grail refuses something and when an answer block cannot be locked.
#include <gtest/gtest.h>

#include "collect/collector_window.h"
#include "collect/resources.h"
#include "collect_fixture.h"
#include "platform/ui/hooks.h"
#include "platform/ui/msgbox.h"

namespace {

using namespace collecttest;

// Calls the hooks of a CollectorWindow directly, with no server running, and checks the message
// boxes they raise. The recorder keeps the text, caption and style of each box, so a test reads
// them back in call order.
class CollectorWindowTest : public CollectTest {
  protected:
    void SetUp() override {
        CollectTest::SetUp();
        collect::RegisterCollectorResources();
    }
    kivui::MessageBoxRecorder boxes;
};

TEST_F(CollectorWindowTest, RefusalsAreShownWithTheirCode) {
    CollectorWindow window;
    window.DdeError(grail::kBadPasswordCode);
    window.DdeError(3);
    window.DdeError(255);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    const char* texts[] = {"Bad password specified for Grail", "DDE Error 3", "DDE Error 255"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.Calls()[i].text, texts[i]);
        EXPECT_EQ(boxes.Calls()[i].caption, "Kiv Collect");
        EXPECT_EQ(boxes.Calls()[i].style, win::MB_OK | win::MB_ICONSTOP);
    }
}

TEST_F(CollectorWindowTest, BlockThatCannotBeLockedIsShownOnce) {
    CollectorWindow window;
    // Both halves of the message parameter are 0, so there is no data handle to lock. The message
    // is handed to the client's window procedure directly.
    static_cast<win::DdeWindow&>(window.Grail())
        .DdeMessage(win::WM_DDE_DATA, 0, win::MAKELPARAM(0, 0));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Can't lock global memory!");
    EXPECT_EQ(boxes.Calls()[0].caption, "Internal error");
    // Only the icon bits are compared; the buttons are left open.
    EXPECT_EQ(boxes.Calls()[0].style & win::MB_ICONMASK, win::MB_ICONINFORMATION);
    // A failed block must not leave the client waiting for another part.
    EXPECT_FALSE(window.Grail().MoreToCome());
}

}  // namespace
