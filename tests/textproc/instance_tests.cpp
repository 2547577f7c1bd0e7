// kivprotp.so as a host sees it: its entry points, and one instance driven
// through several runs, which only a host that keeps the handle can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/alchemw/alchemw_host.h"
#include "platform/version.h"
#include "plugin/alchemw.h"
#include "plugin/plug_exports.h"
#include "testing/loaded_library.h"
#include "testing/temp_dir.h"

namespace {

using kivtest::ReadText;
using kivtest::WriteText;

// What the plug-in asked of the host, in order.
std::vector<std::string> hostCalls;

// Loads the plug-in library and plays its host: the callbacks set up here record what the plug-in
// asks for in hostCalls, and the temporary work directory serves as the screen directory. A test
// calls Create for a handle, then Run as often as it likes, then Destroy. As the handle stays the
// same between the runs, whatever the instance keeps from one run to the next shows in the later
// outputs.
class KivProTPHost : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        TempWindirTest::SetUp();
        // The list is a global that outlives the fixture object, so entries of the test before
        // would otherwise be counted in this one.
        hostCalls.clear();
        // The empty braces leave the callbacks that are not assigned below null.
        AlHostCallbacks callbacks{};
        // The lambdas capture nothing and ignore the context pointer, which is why they write to a
        // global and not to a member of the fixture.
        callbacks.statusText = [](void*, uint32_t, const char* text) {
            hostCalls.push_back(std::string("status: ") + text);
        };
        callbacks.writeLog = [](void*, uint32_t, const char* text) {
            hostCalls.push_back(std::string("log: ") + text);
        };
        callbacks.runTextCommand = [](void*, uint32_t, const char* command, const char* file) {
            hostCalls.push_back(std::string("text: ") + command + " | " + file);
        };
        AlHostSetCallbacks(&callbacks);
        AlHostCaller caller;
        AlHostDefaultCaller(&caller);
        std::snprintf(caller.userHandle, sizeof caller.userHandle, "bob");
        AlHostSetCaller(&caller);
        AlHostSetScreenDirectory(work.c_str());
    }
    void TearDown() override {
        // Callbacks and screen directory are set for the host as a whole, not for a handle, so
        // they are taken back here, before the base class tears down the directory they refer to.
        AlHostSetCallbacks(nullptr);
        AlHostSetScreenDirectory(nullptr);
        TempWindirTest::TearDown();
    }

    void Create(uint32_t handle) {
        char buffer[kTypeBufferSize];
        // Filling the buffer with 'x' makes the empty-string check below meaningful: it passes
        // only if PLUGTYPE itself wrote a terminator at the start.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(library.Get<PlugTypeProc>("PLUGTYPE")(handle, buffer), 1);
        EXPECT_STREQ(buffer, "");
    }
    void Destroy(uint32_t handle) {
        // The plug-in drops its instance first, while the host still knows the handle; the host's
        // own record of the handle goes second.
        library.Get<PlugDestroyProc>("PLUGDESTROY")(handle);
        AlHostReleaseHandle(handle);
    }

    // One PLUGPROCESS of `handle` on a template T.TXT holding `text`; the output.
    std::string Run(uint32_t handle, const std::string& text) {
        WriteText(work / "T.TXT", text);
        // Without this, a run that wrote nothing would return the text of the run before. The
        // default caller's file number is 1 and the template ends in .TXT, hence the output name.
        std::filesystem::remove(work / "ktp00001.TXT");
        AlHostSetParameters(handle, "SHOW T.TXT");
        EXPECT_EQ(library.Get<PlugProcessProc>("PLUGPROCESS")(handle), 2) << text;
        return ReadText(work / "ktp00001.TXT");
    }

    // A member, so the library is loaded before SetUp and let go after TearDown; each test has its
    // own fixture object.
    kivtest::LoadedLibrary library{"kivprotp.so"};
};

TEST_F(KivProTPHost, ExportsEveryEntryPointAndShowsItsStatusText) {
    for (const char* name :
         {"WEP", "LIBMAIN", "PLUGTYPE", "PLUGPROCESS", "PLUGDESTROY", "PLUGUNIQUE", "PLUGDIALOG",
          "PLUGBUTTON", "PLUGDATA", "PLUGMOUSE", "PLUGDLLSIZE", "PLUGNEXTDLL", "PLUGDLLVERIFY",
          "PLUGCOMMAND", "PLUGBROADCAST", "PLUGACTIVATE", "PLUGPAINT", "PLUGRESIZE",
          "PLUGRECEIVE"}) {
        EXPECT_TRUE(library.Has(name)) << name;
    }
    // The mangled name of the C++ function ThisPluginModule(), which has to stay internal to the
    // library.
    EXPECT_FALSE(library.Has("_Z16ThisPluginModulev"));
    Create(5);
    // The status text comes from PLUGTYPE alone: no run has taken place yet, and it is the one
    // call recorded.
    EXPECT_EQ(hostCalls, std::vector<std::string>{"status: Kiv Pro TP 1.0 Working..."});
    EXPECT_NE(FindInstance(5), nullptr);
    EXPECT_EQ(library.Get<PlugDialogProc>("PLUGDIALOG")(5, 0), 2);
    Destroy(5);
}

