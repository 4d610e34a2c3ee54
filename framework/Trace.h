// The program's one trace function: a line on the debugger output stream.
#pragma once
#include <windows.h>

// Formats with Microsoft printf semantics (%s is a wide string) into a fixed buffer and
// writes the result with OutputDebugStringW. Lines longer than 1023 characters are cut.
void Trace(LPCWSTR pszFormat, ...);
