// Stands in for a program the collector starts (DODOZE.EXE, DIREZI.EXE, the
// text viewer): writes the program path it was started as and each argument,
// one a line, to $KIV_RECORD_DIR/<its file name>.args, whole or not at all.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* dir = std::getenv("KIV_RECORD_DIR");
    if (dir == nullptr || argc < 1) return 2;
    std::string name = argv[0];
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::string target = std::string(dir) + "/" + name + ".args";
    const std::string temp = target + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) return 1;
    for (int i = 0; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    if (std::fclose(out) != 0) return 1;
    return std::rename(temp.c_str(), target.c_str()) == 0 ? 0 : 1;
}
