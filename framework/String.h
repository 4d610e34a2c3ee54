// CString: the framework's wide-character string, a thin value type over std::wstring.
#pragma once
#include <windows.h>
#include <string>

// Wraps a std::wstring so that null pointers and out-of-range positions have defined results in
// most operations. A null LPCWSTR counts as empty text when constructing, assigning, appending or
// comparing. Left, Mid, Right and Find pass their positions through Clamp first. Code that writes
// through GetBuffer must call ReleaseBuffer afterwards, since the length is not updated by itself.
class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCWSTR psz) : m_str(psz ? psz : L"") {}
    // Takes exactly nLength characters, embedded NULs included, so that many must be readable; a
    // null psz gives an empty string whatever the length.
    CString(LPCWSTR psz, int nLength) : m_str(psz ? psz : L"", psz ? static_cast<size_t>(nLength) : 0) {}
    CString(LPCSTR psz);                      // converted from the ANSI code page
    CString(WCHAR ch, int nRepeat = 1) : m_str(static_cast<size_t>(nRepeat), ch) {}
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCWSTR psz) { m_str = psz ? psz : L""; return *this; }

    // The pointer belongs to this string and holds only until the string is changed or destroyed.
    operator LPCWSTR() const { return m_str.c_str(); }
    LPCWSTR GetString() const { return m_str.c_str(); }
    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The index is not checked: it must lie between 0 and the length, where the length itself
    // yields the NUL.
    WCHAR GetAt(int i) const { return m_str[static_cast<size_t>(i)]; }
    WCHAR operator[](int i) const { return GetAt(i); }

    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(LPCWSTR psz) { if (psz) m_str += psz; return *this; }
    CString& operator+=(WCHAR ch) { m_str += ch; return *this; }
    friend CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, LPCWSTR b) { CString r(a); r += b; return r; }
    friend CString operator+(LPCWSTR a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, WCHAR b) { CString r(a); r += b; return r; }

    // Stops at the first NUL, while == between two CStrings compares the full lengths.
    int Compare(LPCWSTR psz) const { return wcscmp(m_str.c_str(), psz ? psz : L""); }
    int CompareNoCase(LPCWSTR psz) const { return _wcsicmp(m_str.c_str(), psz ? psz : L""); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, LPCWSTR b) { return a.Compare(b) != 0; }

    CString Left(int n) const { return CString(m_str.substr(0, Clamp(n))); }
    CString Mid(int first) const { return CString(m_str.substr(Clamp(first))); }
    // A count past the end is cut: Mid(2, 3) of "abcdef" is "cde", Mid(4, 9) is "ef".
    CString Mid(int first, int count) const { return CString(m_str.substr(Clamp(first), static_cast<size_t>(count < 0 ? 0 : count))); }
    // Right(2) of "abc" starts at 3 - 2 = 1 and gives "bc".
    CString Right(int n) const { size_t k = Clamp(n); return CString(m_str.substr(m_str.size() - k)); }
    int Find(WCHAR ch, int start = 0) const { size_t p = m_str.find(ch, Clamp(start)); return p == std::wstring::npos ? -1 : static_cast<int>(p); }
    // psz must not be null here; an empty psz is found at the clamped start.
    int Find(LPCWSTR psz, int start = 0) const { size_t p = m_str.find(psz, Clamp(start)); return p == std::wstring::npos ? -1 : static_cast<int>(p); }

    // Writable buffer of at least nMinLength characters; ReleaseBuffer fixes the length.
    LPWSTR GetBuffer(int nMinLength);
    LPWSTR GetBuffer() { return GetBuffer(GetLength()); }
    void ReleaseBuffer(int nNewLength = -1);

    // String nID of the framework's resource module, in the language the platform's resource
    // loader picks for its block; FALSE, and empty, when there is none.
    BOOL LoadString(UINT nID);

    void Format(LPCWSTR pszFormat, ...);
    void FormatV(LPCWSTR pszFormat, va_list args);

    const std::wstring& str() const { return m_str; }

private:
    // Lets Left, Mid and Right take over the substring without copying it.
    explicit CString(std::wstring&& s) : m_str(std::move(s)) {}
    // Keeps positions within 0 to the length, so substr cannot throw out_of_range: for "abc", -2
    // becomes 0 and 9 becomes 3.
    size_t Clamp(int n) const { return n < 0 ? 0 : (static_cast<size_t>(n) > m_str.size() ? m_str.size() : static_cast<size_t>(n)); }
    std::wstring m_str;
};
