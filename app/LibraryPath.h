// Loading a library by the full path of each folder that is searched, so that a file of the
// same name in the current directory never stands in for it. Works on every Windows from
// Vista on; the newer loader's search flags are not needed.
#pragma once
#include <windows.h>

// Loads the library from the first of these folders that holds it, the platform's standard
// search for a process that called SetDllDirectory, without the current directory: the
// program's own folder, the system folder, the 16-bit system folder, the Windows folder, then
// each absolute folder named on PATH, in order. NULL on failure, with the platform's error
// code of the load of the copy found, or ERROR_MOD_NOT_FOUND when no folder holds one.
HMODULE LoadLibraryFromSearchPath(LPCWSTR pszFileName);
// Loads a library of the system from the system folder only.
HMODULE LoadSystemLibrary(LPCWSTR pszFileName);
