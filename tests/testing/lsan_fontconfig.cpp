// Qt's font database keeps fontconfig's pattern cache for the life of the
// program; LeakSanitizer reports it at exit. The allocation lies inside
// fontconfig, not in our code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
