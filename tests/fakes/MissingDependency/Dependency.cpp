// The library that MissingDependency.dll imports from. It lies in a folder of its own that no
// search reaches, so a copy of MissingDependency.dll exists but cannot be loaded.
#include <windows.h>

extern "C" __declspec(dllexport) int DependencyValue()
{
    return 1;
}
