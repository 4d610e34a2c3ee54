// A library planted where the program must not look for its libraries (the current
// directory): built under the name of a library that the program loads at run time, it only
// records that it was loaded, as "Loaded(<its file name>)" in the simulated notebook's call
// record. A test that finds the line knows the program took the planted file.
#include "NotebookState.h"
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        WCHAR szPath[MAX_PATH] = {};
        GetModuleFileNameW(hInstance, szPath, MAX_PATH);
        const WCHAR* pszName = wcsrchr(szPath, L'\\');
        notebook::LogCall("Loaded(%ls)", pszName != nullptr ? pszName + 1 : szPath);
    }
    return TRUE;
}
