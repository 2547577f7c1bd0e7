// A small library with a version resource, named by the test plug-in as its
// companion file.
extern "C" int KivCompanionProbe() { return 1; }
