/*
 * Keeps the simulated state in one registry key and appends calls to an optional log file. Each
 * function opens the key, does one job and closes it again, so nothing is cached and a change made
 * from outside is seen by the next call. Failures are silent: reads give the fallback or zeros,
 * writes and logging do nothing.
 */
#include "NotebookState.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace notebook {

namespace {

// Creates the key when it is absent, even for a read. The caller must close the handle; null means
// failure.
HKEY OpenState(REGSAM access)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kStateKey, 0, nullptr, 0, access, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

} // namespace

DWORD ReadDword(const wchar_t* name, DWORD fallback)
{
    DWORD value = fallback, cb = sizeof(value), type = 0;
    HKEY hKey = OpenState(KEY_QUERY_VALUE);
    if (hKey == nullptr)
        return fallback;
    // A failed query or a wrong type may leave other bytes in value, so the fallback is set again.
    if (RegQueryValueExW(hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) != ERROR_SUCCESS || type != REG_DWORD)
        value = fallback;
    RegCloseKey(hKey);
    return value;
}

void WriteDword(const wchar_t* name, DWORD value)
{
    HKEY hKey = OpenState(KEY_SET_VALUE);
    if (hKey == nullptr)
        return;
    RegSetValueExW(hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(hKey);
}

void ReadBinary(const wchar_t* name, BYTE* buffer, DWORD cb)
{
    // Zeroed first, so every early exit leaves a defined buffer.
    memset(buffer, 0, cb);
    HKEY hKey = OpenState(KEY_QUERY_VALUE);
    if (hKey == nullptr)
        return;
    DWORD size = 0, type = 0;
    if (RegQueryValueExW(hKey, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY && size > 0) {
        BYTE stored[1024];
        DWORD got = sizeof(stored);
        // A value above 1024 bytes is ignored and reads as zeros. With 20 bytes stored and 80
        // asked for, 20 are copied and 60 stay 0.
        if (size <= sizeof(stored) && RegQueryValueExW(hKey, name, nullptr, &type, stored, &got) == ERROR_SUCCESS)
            memcpy(buffer, stored, got < cb ? got : cb);
    }
    RegCloseKey(hKey);
}

void WriteBinary(const wchar_t* name, const BYTE* data, DWORD cb)
{
    HKEY hKey = OpenState(KEY_SET_VALUE);
    if (hKey == nullptr)
        return;
    RegSetValueExW(hKey, name, 0, REG_BINARY, data, cb);
    RegCloseKey(hKey);
}

void LogCall(const char* format, ...)
{
    wchar_t path[MAX_PATH] = L"";
    // Holds back one character of the zeroed array, since registry strings may lack their
    // terminator.
    DWORD cb = sizeof(path) - sizeof(wchar_t), type = 0;
    HKEY hKey = OpenState(KEY_QUERY_VALUE);
    if (hKey == nullptr)
        return;
    LONG rc = RegQueryValueExW(hKey, L"CallLog", nullptr, &type, reinterpret_cast<BYTE*>(path), &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS || type != REG_SZ || path[0] == L'\0')
        return;

    char line[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof(line) - 2, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the full length even when it cuts the text. A result of 300 becomes 253,
    // the newline goes to index 253 and 254 bytes are written.
    if (n > static_cast<int>(sizeof(line)) - 3)
        n = static_cast<int>(sizeof(line)) - 3;
    line[n++] = '\n';

    // Append access puts each write at the end of the file, and the sharing flags let other
    // processes keep the log open.
    HANDLE hFile = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(hFile, line, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(hFile);
}

} // namespace notebook
