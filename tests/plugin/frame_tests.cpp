// The plug-in frame through its exports, with a test plug-in linked to it
// the way kivpro and kivprotp are: the frame's objects and ThisPluginModule().
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/alchemw/alchemw_host.h"
#include "platform/version.h"
#include "plugin/alchemw.h"
#include "plugin/plugin.h"
#include "plugin/plugin_module.h"
#include "testing/temp_dir.h"

extern "C" {
// C linkage puts no parameter types into the symbol names, so the linker would not notice a
// signature here that differs from the definition.
int16_t PLUGTYPE(uint32_t handle, char* buffer);
int16_t PLUGPROCESS(uint32_t handle);
void PLUGDESTROY(uint32_t handle);
int16_t PLUGUNIQUE(uint32_t, uint32_t, uint32_t);
int16_t PLUGDIALOG(uint32_t handle, uint16_t w);
int16_t PLUGBUTTON(uint32_t handle, uint16_t w);
int16_t PLUGDATA(uint32_t handle, uint16_t w, uint32_t d);
int16_t PLUGMOUSE(uint32_t handle, uint16_t a, uint16_t b, uint16_t c);
int32_t PLUGDLLSIZE(uint32_t handle);
int16_t PLUGNEXTDLL(uint32_t handle, uint32_t d1, uint16_t w1, uint32_t d2, uint16_t w2);
// The company buffer works both ways: it brings in the expected company and comes back holding the
// one found in the file.
int16_t PLUGDLLVERIFY(uint32_t handle, uint16_t count, uint32_t flag, const void* reference,
                      char* company, char* internalName, char* fileVersion, char* description);
int16_t PLUGCOMMAND(uint32_t handle, uint32_t d, uint16_t w);
int16_t PLUGBROADCAST(uint32_t handle, const uint8_t* message, uint16_t w);
void PLUGACTIVATE(uint32_t handle, uint16_t w);
void PLUGPAINT(uint32_t handle, uint16_t w1, uint16_t w2, uint32_t d);
void PLUGRESIZE(uint32_t handle, uint16_t w1, uint16_t w2);
int16_t PLUGRECEIVE(uint32_t handle, uint32_t d1, uint16_t w, uint32_t d2);
}

namespace {

// What the test plug-in was asked, and how it answers.
struct Probe {
    // The frame creates the plug-in through a function that receives just a handle, so tests pass
    // their settings and read results through one global of this type.
    int16_t type = 1;
    const char* typeText = "type text";
    // DllName() hands out a pointer into this string, so assigning a new name can invalidate a
    // pointer obtained earlier.
    std::string dllName;
    bool failCreation = false;
    bool notifyOnClose = false;
    bool created = false;
    int destroyed = 0;
    std::vector<std::string> calls;
};
Probe probe;

// Data, Mouse and NextDll note their arguments and then return the base class's answer, so
// recording does not alter the result the caller sees. Paint has no result and just records.
class TestPlugin : public Plugin {
  public:
    explicit TestPlugin(uint32_t handle) : Plugin(handle) {
        // Copied once, at construction: changing the probe later affects new instances, not live
        // ones.
        notifyHostOnClose = probe.notifyOnClose;
    }
    ~TestPlugin() override { ++probe.destroyed; }
    void Created() override { probe.created = true; }
    const char* TypeText() override { return probe.typeText; }
    // Read from the probe at call time, so a test can rename the companion file of a live
    // instance.
    const char* DllName() override { return probe.dllName.c_str(); }
    void SecondText(char* buffer) override { std::strcpy(buffer, "second"); }
    int16_t Type() override { return probe.type; }
    int16_t Data(uint32_t d, uint16_t w) override {
        probe.calls.push_back("Data " + std::to_string(d) + " " + std::to_string(w));
        return Plugin::Data(d, w);
    }
    int16_t Mouse(uint16_t a, uint16_t b, uint16_t c) override {
        probe.calls.push_back("Mouse " + std::to_string(a) + " " + std::to_string(b) + " " +
                              std::to_string(c));
        return Plugin::Mouse(a, b, c);
    }
    int16_t NextDll(uint32_t d1, uint16_t w1, uint32_t d2, uint16_t w2) override {
        probe.calls.push_back("NextDll " + std::to_string(d1) + " " + std::to_string(w1) + " " +
                              std::to_string(d2) + " " + std::to_string(w2));
        return Plugin::NextDll(d1, w1, d2, w2);
    }
    void Paint(uint16_t w1, uint16_t w2, uint32_t d) override {
        probe.calls.push_back("Paint " + std::to_string(w1) + " " + std::to_string(w2) + " " +
                              std::to_string(d));
    }
};

Plugin* NewTestPlugin(uint32_t handle) {
    // A null return stands for failed creation. Otherwise the new object passes to the frame,
    // which deletes it on PLUGDESTROY; the destructor's counter shows this.
    if (probe.failCreation) return nullptr;
    return new TestPlugin(handle);
}

}  // namespace

