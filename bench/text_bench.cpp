// Text processing against its floor.
//
// A text template of 1 MB, dense with macros (the caller's record, the board,
// the transfer ratios, the date), is processed by the text plug-in kivprotp.so,
// loaded as kivhost loads it and driven in-process ("SHOW NEWS.TXT"). The floor
// reads the same file and writes exactly the bytes the plug-in wrote, with
// plain read and write.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "bench/hosted_plugin.h"

namespace {

constexpr const char* kTemplateName = "NEWS.TXT";
constexpr const char* kParameters = "SHOW NEWS.TXT";
constexpr size_t kTemplateSize = 1024 * 1024;
constexpr int kFileNumber = 3;

// Lines of words in which about every second word holds a macro.
std::string MakeTemplate(int& macros) {
    static const char* const kLines[] = {
        "Welcome ^USER.HANDLE^ from ^USER.CITY^ in ^USER.COUNTRY^, this is your call "
        "number ^USER.CALLS^ to ^BBS.NAME^.\r\n",
        "Your id is ^USER.ID^ and your ratio ^USER.BYTERATIO^ with ^USER.ULBYTEPERCENT^% "
        "up and ^USER.DLBYTEPERCENT^% down, files ^USER.FILERATIO^.\r\n",
        "Today is day ^TODAY.DAY^ of ^TODAY.YYYY^ (^TODAY.YY^), and ^USER.HANDLE^ has "
        "uploaded ^USER.ULFILES^ files of ^USER.ULBYTES^ bytes.\r\n",
        "Plain words between the macros keep the text readable for the callers of "
        "the board, ^USER.HANDLE^.\r\n",
    };
    std::string text;
    macros = 0;
    for (int i = 0; text.size() < kTemplateSize; ++i) {
        const std::string line = kLines[i % 4];
        text += line;
        for (size_t at = line.find('^'); at != std::string::npos; at = line.find('^', at + 1)) {
            ++macros;
        }
    }
    macros /= 2;
    return text;
}

constexpr size_t kBlock = 64 * 1024;

// What no text processing can avoid: the template read in blocks, and the
// plug-in's output bytes, exactly those, written in one go.
void FloorText(const std::string& output, size_t& written) {
    static char in[kBlock];
    const int input = ::open(kTemplateName, O_RDONLY | O_CLOEXEC);
    while (::read(input, in, sizeof in) > 0) {
    }
    ::close(input);
    const int file = ::open("floor.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const ssize_t n = ::write(file, output.data(), output.size());
    if (n < 0) std::perror("floor.txt");
    written = n > 0 ? static_cast<size_t>(n) : 0;
    ::close(file);
}

struct Setup {
    kivbench::TempDir root{"kivbench-text"};
    kivbench::HostedPlugin plugin;
    int macros = 0;
    size_t outputSize = 0;
    std::string output;  // what the plug-in wrote, for the floor's write
    std::string error;

    Setup() {
        const auto windir = root.Path() / "windir";
        const auto dir = root.Path() / "board";
        std::filesystem::create_directories(windir);
        std::filesystem::create_directories(dir);
        kivbench::WriteFile(windir / "win.ini",
                            "[intl]\r\niDate=1\r\nsDate=.\r\niTime=1\r\nsTime=:\r\n");
        ::setenv("KIV_WINDIR", windir.c_str(), 1);
        // The system clock, as on a board: no KIV_NOW.
        ::unsetenv("KIV_NOW");
        std::filesystem::current_path(dir);
        kivbench::WriteFile(dir / kTemplateName, MakeTemplate(macros));
        if (!plugin.Load("KIVPROTP.DLL", kFileNumber, error)) return;
        if (plugin.Run(kParameters) != 2 || plugin.handedOver != 1) {
            error = "the plug-in did not process the template";
            return;
        }
        output = kivbench::ReadFile(dir / "ktp00003.TXT");
        if (output.empty()) output = kivbench::ReadFile(dir / "ktp00003.txt");
        outputSize = output.size();
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void TextProcessing(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    kivbench::CpuTimes times(state);
    for (auto _ : state) benchmark::DoNotOptimize(setup.plugin.Run(kParameters));
    times.Stop();
    static const int64_t peak = kivbench::ChildPeakGrowthKb([&] { setup.plugin.Run(kParameters); });
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.counters["macros"] = static_cast<double>(setup.macros);
    state.counters["output_bytes"] = static_cast<double>(setup.outputSize);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTemplateSize));
}

void TextProcessing_Floor(benchmark::State& state) {
    Setup& setup = TheSetup();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    size_t written = 0;
    kivbench::CpuTimes times(state);
    for (auto _ : state) FloorText(setup.output, written);
    times.Stop();
    static const int64_t peak =
        kivbench::ChildPeakGrowthKb([&] { FloorText(setup.output, written); });
    state.counters["peak_kb"] = static_cast<double>(peak);
    state.counters["output_bytes"] = static_cast<double>(written);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTemplateSize));
}

BENCHMARK(TextProcessing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(kivbench::AddMinimum);
BENCHMARK(TextProcessing_Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(kivbench::AddMinimum);

}  // namespace

int main(int argc, char** argv) {
    kivbench::SetGoal("TextProcessing", 2.0);
    return kivbench::Main(argc, argv);
}
