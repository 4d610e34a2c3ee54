// CRegKey: one open registry key, closed by the holder on every path.
#pragma once
#include <windows.h>

class CRegKey
{
public:
    CRegKey() = default;
    ~CRegKey() { Close(); }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    // Opens hKeyParent\lpszKeyName. On success the key held before is closed and the new one
    // held; on failure the key held before stays.
    LONG Open(HKEY hKeyParent, LPCWSTR lpszKeyName, REGSAM samDesired = KEY_READ | KEY_WRITE);
    LONG Close();

    // Reads a REG_SZ or REG_EXPAND_SZ value (unexpanded) into pszValue, whose capacity in
    // characters, NUL included, *pnChars gives. Succeeds only when the data fits, is a whole
    // number of characters and, unless empty, ends in a NUL; pszValue then holds a
    // NUL-terminated text and *pnChars the characters stored, NUL included (0 for an empty
    // value). Wrong type or form: ERROR_INVALID_DATA; too long: ERROR_MORE_DATA.
    LONG QueryStringValue(LPCWSTR pszValueName, LPWSTR pszValue, ULONG* pnChars);

    operator HKEY() const { return m_hKey; }

    HKEY m_hKey = nullptr;
};