TEST_F(KivProTPHost, CaseModeHoldsForLaterRunsOfTheSameInstance) {
    Create(1);
    EXPECT_EQ(Run(1, "a ^KIV.UCASE^b"), "a B ");
    EXPECT_EQ(Run(1, "still upper"), "STILL UPPER ");
    // "Mixed" still comes out in the upper case kept from the first run; the macro changes the
    // mode from its own word on.
    EXPECT_EQ(Run(1, "Mixed ^KIV.LCASE^Now"), "MIXED now ");
    EXPECT_EQ(Run(1, "Lower Too"), "lower too ");
    EXPECT_EQ(Run(1, "^KIV.NCASE^As It Is"), "As It Is ");
    EXPECT_EQ(Run(1, "And Stays"), "And Stays ");
    // Writes nothing but the blank, yet leaves instance 1 in upper case. The lines below need
    // that: "Fresh" shows that instance 2 did not inherit the mode, and "UPPER" that running
    // instance 2 did not reset it.
    EXPECT_EQ(Run(1, "^KIV.UCASE^"), " ");
    // Another handle is another instance, with its own start values.
    Create(2);
    EXPECT_EQ(Run(2, "Fresh"), "Fresh ");
    EXPECT_EQ(Run(1, "upper"), "UPPER ");
    Destroy(2);
    Destroy(1);
}

TEST_F(KivProTPHost, FullPathHoldsButNameTablesStartAfresh) {
    Create(3);
    // Canonical, because the host reports the resolved path and the temporary directory may be
    // reached through a symbolic link.
    const std::string fullPath = (std::filesystem::canonical(work) / "ktp00001.TXT").string();
    kivtest::ScopedEnv clock("KIV_NOW", "1996-05-08 09:05");  // a Wednesday
    // The list starts with Sunday, so Wednesday takes the fourth name, d. The defining token gives
    // no text, which leaves its blank in front.
    EXPECT_EQ(Run(3, "^TEXT.WEEKDAY=a,b,c,d,e,f,g^ ^TODAY.WEEKDAY^"), " d ");
    EXPECT_EQ(hostCalls.back(), "text: SHOW | ktp00001.TXT");
    // The built-in name is back, so the table of the first run was dropped, while the last run
    // below, without the macro, still hands over the full path.
    EXPECT_EQ(Run(3, "^KIV.FULLPATH^^TODAY.WEEKDAY^"), "Wednesday ");
    EXPECT_EQ(hostCalls.back(), "text: SHOW | " + fullPath);
    EXPECT_EQ(Run(3, "later"), "later ");
    EXPECT_EQ(hostCalls.back(), "text: SHOW | " + fullPath);
    Destroy(3);
}

TEST_F(KivProTPHost, EachRunSeesTheStatisticsAsTheyAreThen) {
    Create(4);
    WriteText(work / "kivproio.kvb",
              "<top callers> 2\n00001. Ann\ta\n00002. Bo\tb\n<total calls> 5\n");
    const std::string text = "^BBS.TOTALCALLS^ ^TOPCALLERS.NAME(2)^ ^BBS.TOTALCALLS^";
    EXPECT_EQ(Run(4, text), "5 Bo 5 ");
    // Replaced between two runs, as the statistics program replaces it.
    WriteText(work / "new.kvb", "<top callers> 1\n00001. Cy\tc\n<total calls> 123456\n");
    // The rename puts a different file under the old name. A file kept open, or values kept in
    // memory, from the first run would still give 5 and Bo.
    std::filesystem::rename(work / "new.kvb", work / "kivproio.kvb");
    // The new list has one entry, so asking for number 2 gives the last one, Cy.
    EXPECT_EQ(Run(4, text), "123456 Cy 123456 ");
    Destroy(4);
}

// The limits on what one run may process are the run's: a run that reached
// them leaves the next run of the same instance its own hundred templates.
TEST_F(KivProTPHost, EachRunMayProcessItsOwnTemplates) {
    // The main template counts towards the hundred, so 99 of the 150 nested ones are processed and
    // 51 refused, with a single log line for all of them. Each token leaves just its blank, and
    // the final read adds one more: 151 blanks.
    Create(5);
    WriteText(work / "N.DOC", "nested");
    std::string names;
    for (int i = 0; i < 150; ++i) names += "^KIV.PROCESS(N.DOC)^ ";
    for (int run = 0; run < 2; ++run) {
        hostCalls.clear();
        // Run removes only the .TXT output; the nested one must go too, or the second pass could
        // read the file of the first.
        std::filesystem::remove(work / "ktp00001.DOC");
        EXPECT_EQ(Run(5, names), std::string(151, ' ')) << run;
        EXPECT_EQ(ReadText(work / "ktp00001.DOC"), "nested ") << run;
        const auto limitLogs =
            std::count_if(hostCalls.begin(), hostCalls.end(), [](const auto& call) {
                return call.find("more than 100 templates in one run") != std::string::npos;
            });
        EXPECT_EQ(limitLogs, 1) << run;
    }
    Destroy(5);
}

TEST_F(KivProTPHost, ThePluginFileCarriesItsVersionResource) {
    const std::string path = std::string(KIV_BIN_DIR) + "/kivprotp.so";
    uint32_t handle = 0;
    const uint32_t size = win::GetFileVersionInfoSize(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(win::GetFileVersionInfo(path.c_str(), handle, size, block.data()));
    // Looks up one string of the version block and gives an empty string for a missing key, so the
    // comparisons below then fail with a readable message. The value points into the block, hence
    // the copy.
    auto text = [&](const char* key) {
        const void* value = nullptr;
        uint32_t length = 0;
        const std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
        if (!win::VerQueryValue(block.data(), query.c_str(), &value, &length)) return std::string();
        return std::string(static_cast<const char*>(value));
    };
    EXPECT_EQ(text("FileDescription"), "Kiv Pro Text Processing Plugin");
    EXPECT_EQ(text("FileVersion"), "1.10");
    EXPECT_EQ(text("InternalName"), "KIVPROTP");
    EXPECT_FALSE(text("LegalCopyright").empty());
}

}  // namespace