// Defined outside the unnamed namespace because the frame links to this symbol. The name and the
// two numbers reappear in the status text as "Test Plugin 2.5".
const PluginModule& ThisPluginModule() {
    static const PluginModule module = {"Test Plugin", 2, 5, &NewTestPlugin};
    return module;
}

namespace {

struct HostRecord {
    std::vector<std::string> status;
    std::vector<uint32_t> closing;
};

class PluginFrame : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        TempWindirTest::SetUp();
        // The probe is global and would otherwise carry settings, recorded calls and the destroyed
        // count over from the previous test.
        probe = Probe();
        record = HostRecord();
        AlHostCallbacks callbacks{};
        // The callbacks are plain function pointers, so their lambdas cannot capture; the record
        // reaches them as the context argument.
        callbacks.context = &record;
        callbacks.statusText = [](void* context, uint32_t, const char* text) {
            static_cast<HostRecord*>(context)->status.push_back(text);
        };
        callbacks.instanceClosing = [](void* context, uint32_t handle) {
            static_cast<HostRecord*>(context)->closing.push_back(handle);
        };
        AlHostSetCallbacks(&callbacks);
        AlHostCaller caller;
        AlHostDefaultCaller(&caller);
        caller.lineNumber = 4;
        caller.userId = 0x01020304;
        AlHostSetCaller(&caller);
    }
    void TearDown() override {
        // Instances go first, while the callbacks are still set, because destroying one may report
        // its closing into the record. The callbacks are then removed before the record dies with
        // the fixture.
        for (uint32_t handle : created) {
            PLUGDESTROY(handle);
            AlHostReleaseHandle(handle);
        }
        AlHostSetCallbacks(nullptr);
        TempWindirTest::TearDown();
    }

    // Goes through PLUGTYPE as a host would and discards the text. The probe must be set up
    // beforehand, since the constructor reads it. The handle is noted for TearDown, so a test that
    // destroys the instance itself must clear the list.
    TestPlugin* Create(uint32_t handle) {
        char buffer[256];
        PLUGTYPE(handle, buffer);
        created.push_back(handle);
        return static_cast<TestPlugin*>(FindInstance(handle));
    }

    HostRecord record;
    std::vector<uint32_t> created;
};

TEST_F(PluginFrame, PlugTypeCreatesAndAttachesTheInstance) {
    char buffer[256] = "junk";
    EXPECT_EQ(PLUGTYPE(21, buffer), 1);
    // Noted at once, so that TearDown still destroys the instance if the ASSERT below ends the
    // test early.
    created.push_back(21);
    EXPECT_STREQ(buffer, "type text");
    EXPECT_EQ(record.status, std::vector<std::string>{"Test Plugin 2.5 Working..."});
    EXPECT_TRUE(probe.created);
    auto* instance = static_cast<Plugin*>(FindInstance(21));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->HostHandle(), 21u);
}

TEST_F(PluginFrame, PlugTypeBufferByType) {
    char buffer[256];
    probe.typeText = nullptr;
    // Leaves no terminator anywhere in the buffer, so the empty string expected below can only
    // come from the frame.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(PLUGTYPE(22, buffer), 1);
    created.push_back(22);
    EXPECT_STREQ(buffer, "");

    // A type whose low 12 bits are 3: the companion's name, then the second text.
    probe.type = 0x1003;
    probe.dllName = "KIVX.DLL";
    // 0x1003 & 0x0FFF is 3, which selects the two-string form, yet the result is the full type
    // with its upper bits.
    EXPECT_EQ(PLUGTYPE(23, buffer), 0x1003);
    created.push_back(23);
    EXPECT_STREQ(buffer, "KIVX.DLL");
    // The second string starts right after the first one's terminator, here at offset 8 + 1 = 9.
    EXPECT_STREQ(buffer + std::strlen("KIVX.DLL") + 1, "second");
}

