// The screen support library: loaded as a host loads it, and through kivhost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/alchemw/alchemw_host.h"
#include "plugin/plug_exports.h"
#include "testing/loaded_library.h"
#include "testing/screen_board.h"

namespace {

std::vector<std::string> statusTexts;

class SupportLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        statusTexts.clear();
        AlHostCallbacks callbacks{};
        callbacks.statusText = [](void*, uint32_t, const char* text) {
            statusTexts.push_back(text);
        };
        AlHostSetCallbacks(&callbacks);
    }
    void TearDown() override {
        AlHostSetCallbacks(nullptr);
        AlHostReleaseHandle(7);
    }

    kivtest::LoadedLibrary library{"kivprost.so"};
};

TEST_F(SupportLibrary, StartScreenShowsTheTitleAsStatusText) {
    AlHostSetParameters(7, "Kiv Pro 1.0 WELCOME.SCR");
    EXPECT_EQ(library.Get<PlugStartScreenProc>("PLUGSTARTSCREEN")(7), 1);
    EXPECT_EQ(statusTexts, std::vector<std::string>{"Kiv Pro 1.0 WELCOME.SCR"});
}

TEST_F(SupportLibrary, EmptyParameterSetsNoStatusText) {
    AlHostSetParameters(7, "");
    // The last host call was GetParameters, which copied nothing.
    EXPECT_EQ(library.Get<PlugStartScreenProc>("PLUGSTARTSCREEN")(7), 0);
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(SupportLibrary, OtherEntryPointsDoNothing) {
    auto block = library.Get<PlugScreenBlockProc>("PLUGSCREENBLOCK");
    for (uint32_t value : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ(block(7, value), 0);
    library.Get<PlugEndScreenProc>("PLUGENDSCREEN")(7);
    EXPECT_EQ(library.Get<WepProc>("WEP")(0), 1);
    EXPECT_EQ(library.Get<LibMainProc>("LIBMAIN")(nullptr, 0, 0, ""), 1);
    EXPECT_TRUE(statusTexts.empty());
}

class SupportLibraryThroughHost : public kivtest::ScreenBoardTest {};

TEST_F(SupportLibraryThroughHost, HostCallsTheLibraryOfTheFirstDisplayLibraryRecord) {
    // A template that carries its own display-library record with an empty
    // title: the host calls the library named in the first one, the one the
    // plug-in wrote.
    BuildScreen("OWN.SCR", "screen 1\nlibrary \"KIVPROST.DLL\" \"\"\n");
    kivtest::ProgramResult run = Host("OWN.SCR");
    EXPECT_EQ(run.out,
              "status: Kiv Pro 1.0 Working...\n"
              "show: kiv00001.scr\n"
              "status: Kiv Pro 1.0 OWN.SCR\n"
              "result: 2\n");
}

}  // namespace
