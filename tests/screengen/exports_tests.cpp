// kivpro.so's entry points as a host sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/alchemw/alchemw_host.h"
#include "platform/version.h"
#include "plugin/alchemw.h"
#include "plugin/plug_exports.h"
#include "testing/loaded_library.h"

namespace {

// At namespace level because the status callback is a lambda without captures and has no other
// place to leave its texts.
std::vector<std::string> statusTexts;

class KivProExports : public ::testing::Test {
  protected:
    // The library member is built before this runs and destroyed after TearDown, so the callback
    // is in place for the calls a test makes and is taken out again while the library member still
    // exists.
    void SetUp() override {
        // The vector outlives a single test, so texts from an earlier one would otherwise be
        // counted in the next.
        statusTexts.clear();
        // The braces set the callbacks that are not assigned here to null.
        AlHostCallbacks callbacks{};
        callbacks.statusText = [](void*, uint32_t, const char* text) {
            statusTexts.push_back(text);
        };
        AlHostSetCallbacks(&callbacks);
    }
    void TearDown() override { AlHostSetCallbacks(nullptr); }

    kivtest::LoadedLibrary library{"kivpro.so"};
};

TEST_F(KivProExports, ExportsEveryEntryPointByName) {
    for (const char* name :
         {"WEP", "LIBMAIN", "PLUGTYPE", "PLUGPROCESS", "PLUGDESTROY", "PLUGUNIQUE", "PLUGDIALOG",
          "PLUGBUTTON", "PLUGDATA", "PLUGMOUSE", "PLUGDLLSIZE", "PLUGNEXTDLL", "PLUGDLLVERIFY",
          "PLUGCOMMAND", "PLUGBROADCAST", "PLUGACTIVATE", "PLUGPAINT", "PLUGRESIZE",
          "PLUGRECEIVE"}) {
        EXPECT_TRUE(library.Has(name)) << name;
    }
    // Nothing else of the plug-in is visible.
    EXPECT_FALSE(library.Has("ThisPluginModule"));
    // The C++ names as the linker sees them: the length of the name, the name, then its
    // parameters, v for none and iii for three ints. The plain name alone would miss a C++
    // function that was exported by accident.
    EXPECT_FALSE(library.Has("_Z16ThisPluginModulev"));
    EXPECT_FALSE(library.Has("_Z10FormatDateiii"));
    EXPECT_EQ(library.Get<WepProc>("WEP")(0), 1);
    EXPECT_EQ(library.Get<LibMainProc>("LIBMAIN")(nullptr, 0, 4096, ""), 1);
}

TEST_F(KivProExports, TypeIsOneWithAnEmptyBuffer) {
    char buffer[kTypeBufferSize];
    // Filled with letters first, so the empty string afterwards proves that PLUGTYPE wrote the
    // terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(library.Get<PlugTypeProc>("PLUGTYPE")(41, buffer), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(statusTexts, std::vector<std::string>{"Kiv Pro 1.0 Working..."});
    // PLUGTYPE has made an instance under the handle it was given. The calls below use the same
    // handle, and PLUGDESTROY has to come after them.
    EXPECT_NE(FindInstance(41), nullptr);

    EXPECT_EQ(library.Get<PlugDialogProc>("PLUGDIALOG")(41, 0), 2);
    EXPECT_EQ(library.Get<PlugButtonProc>("PLUGBUTTON")(41, 0), 1);
    EXPECT_EQ(library.Get<PlugDataProc>("PLUGDATA")(41, 0, 0), 0);
    EXPECT_EQ(library.Get<PlugCommandProc>("PLUGCOMMAND")(41, 0, 0), 2);
    library.Get<PlugDestroyProc>("PLUGDESTROY")(41);
    // The host library keeps its own record of the handle, so it is released separately, after the
    // plug-in's instance is gone.
    AlHostReleaseHandle(41);
}

TEST_F(KivProExports, UniqueAnswersWithoutAnInstance) {
    auto unique = library.Get<PlugUniqueProc>("PLUGUNIQUE");
    EXPECT_EQ(unique(0, 0, 0), 1);
    EXPECT_EQ(unique(0xFFFFFFFF, 7, 42), 1);
    // Asking must not create an instance on the way: handle 0 was used above and is still unknown.
    EXPECT_EQ(FindInstance(0), nullptr);
}

TEST_F(KivProExports, NoCompanionFile) {
    char buffer[kTypeBufferSize];
    library.Get<PlugTypeProc>("PLUGTYPE")(42, buffer);
    EXPECT_EQ(library.Get<PlugDllSizeProc>("PLUGDLLSIZE")(42), 0);
    EXPECT_EQ(library.Get<PlugNextDllProc>("PLUGNEXTDLL")(42, 1, 2, 3, 4), 0);
    auto verify = library.Get<PlugDllVerifyProc>("PLUGDLLVERIFY");
    char company[256] = "Kiv Software", internalName[256], fileVersion[256], description[256];
    uint8_t reference[52] = {};
    // The first call is the accepted one and answers 1. Each of the next two changes a single
    // number, from 1 to 2 or from 0 to 1, and gets 5, so each number is shown to matter by itself.
    EXPECT_EQ(verify(42, 1, 0, reference, company, internalName, fileVersion, description), 1);
    EXPECT_EQ(verify(42, 2, 0, reference, company, internalName, fileVersion, description), 5);
    EXPECT_EQ(verify(42, 1, 1, reference, company, internalName, fileVersion, description), 5);
    library.Get<PlugDestroyProc>("PLUGDESTROY")(42);
    AlHostReleaseHandle(42);
}

}  // namespace

namespace {

// What the Versions page reads from the files of the screen plug-in's side.
TEST(DeliverableVersions, EachFileCarriesItsDescriptionAndVersion) {
    // One row for each file that is built, with the texts its version block must hold. A new
    // version number has to be changed in every row as well as in the files.
    struct Case {
        const char* file;
        const char* description;
        const char* version;
    };
    const Case cases[] = {
        {"kivpro.so", "Kiv Pro Screen Generation Plugin", "1.10"},
        {"kivprost.so", "Kiv Pro Support DLL", "1.10"},
        {"libalchemw.so", "Kiv host plug-in library", "1.10"},
        {"kivhost", "Kiv host stand-in", "1.10"},
        {"kivscr", "Kiv screen file tool", "1.10"},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(KIV_BIN_DIR) + "/" + c.file;
        uint32_t handle = 0;
        // The size is asked for first because the caller provides the buffer. A size of 0 means
        // that there is no version block, and the test stops there before anything is read.
        uint32_t size = win::GetFileVersionInfoSize(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << c.file;
        std::vector<uint8_t> block(size);
        ASSERT_TRUE(win::GetFileVersionInfo(path.c_str(), handle, size, block.data()));
        auto text = [&](const char* key) {
            const void* value = nullptr;
            uint32_t length = 0;
            // The eight hex digits name the language (0409) and the code page (04E4) of the text
            // table. A file whose table has another key gives no text here.
            std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
            // A missing key gives an empty string, so it shows up as a failed comparison below
            // with the file's name, and the remaining files are still checked.
            if (!win::VerQueryValue(block.data(), query.c_str(), &value, &length))
                return std::string();
            return std::string(static_cast<const char*>(value));
        };
        EXPECT_EQ(text("FileDescription"), c.description) << c.file;
        EXPECT_EQ(text("FileVersion"), c.version) << c.file;
        EXPECT_FALSE(text("LegalCopyright").empty()) << c.file;
    }
}

}  // namespace
