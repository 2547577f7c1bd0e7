// kivscr's build on its text form taken from the input. What builds must
// dump to a text that builds back to the same bytes, and the dump of the
// input's own bytes must build back to them too.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/kivscr/screen_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const kivscr::BuildResult built = kivscr::BuildScreen(input);
    if (built.ok) {
        const kivscr::BuildResult again = kivscr::BuildScreen(kivscr::DumpScreen(built.screen));
        if (!again.ok || again.screen != built.screen) kivfuzz::Fail("dump of a build differs");
    } else if (built.error.empty()) {
        kivfuzz::Fail("failed build without an error text");
    }

    const kivscr::BuildResult bytes = kivscr::BuildScreen(kivscr::DumpScreen(input));
    if (!bytes.ok || bytes.screen != input) kivfuzz::Fail("dump of the input's bytes differs");
    return 0;
}
