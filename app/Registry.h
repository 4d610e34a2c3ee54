// CRegistry: one registry key with its key and value operations. Most operations record their
// outcome (the registry's result code, the value type and the data size) in the three
// m_...Last... fields, so a caller can look at a FALSE result more closely.
#pragma once
#include "afxwin.h"
#include "Collections.h"
#include "MemFile.h"
#include "Types.h"

class CRegistry : public CObject
{
public:
    // The object works on hRootKey until an open or create stores a key of its own.
    explicit CRegistry(HKEY hRootKey);
    ~CRegistry() override;

    // Opens and creates replace m_hKey without closing what it held: close first.
    // Open records only a failure; OpenPath, OpenSubKey and Create always record.
    BOOL Open(HKEY hRootKey, LPCWSTR pszSubKey);
    BOOL Open(HKEY hRootKey, LPCWSTR pszSubKey, REGSAM samDesired);
    BOOL OpenPath(HKEY hRootKey, LPCWSTR pszSubKey);
    BOOL OpenPath(HKEY hRootKey, LPCWSTR pszSubKey, REGSAM samDesired);
    BOOL OpenSubKey(LPCWSTR pszSubKey);   // the child takes the parent's place in m_hKey
    BOOL Create(HKEY hRootKey, LPCWSTR pszSubKey);
    BOOL Create(HKEY hRootKey, LPCWSTR pszSubKey, REGSAM samDesired);
    void Close();

    // The name of the sub-key at dwIndex; FALSE at the end of the list, for a name of 100
    // characters or more and on any failure, the string then unchanged. Records nothing.
    BOOL EnumKey(CString& strName, DWORD dwIndex);
    // Deletes hRootKey\pszSubKey, which must have no sub-keys; not through m_hKey.
    BOOL DeleteSubKey(HKEY hRootKey, LPCWSTR pszSubKey);

    BOOL ValueExists(LPCWSTR pszName);
    BOOL WriteDword(LPCWSTR pszName, DWORD dwValue);
    BOOL SetDword(LPCWSTR pszName, DWORD dwValue);   // WriteDword without recording
    BOOL WriteString(LPCWSTR pszName, LPCWSTR pszValue);
    // Any value of up to 4 bytes, whatever its type; a shorter value fills the low bytes and
    // leaves the high bytes 0.
    BOOL ReadDword(LPCWSTR pszName, DWORD& dwValue);
    // Any value of up to 200 bytes, whatever its type, taken as UTF-16 up to the first NUL.
    BOOL ReadString(LPCWSTR pszName, CString& strValue);
    BOOL DeleteValue(LPCWSTR pszName);

    // Collections, rectangles and points as REG_BINARY values in the archive's layout. A
    // rectangle is stored as the five double words top, bottom, left, right, 0 and a point as
    // x, y, 0, 0, 0. The reads take at most 4096 bytes (30 for a rectangle, 40 for a point);
    // a REG_BINARY value that ends early raises CArchiveException(endOfFile), a rectangle or
    // point with too few elements CInvalidArgException, and memory that cannot be had
    // CMemoryException: these reach the caller.
    BOOL WriteCollection(LPCWSTR pszName, CByteArray& array);
    BOOL WriteCollection(LPCWSTR pszName, CWordArray& array);
    BOOL WriteCollection(LPCWSTR pszName, CDWordArray& array);
    BOOL WriteCollection(LPCWSTR pszName, CStringArray& array);
    BOOL WriteCollection(LPCWSTR pszName, CStringList& list);
    BOOL WriteRect(LPCWSTR pszName, const CRect& rect);
    BOOL WritePoint(LPCWSTR pszName, CPoint* const& pPoint);
    BOOL ReadStringList(LPCWSTR pszName, CStringList& list);
    // The array keeps its element count: stored elements beyond it are dropped, missing ones
    // are 0 (empty strings).
    BOOL ReadByteArray(LPCWSTR pszName, CByteArray& array);
    BOOL ReadWordArray(LPCWSTR pszName, CWordArray& array);
    BOOL ReadDWordArray(LPCWSTR pszName, CDWordArray& array);
    BOOL ReadStringArray(LPCWSTR pszName, CStringArray& array);
    BOOL ReadRect(LPCWSTR pszName, CRect* const& pRect);
    BOOL ReadPoint(LPCWSTR pszName, CPoint* const& pPoint);

    LONG m_lLastError = ERROR_SUCCESS;
    DWORD m_dwLastType = 0;
    DWORD m_dwLastSize = 0;
    HKEY m_hKey;
    CString m_strPath;

private:
    void Record(LONG lResult, DWORD dwType, DWORD dwSize);
    BOOL WriteObject(LPCWSTR pszName, CObject& object, SIZE_T nBlockSize, UINT nInitialSize, DWORD dwRecordType);
    template <class LOAD> BOOL ReadCollection(LPCWSTR pszName, LOAD load);
    template <class ARRAY> BOOL ReadArray(LPCWSTR pszName, ARRAY& array);
    LONG ReadStoredDwords(LPCWSTR pszName, SIZE_T nBufferSize, DWORD nLimit, CDWordArray& elements, BOOL& bLoaded);
};
