// A policy library that lacks the GetBXPolicy export, for the start-up fault tests.
#include <windows.h>

extern "C" __declspec(dllexport) int GetPolicyOfSomethingElse(BYTE*)
{
    return 1;
}
