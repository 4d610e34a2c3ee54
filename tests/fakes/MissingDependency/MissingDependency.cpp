// A library that exists but cannot be loaded, because a library it imports from is found
// nowhere: the platform reports it as ERROR_MOD_NOT_FOUND, like a library that is not there.
#include <windows.h>

extern "C" __declspec(dllimport) int DependencyValue();

extern "C" __declspec(dllexport) int MissingDependencyValue()
{
    return DependencyValue();
}
