// Loading a library by its full path, so that a file of the same name in the current
// directory, or anywhere else on the search path, never stands in for it. Works on every
// Windows from Vista on; the newer loader's search flags are not needed.
#pragma once
#include <windows.h>

// Loads the library from the program's own folder or, when it is not there, from the system
// folder. NULL on failure, with the platform's error code of the load that failed last.
HMODULE LoadLibraryBesideProgram(LPCWSTR pszFileName);
// Loads a library of the system from the system folder only.
HMODULE LoadSystemLibrary(LPCWSTR pszFileName);
