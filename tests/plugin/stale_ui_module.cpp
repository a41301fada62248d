// A windows' module left from another version: it says so, and its entry points are never taken.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char* ovrelSignUiModuleVersion() { return "0.9.0.1"; }

extern "C" __attribute__((visibility("default"))) const void* ovrelSignUiModule() { std::abort(); }
