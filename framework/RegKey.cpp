/*
 * Holds one registry key and reads checked strings from it. Open replaces the held key only after
 * the new one is open, and QueryStringValue accepts data only after checking its type, size and
 * ending.
 */
#include "RegKey.h"

LONG CRegKey::Open(HKEY hKeyParent, LPCWSTR lpszKeyName, REGSAM samDesired)
{
    HKEY hKey = nullptr;
    LONG lResult = RegOpenKeyExW(hKeyParent, lpszKeyName, 0, samDesired, &hKey);
    if (lResult == ERROR_SUCCESS) {
        // Closing after the open lets hKeyParent be the key held here.
        Close();
        m_hKey = hKey;
    }
    return lResult;
}

LONG CRegKey::Close()
{
    LONG lResult = ERROR_SUCCESS;
    if (m_hKey != nullptr) {
        lResult = RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    return lResult;
}

LONG CRegKey::QueryStringValue(LPCWSTR pszValueName, LPWSTR pszValue, ULONG* pnChars)
{
    if (pszValue == nullptr || pnChars == nullptr || *pnChars == 0)
        return ERROR_INVALID_PARAMETER;
    ULONG nCapacity = *pnChars;
    DWORD dwType = 0;
    DWORD cbData = nCapacity * sizeof(WCHAR);
    LONG lResult = RegQueryValueExW(m_hKey, pszValueName, nullptr, &dwType, reinterpret_cast<LPBYTE>(pszValue), &cbData);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    // The registry does not ensure that stored text is whole or terminated. Eight bytes holding
    // "abc" and a NUL give nChars 4 and pass; eight bytes holding "abcd" fail below.
    if (cbData % sizeof(WCHAR) != 0 || cbData > nCapacity * sizeof(WCHAR))
        return ERROR_INVALID_DATA;
    ULONG nChars = cbData / sizeof(WCHAR);
    if (nChars == 0)
        pszValue[0] = L'\0';
    else if (pszValue[nChars - 1] != L'\0')
        return ERROR_INVALID_DATA;
    *pnChars = nChars;
    return ERROR_SUCCESS;
}
