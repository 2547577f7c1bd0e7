// Test helper: writes its arguments, one a line, to the file named by
// KIV_ARGV_FILE (first to a temporary, then renamed, so a reader never sees
// half of it).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("KIV_ARGV_FILE");
    if (out == nullptr) return 2;
    const std::string temp = std::string(out) + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "w");
    if (file == nullptr) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return std::rename(temp.c_str(), out) == 0 ? 0 : 1;
}