TEST_F(PluginFrame, InstanceThatCannotBeMadeAttachesNothing) {
    probe.failCreation = true;
    char buffer[256] = "junk";
    // The handle is not added to the created list, as no instance was attached. The old text must
    // still be cleared and no status sent.
    EXPECT_EQ(PLUGTYPE(24, buffer), 0);
    EXPECT_EQ(FindInstance(24), nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(record.status.empty());
}

TEST_F(PluginFrame, EntryPointsWithoutAnInstanceAnswerTheBaseResults) {
    EXPECT_EQ(PLUGUNIQUE(1, 2, 3), 1);
    EXPECT_EQ(PLUGUNIQUE(0, 0, 0), 1);
    // No instance is ever attached to handle 99 in this test, so these are the frame's own
    // fallback answers. They are not uniformly zero: PLUGDIALOG and PLUGCOMMAND give 2, several
    // others 1.
    EXPECT_EQ(PLUGPROCESS(99), 0);
    EXPECT_EQ(PLUGDIALOG(99, 1), 2);
    EXPECT_EQ(PLUGBUTTON(99, 1), 1);
    EXPECT_EQ(PLUGDATA(99, 1, 2), 0);
    EXPECT_EQ(PLUGMOUSE(99, 1, 2, 3), 1);
    EXPECT_EQ(PLUGDLLSIZE(99), 0);
    EXPECT_EQ(PLUGNEXTDLL(99, 1, 2, 3, 4), 0);
    EXPECT_EQ(PLUGCOMMAND(99, 1, 2), 2);
    EXPECT_EQ(PLUGRECEIVE(99, 1, 2, 3), 1);
    const uint8_t message[4] = {3, 0, 0, 0};
    EXPECT_EQ(PLUGBROADCAST(99, message, 0), 1);
    PLUGACTIVATE(99, 1);
    PLUGPAINT(99, 1, 2, 3);
    PLUGRESIZE(99, 1, 2);
    PLUGDESTROY(99);
    EXPECT_EQ(probe.destroyed, 0);
}

// The results equal those given without an instance, so they cannot prove forwarding; the recorded
// calls do. Values above 65535 sit in the 32-bit arguments to expose narrowing or a swap: 70000
// cut to 16 bits would be recorded as 4464.
TEST_F(PluginFrame, EntryPointsForwardToTheInstance) {
    Create(25);
    EXPECT_EQ(PLUGPROCESS(25), 0);
    EXPECT_EQ(PLUGDIALOG(25, 7), 2);
    EXPECT_EQ(PLUGBUTTON(25, 7), 1);
    EXPECT_EQ(PLUGDATA(25, 7, 70000), 0);
    EXPECT_EQ(PLUGMOUSE(25, 1, 2, 3), 1);
    EXPECT_EQ(PLUGNEXTDLL(25, 100000, 2, 300000, 4), 0);
    EXPECT_EQ(PLUGCOMMAND(25, 1, 2), 2);
    EXPECT_EQ(PLUGRECEIVE(25, 1, 2, 3), 1);
    PLUGPAINT(25, 5, 6, 80000);
    // PLUGDATA hands the 32-bit value first.
    EXPECT_EQ(probe.calls,
              (std::vector<std::string>{"Data 70000 7", "Mouse 1 2 3", "NextDll 100000 2 300000 4",
                                        "Paint 5 6 80000"}));
}

TEST_F(PluginFrame, DestroyTellsTheHostOnlyWhenAsked) {
    Create(26);
    PLUGDESTROY(26);
    // Keeps TearDown from destroying the instance a second time, which also means the handle must
    // be released by hand below.
    created.clear();
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_TRUE(record.closing.empty());
    AlHostReleaseHandle(26);

    probe.notifyOnClose = true;
    // A new instance is needed here, because the flag set above is read in the constructor.
    Create(27);
    PLUGDESTROY(27);
    created.clear();
    AlHostReleaseHandle(27);
    EXPECT_EQ(record.closing, std::vector<uint32_t>{27});
}

// A broadcast entry with its key, user id and line number.
std::vector<uint8_t> Entry(uint32_t key, uint32_t userId, uint8_t line, uint8_t fill) {
    std::vector<uint8_t> entry(tagAlBroadEnter::kSize, fill);
    for (int i = 0; i < 4; ++i) {
        // Both numbers are stored low byte first: the key in bytes 0 to 3, the user id in bytes 4
        // to 7. User 0x01020304 becomes 04 03 02 01. Bytes after the line number at 8 keep the
        // fill value.
        entry[i] = static_cast<uint8_t>(key >> (8 * i));
        entry[4 + i] = static_cast<uint8_t>(userId >> (8 * i));
    }
    entry[8] = line;
    return entry;
}

std::vector<uint32_t> Keys(const Plugin& plugin) {
    std::vector<uint32_t> keys;
    // Keeps the order of the list, so comparing the result checks the sequence as well as the
    // contents.
    for (const tagAlBroadEnter& entry : plugin.BroadcastEntries()) keys.push_back(entry.Key());
    return keys;
}

TEST_F(PluginFrame, BroadcastKeepsTheEntryList) {
    TestPlugin* plugin = Create(28);
    ASSERT_NE(plugin, nullptr);

    // Kind 1: a count and that many entries.
    std::vector<uint8_t> list{1, 2, 0};
    // The list starts with the kind, 1, and a two-byte count, low byte first: 2, 0 means two
    // entries. The entries follow directly from offset 3.
    for (auto& entry : {Entry(10, 5, 1, 0xA1), Entry(11, 6, 2, 0xA2)})
        list.insert(list.end(), entry.begin(), entry.end());
    EXPECT_EQ(PLUGBROADCAST(28, list.data(), 0), 1);
    EXPECT_EQ(Keys(*plugin), (std::vector<uint32_t>{10, 11}));
    // Byte 112 lies beyond the fields that Entry() sets, so it holds the first entry's fill.
    EXPECT_EQ(plugin->BroadcastEntries().front().bytes[112], 0xA1);  // kept byte for byte

    // Kind 2: one entry, unless it is about this very line and caller.
    auto addOne = [&](const std::vector<uint8_t>& entry) {
        std::vector<uint8_t> message{2};
        message.insert(message.end(), entry.begin(), entry.end());
        return PLUGBROADCAST(28, message.data(), 0);
    };
    // Line and user must both match the caller from SetUp for an entry to be dropped; the next two
    // differ in one of them and stay. The result is 1 either way, so only the key list tells the
    // cases apart.
    EXPECT_EQ(addOne(Entry(12, 0x01020304, 4, 0)), 1);  // own line and user: not kept
    EXPECT_EQ(addOne(Entry(13, 0x01020304, 5, 0)), 1);  // another line
    EXPECT_EQ(addOne(Entry(14, 0x01020305, 4, 0)), 1);  // another user
    EXPECT_EQ(Keys(*plugin), (std::vector<uint32_t>{10, 11, 13, 14}));

    // Kind 3: the first entry with the key goes; an unknown key removes nothing.
    const uint8_t removeEleven[5] = {3, 11, 0, 0, 0};
    const uint8_t removeUnknown[5] = {3, 99, 0, 0, 0};
    // The key follows the kind in four bytes, low byte first, so 11, 0, 0, 0 is key 11. The list
    // 10, 11, 13, 14 becomes 10, 13, 14, and key 99 then leaves it as it is.
    EXPECT_EQ(PLUGBROADCAST(28, removeEleven, 0), 1);
    EXPECT_EQ(PLUGBROADCAST(28, removeUnknown, 0), 1);
    EXPECT_EQ(Keys(*plugin), (std::vector<uint32_t>{10, 13, 14}));

    // Any other kind does nothing.
    const uint8_t other[5] = {4, 10, 0, 0, 0};
    // Key 10 is in the list, so treating this kind as a removal by mistake would show.
    EXPECT_EQ(PLUGBROADCAST(28, other, 0), 1);
    EXPECT_EQ(Keys(*plugin), (std::vector<uint32_t>{10, 13, 14}));
}

TEST_F(PluginFrame, CompanionFileSize) {
    Create(29);
    EXPECT_EQ(PLUGDLLSIZE(29), 0);  // no companion file named
    kivtest::WriteText(work / "companion.bin", std::string(1234, 'z'));
    // The same instance is asked again after each renaming, so the size must be worked out per
    // call and not remembered. A missing file gives 0, just like no name.
    probe.dllName = (work / "companion.bin").string();
    EXPECT_EQ(PLUGDLLSIZE(29), 1234);
    probe.dllName = (work / "missing.bin").string();
    EXPECT_EQ(PLUGDLLSIZE(29), 0);
}

// A reference version record: file version high and low parts at offsets 8 and 12.
win::VS_FIXEDFILEINFO Reference(uint32_t high, uint32_t low) {
    win::VS_FIXEDFILEINFO info{};
    info.dwSignature = 0xFEEF04BD;
    // Each part packs two 16-bit numbers, the upper one first: 0x0001000A is 1.10 and 0x00010014
    // is 1.20, since 0x14 is 20.
    info.dwFileVersionMS = high;
    info.dwFileVersionLS = low;
    return info;
}

struct VersionTexts {
    char company[kVersionTextSize] = "";
    char internalName[kVersionTextSize] = "";
    char fileVersion[kVersionTextSize] = "";
    char description[kVersionTextSize] = "";
};

int16_t Verify(uint32_t handle, const win::VS_FIXEDFILEINFO* reference, const char* company,
               VersionTexts& texts, uint16_t count = 1, uint32_t flag = 0) {
    // Fills the in-out company buffer before the call, cutting a longer name to the buffer's size.
    // The defaults, count 1 and flag 0, form a request the frame accepts.
    std::snprintf(texts.company, sizeof texts.company, "%s", company);
    return PLUGDLLVERIFY(handle, count, flag, reference, texts.company, texts.internalName,
                         texts.fileVersion, texts.description);
}

TEST_F(PluginFrame, VersionCheckOfTheCompanionFile) {
    Create(30);
    probe.dllName = KIV_COMPANION_FILE;  // version 1.20.0.5, "Kiv Software"
    struct Case {
        uint32_t high;
        uint32_t low;
        const char* company;
        int16_t result;
    };
    // The file's parts are 0x00010014 and 5. A reference low part of 0 makes the file newer, but
    // 6, which makes it older, still counts as equal. The last row has a reference that would give
    // kVersionNewerHigh, so the company is judged before the version.
    const Case cases[] = {
        {0x0001000A, 0, "Kiv Software", kVersionNewerHigh},   // reference 1.10, file 1.20
        {0x00020000, 0, "Kiv Software", kVersionOlderMajor},  // reference 2.0
        {0x00010014, 0, "Kiv Software", kVersionNewerLow},    // same high, lower low part
        {0x00010014, 5, "KIV SOFTWARE", kVersionEqual},       // company without regard to case
        {0x00010014, 6, "kiv software", kVersionEqual},
        {0x0001000A, 0, "Alpha Soft", kVersionOtherCompany},
    };
    for (const Case& c : cases) {
        win::VS_FIXEDFILEINFO reference = Reference(c.high, c.low);
        VersionTexts texts;
        EXPECT_EQ(Verify(30, &reference, c.company, texts), c.result) << c.company << c.high;
        // The texts come from the file whatever the verdict, even when the company passed in was a
        // different one.
        EXPECT_STREQ(texts.company, "Kiv Software");
        EXPECT_STREQ(texts.fileVersion, "1.20.0.5");
        EXPECT_STREQ(texts.description, "Kiv Companion Test Library");
        EXPECT_STREQ(texts.internalName, "KIVCOMP");
    }

    // No reference record: no information, but the strings are copied.
    VersionTexts texts;
    EXPECT_EQ(Verify(30, nullptr, "", texts), kVersionNoInformation);
    EXPECT_STREQ(texts.description, "Kiv Companion Test Library");

    // A bad request is answered before the file is looked at.
    win::VS_FIXEDFILEINFO reference = Reference(0x00010014, 5);
    // The file, reference and company are those of an equal match, so the count of 2, and then the
    // flag of 1, alone cause the refusal.
    EXPECT_EQ(Verify(30, &reference, "Kiv Software", texts, 2, 0), kVersionBadRequest);
    EXPECT_EQ(Verify(30, &reference, "Kiv Software", texts, 1, 1), kVersionBadRequest);
}

TEST_F(PluginFrame, VersionCheckOfTheSuitesOwnFiles) {
    Create(31);
    VersionTexts texts;
    win::VS_FIXEDFILEINFO reference = Reference(0x0001000A, 0);

    // The suite's plug-ins name no companion file.
    EXPECT_EQ(Verify(31, &reference, "Kiv Software", texts), kVersionNoInformation);
    // With no companion named, a count of 0 still gives kVersionBadRequest rather than
    // kVersionNoInformation, so the request is checked first.
    EXPECT_EQ(Verify(31, &reference, "Kiv Software", texts, 0, 0), kVersionBadRequest);

    // A file of the suite: kivprost carries version 1.10.
    probe.dllName = std::string(KIV_BIN_DIR) + "/kivprost.so";
    // The reference 0x0001000A with low part 0 is 1.10, matching this file. Its version text has
    // two numbers, not four as in the companion library.
    EXPECT_EQ(Verify(31, &reference, "Kiv Software", texts), kVersionEqual);
    EXPECT_STREQ(texts.description, "Kiv Pro Support DLL");
    EXPECT_STREQ(texts.fileVersion, "1.10");

    // A file without version information.
    kivtest::WriteText(work / "plain.txt", "no resource here");
    probe.dllName = (work / "plain.txt").string();
    // The file exists but has no version resource, and the answer is the same as when no file is
    // named.
    EXPECT_EQ(Verify(31, &reference, "Kiv Software", texts), kVersionNoInformation);
}

}  // namespace
