// Stand-in for the policy library: hands out the simulated notebook's policy bytes.
#include "NotebookState.h"

extern "C" __declspec(dllexport) int GetBXPolicy(BYTE* pbyPolicy)
{
    DWORD result = notebook::ReadDword(L"PolicyResult", 1);
    notebook::LogCall("GetBXPolicy()=%lu", static_cast<unsigned long>(result));
    if (pbyPolicy != nullptr)
        notebook::ReadBinary(L"Policy", pbyPolicy, 80);
    return static_cast<int>(result);
}
