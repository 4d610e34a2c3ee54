/*
 * Holds the longer CString operations: conversion from ANSI, direct buffer access, formatting and
 * loading from string resources. Each one leaves its result in m_str, whose size is the string's
 * length.
 */
#include "String.h"
#include "WinApp.h"
#include <cstdarg>
#include <cstdio>
#include <vector>

CString::CString(LPCSTR psz)
{
    if (psz == nullptr || *psz == '\0')
        return;
    int n = MultiByteToWideChar(CP_ACP, 0, psz, -1, nullptr, 0);
    if (n <= 1)
        return;
    // n counts the NUL: "abc" gives 4, so three characters are kept and the NUL falls on the
    // string's own terminator.
    m_str.resize(static_cast<size_t>(n - 1));
    MultiByteToWideChar(CP_ACP, 0, psz, -1, m_str.data(), n);
}

LPWSTR CString::GetBuffer(int nMinLength)
{
    if (nMinLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first NUL, searched for no further than the buffer's size.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(wcsnlen(m_str.c_str(), m_str.size()));
    m_str.resize(static_cast<size_t>(nNewLength));
}

void CString::Format(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCWSTR pszFormat, va_list args)
{
    // Microsoft semantics (%s is a wide string here), as the framework's own Format has.
    va_list probe;
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the second
    // pass.
    va_copy(probe, args);
    int n = _vscwprintf(pszFormat, probe);
    va_end(probe);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // A separate buffer lets the arguments point into this same string.
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1);
    _vsnwprintf(buffer.data(), buffer.size(), pszFormat, args);
    buffer[static_cast<size_t>(n)] = L'\0';
    m_str.assign(buffer.data(), static_cast<size_t>(n));
}

BOOL CString::LoadString(UINT nID)
{
    m_str.clear();
    // Strings are stored sixteen to a block, each as a length followed by that many characters.
    HINSTANCE hInst = AfxGetResourceHandle();
    // String 35 is in block 35 / 16 + 1 = 3, at entry 35 % 16 = 3, so three entries are skipped
    // below.
    HRSRC hRes = ::FindResourceW(hInst, MAKEINTRESOURCEW(nID / 16 + 1), RT_STRING);
    HGLOBAL hData = hRes != nullptr ? ::LoadResource(hInst, hRes) : nullptr;
    const WCHAR* p = hData != nullptr ? static_cast<const WCHAR*>(::LockResource(hData)) : nullptr;
    if (p == nullptr)
        return FALSE;
    const WCHAR* pEnd = p + ::SizeofResource(hInst, hRes) / sizeof(WCHAR);
    for (UINT i = nID % 16; i > 0 && p < pEnd; --i)
        p += 1 + *p;
    if (p >= pEnd || *p == 0 || *p > pEnd - p - 1)
        return FALSE;   // absent, or a block cut short
    // Resource strings need not end in a NUL, so the length is passed.
    m_str.assign(p + 1, *p);
    return TRUE;
}
