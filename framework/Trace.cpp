/*
 * Formats one line in a stack buffer for the debugger.
 */
#include "Trace.h"
#include <cstdarg>
#include <cstdio>

void Trace(LPCWSTR pszFormat, ...)
{
    wchar_t line[1024];
    va_list args;
    va_start(args, pszFormat);
    int n = _vsnwprintf(line, 1023, pszFormat, args);
    va_end(args);
    // _vsnwprintf adds no NUL when the text fills or exceeds its limit.
    line[(n < 0 || n > 1023) ? 1023 : n] = L'\0';
    OutputDebugStringW(line);
}
