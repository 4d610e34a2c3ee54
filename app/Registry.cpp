#include "Registry.h"
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// The blocks come from calloc and may be reallocated by CMemFile, which uses the malloc family;
// delete would not match.
struct FreeDeleter
{
    void operator()(void* p) const { free(p); }
};
using Block = std::unique_ptr<BYTE, FreeDeleter>;

// Never returns an empty block: a failed allocation ends in an MFC memory exception, which the
// callers here let through.
Block ZeroedBlock(SIZE_T nSize)
{
    Block block(static_cast<BYTE*>(calloc(nSize, 1)));
    if (!block)
        AfxThrowMemoryException();
    return block;
}

// A stored value larger than this makes the query fail with ERROR_MORE_DATA; the read then returns
// FALSE and leaves the caller's collection untouched.
constexpr DWORD kCollectionReadLimit = 4096;
constexpr UINT kCollectionWriteInitial = 4096;
constexpr SIZE_T kCollectionBufferSize = 8192;
constexpr UINT kMemFileGrowBytes = 16;
constexpr int kArchiveBufferSize = 4096;
// Rectangle and point operations record the fixed types 1 and 2 in place of the value's
// registry type. These are the numbers of REG_SZ and REG_EXPAND_SZ, so the recorded type
// alone does not tell such a record from that of a string value.
constexpr DWORD kRectRecordType = 1;
// Never written to the registry: the value itself is stored as REG_BINARY, and this number goes
// only into the record.
constexpr DWORD kPointRecordType = 2;
// Block and read sizes in bytes: a stored rectangle or point takes 22.
struct FiveDwordSizes
{
    // Bytes allocated, as against nWriteInitial, the capacity the memory file is told of; beyond
    // that it reallocates.
    SIZE_T nWriteBlock;
    UINT nWriteInitial;
    SIZE_T nReadBuffer;
    // Bytes offered to the query; must not exceed nReadBuffer.
    DWORD nReadLimit;
};
// The 22 bytes are a two-byte element count and five DWORDs of four bytes. For a rectangle they
// fit the 30 bytes announced.
constexpr FiveDwordSizes kRectSizes = {60, 30, 60, 30};
// Here 22 bytes exceed the 20 announced, so the file grows by one step of 16 to 36.
constexpr FiveDwordSizes kPointSizes = {40, 20, 40, 40};

} // namespace

// Until a key is opened, the value methods work on the root key itself.
CRegistry::CRegistry(HKEY hRootKey) : m_hKey(hRootKey)
{
}

CRegistry::~CRegistry()
{
    Close();
}

// DeleteRegistryTree depends on this: it reads m_lLastError straight after DeleteSubKey to tell a
// missing key from a real failure.
void CRegistry::Record(LONG lResult, DWORD dwType, DWORD dwSize)
{
    m_lLastError = lResult;
    m_dwLastType = dwType;
    m_dwLastSize = dwSize;
}

BOOL CRegistry::Open(HKEY hRootKey, LPCWSTR pszSubKey)
{
    return Open(hRootKey, pszSubKey, KEY_ALL_ACCESS);
}

// Records only a failure; after a success the record of the previous operation still stands.
// OpenPath records both outcomes.
BOOL CRegistry::Open(HKEY hRootKey, LPCWSTR pszSubKey, REGSAM samDesired)
{
    LONG lResult = RegOpenKeyExW(hRootKey, pszSubKey, 0, samDesired, &m_hKey);
    if (lResult != ERROR_SUCCESS)
        Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::OpenPath(HKEY hRootKey, LPCWSTR pszSubKey)
{
    return OpenPath(hRootKey, pszSubKey, KEY_ALL_ACCESS);
}

BOOL CRegistry::OpenPath(HKEY hRootKey, LPCWSTR pszSubKey, REGSAM samDesired)
{
    // Kept even if the open below fails.
    m_strPath = pszSubKey;
    LONG lResult = RegOpenKeyExW(hRootKey, pszSubKey, 0, samDesired, &m_hKey);
    Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

// The name is relative to the key held now; after a success the value methods work on the sub-key.
BOOL CRegistry::OpenSubKey(LPCWSTR pszSubKey)
{
    LONG lResult = RegOpenKeyExW(m_hKey, pszSubKey, 0, KEY_ALL_ACCESS, &m_hKey);
    Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::Create(HKEY hRootKey, LPCWSTR pszSubKey)
{
    return Create(hRootKey, pszSubKey, KEY_ALL_ACCESS);
}

BOOL CRegistry::Create(HKEY hRootKey, LPCWSTR pszSubKey, REGSAM samDesired)
{
    DWORD dwDisposition = 0;
    // Opens the key if it exists already. The disposition that would tell the two cases apart is
    // not passed on.
    LONG lResult = RegCreateKeyExW(hRootKey, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, samDesired, nullptr,
                                   &m_hKey, &dwDisposition);
    Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

void CRegistry::Close()
{
    if (m_hKey != nullptr) {
        RegCloseKey(m_hKey);
        // Makes a second Close, such as the destructor's after an explicit one, do nothing.
        m_hKey = nullptr;
    }
}

// FALSE stands alike for the end of the list, a failed allocation and a key name or class too long
// for 100 characters with its NUL, so the longest name returned has 99. Nothing is recorded, and
// strName keeps its old content.
BOOL CRegistry::EnumKey(CString& strName, DWORD dwIndex)
{
    constexpr DWORD kChars = 100;
    std::unique_ptr<WCHAR[]> pszName(new (std::nothrow) WCHAR[kChars]);
    std::unique_ptr<WCHAR[]> pszClass(new (std::nothrow) WCHAR[kChars]);
    if (!pszName || !pszClass)
        return FALSE;
    DWORD cchName = kChars;
    DWORD cchClass = kChars;
    FILETIME ftLastWrite;
    LONG lResult = RegEnumKeyExW(m_hKey, dwIndex, pszName.get(), &cchName, nullptr, pszClass.get(), &cchClass, &ftLastWrite);
    if (lResult != ERROR_SUCCESS || cchName >= kChars)
        return FALSE;
    strName = CString(pszName.get(), static_cast<int>(cchName));
    return TRUE;
}

BOOL CRegistry::DeleteSubKey(HKEY hRootKey, LPCWSTR pszSubKey)
{
    // Works from the root passed in, not from m_hKey, and fails for a key that still has sub-keys.
    LONG lResult = RegDeleteKeyW(hRootKey, pszSubKey);
    Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::ValueExists(LPCWSTR pszName)
{
    // With no buffer given, the query succeeds for a value of whatever type and size.
    LONG lResult = RegQueryValueExW(m_hKey, pszName, nullptr, nullptr, nullptr, nullptr);
    Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::WriteDword(LPCWSTR pszName, DWORD dwValue)
{
    LONG lResult = RegSetValueExW(m_hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
    Record(lResult, REG_DWORD, sizeof dwValue);
    return lResult == ERROR_SUCCESS;
}

// Unlike WriteDword, leaves the record of the last operation as it was.
BOOL CRegistry::SetDword(LPCWSTR pszName, DWORD dwValue)
{
    LONG lResult = RegSetValueExW(m_hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::WriteString(LPCWSTR pszName, LPCWSTR pszValue)
{
    // Counts bytes and includes the closing NUL: L"abc" gives (3 + 1) * 2 = 8.
    DWORD cbData = static_cast<DWORD>((wcslen(pszValue) + 1) * sizeof(WCHAR));
    LONG lResult = RegSetValueExW(m_hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), cbData);
    Record(lResult, REG_SZ, cbData);
    return lResult == ERROR_SUCCESS;
}

// The type is not checked, only recorded, so a four-byte value of another type is accepted too.
// Data longer than four bytes fails, and on failure dwValue keeps what the caller put there.
BOOL CRegistry::ReadDword(LPCWSTR pszName, DWORD& dwValue)
{
    DWORD dwData = 0;
    DWORD dwType = 0;
    DWORD cbData = sizeof dwData;
    LONG lResult = RegQueryValueExW(m_hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwData), &cbData);
    Record(lResult, dwType, cbData);
    if (lResult != ERROR_SUCCESS)
        return FALSE;
    dwValue = dwData;
    return TRUE;
}

// Takes at most 200 bytes, that is 100 characters with any NUL. Longer data fails and leaves
// strValue as it was, so a caller can preset a default.
BOOL CRegistry::ReadString(LPCWSTR pszName, CString& strValue)
{
    constexpr DWORD kBytes = 200;
    WCHAR szData[kBytes / sizeof(WCHAR)] = {};
    DWORD dwType = 0;
    DWORD cbData = kBytes;
    LONG lResult = RegQueryValueExW(m_hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &cbData);
    Record(lResult, dwType, cbData);
    if (lResult != ERROR_SUCCESS)
        return FALSE;
    // The stored data need not end in a NUL: take whole characters up to the end of what came
    // back, never beyond the buffer; an odd last byte is dropped.
    size_t nChars = (cbData < kBytes ? cbData : kBytes) / sizeof(WCHAR);
    // Seven bytes returned give nChars = 3, and wcsnlen stops earlier at a NUL among those three.
    strValue = CString(szData, static_cast<int>(wcsnlen(szData, nChars)));
    return TRUE;
}

BOOL CRegistry::DeleteValue(LPCWSTR pszName)
{
    LONG lResult = RegDeleteValueW(m_hKey, pszName);
    Record(lResult, 0, 0);
    return lResult == ERROR_SUCCESS;
}

// Serialises the object into memory and stores the bytes as REG_BINARY, whatever dwRecordType
// says; that one is only recorded.
BOOL CRegistry::WriteObject(LPCWSTR pszName, CObject& object, SIZE_T nBlockSize, UINT nInitialSize, DWORD dwRecordType)
{
    // The memory file may reallocate the block as it grows, so the block is only ever freed as
    // the file last held it, also when serialising fails.
    CMemFile file(ZeroedBlock(nBlockSize).release(), nInitialSize, kMemFileGrowBytes);
    // The file does not free a block that was attached to it, so this does. It is declared before
    // the archive, which is therefore gone before the block is. After the normal Detach below it
    // gets NULL, and free does nothing.
    struct DetachGuard
    {
        CMemFile& file;
        ~DetachGuard() { free(file.Detach()); }
    } guard{file};

    CArchive ar(&file, CArchive::store, kArchiveBufferSize);
    object.Serialize(ar);
    // Flushes the archive's own buffer into the file; without it a small object would still be
    // missing from the length read next.
    ar.Close();

    // Must be read before Detach, which resets it. With a non-zero growth step the file starts at
    // length 0, so this counts just the serialised bytes, not the block's capacity.
    DWORD cbData = static_cast<DWORD>(file.GetLength());
    Block block(file.Detach());
    LONG lResult = RegSetValueExW(m_hKey, pszName, 0, REG_BINARY, block.get(), cbData);
    Record(lResult, dwRecordType, cbData);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::WriteCollection(LPCWSTR pszName, CByteArray& array)
{
    return WriteObject(pszName, array, kCollectionBufferSize, kCollectionWriteInitial, REG_BINARY);
}

BOOL CRegistry::WriteCollection(LPCWSTR pszName, CWordArray& array)
{
    return WriteObject(pszName, array, kCollectionBufferSize, kCollectionWriteInitial, REG_BINARY);
}

BOOL CRegistry::WriteCollection(LPCWSTR pszName, CDWordArray& array)
{
    return WriteObject(pszName, array, kCollectionBufferSize, kCollectionWriteInitial, REG_BINARY);
}

BOOL CRegistry::WriteCollection(LPCWSTR pszName, CStringArray& array)
{
    return WriteObject(pszName, array, kCollectionBufferSize, kCollectionWriteInitial, REG_BINARY);
}

BOOL CRegistry::WriteCollection(LPCWSTR pszName, CStringList& list)
{
    return WriteObject(pszName, list, kCollectionBufferSize, kCollectionWriteInitial, REG_BINARY);
}

BOOL CRegistry::WriteRect(LPCWSTR pszName, const CRect& rect)
{
    CDWordArray elements;
    // The fifth element stays 0 but is stored as well, which makes up the 22 bytes.
    elements.SetSize(5);
    // The order is top, bottom, left, right, not that of CRect's own members; ReadRect relies on
    // it. Negative coordinates survive the casts: -100 is stored as 0xFFFFFF9C and read back as
    // -100.
    elements.SetAt(0, static_cast<DWORD>(rect.top));
    elements.SetAt(1, static_cast<DWORD>(rect.bottom));
    elements.SetAt(2, static_cast<DWORD>(rect.left));
    elements.SetAt(3, static_cast<DWORD>(rect.right));
    return WriteObject(pszName, elements, kRectSizes.nWriteBlock, kRectSizes.nWriteInitial, kRectRecordType);
}

BOOL CRegistry::WritePoint(LPCWSTR pszName, CPoint* const& pPoint)
{
    CDWordArray elements;
    // Elements 2 to 4 stay 0, so a point takes as many bytes as a rectangle.
    elements.SetSize(5);
    elements.SetAt(0, static_cast<DWORD>(pPoint->x));
    elements.SetAt(1, static_cast<DWORD>(pPoint->y));
    return WriteObject(pszName, elements, kPointSizes.nWriteBlock, kPointSizes.nWriteInitial, kPointRecordType);
}

// Reads a binary value (up to the collection limit), records the outcome, and lets load
// take the collection from an archive over the bytes read.
template <class LOAD> BOOL CRegistry::ReadCollection(LPCWSTR pszName, LOAD load)
{
    Block buffer = ZeroedBlock(kCollectionBufferSize);
    DWORD dwType = 0;
    DWORD cbData = kCollectionReadLimit;
    LONG lResult = RegQueryValueExW(m_hKey, pszName, nullptr, &dwType, buffer.get(), &cbData);
    Record(lResult, dwType, cbData);
    if (lResult == ERROR_SUCCESS && dwType == REG_BINARY) {
        CMemFile file(buffer.get(), cbData < kCollectionReadLimit ? cbData : kCollectionReadLimit);
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        load(ar);
        ar.Close();
        file.Close();
    }
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::ReadStringList(LPCWSTR pszName, CStringList& list)
{
    return ReadCollection(pszName, [&](CArchive& ar) {
        list.RemoveAll();
        list.Serialize(ar);
    });
}

template <class ARRAY> BOOL CRegistry::ReadArray(LPCWSTR pszName, ARRAY& array)
{
    // The caller's array keeps the size it had: what was stored fills it or is cut off.
    const INT_PTR nNotedSize = array.GetSize();
    return ReadCollection(pszName, [&](CArchive& ar) {
        array.SetSize(0);
        array.Serialize(ar);
        array.SetSize(nNotedSize);
    });
}

BOOL CRegistry::ReadByteArray(LPCWSTR pszName, CByteArray& array)
{
    return ReadArray(pszName, array);
}

BOOL CRegistry::ReadWordArray(LPCWSTR pszName, CWordArray& array)
{
    return ReadArray(pszName, array);
}

BOOL CRegistry::ReadDWordArray(LPCWSTR pszName, CDWordArray& array)
{
    return ReadArray(pszName, array);
}

BOOL CRegistry::ReadStringArray(LPCWSTR pszName, CStringArray& array)
{
    return ReadArray(pszName, array);
}

// Leaves the recording to its callers, which use their own type and size. bLoaded is TRUE only if
// a binary value was found and read into elements; the return value is the bare result of the
// query.
LONG CRegistry::ReadStoredDwords(LPCWSTR pszName, SIZE_T nBufferSize, DWORD nLimit, CDWordArray& elements, BOOL& bLoaded)
{
    Block buffer = ZeroedBlock(nBufferSize);
    DWORD dwType = 0;
    DWORD cbData = nLimit;
    LONG lResult = RegQueryValueExW(m_hKey, pszName, nullptr, &dwType, buffer.get(), &cbData);
    bLoaded = lResult == ERROR_SUCCESS && dwType == REG_BINARY;
    if (bLoaded) {
        CMemFile file(buffer.get(), cbData < nLimit ? cbData : nLimit);
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        elements.Serialize(ar);
        ar.Close();
        file.Close();
    }
    return lResult;
}

BOOL CRegistry::ReadRect(LPCWSTR pszName, CRect* const& pRect)
{
    CDWordArray elements;
    BOOL bLoaded = FALSE;
    LONG lResult = ReadStoredDwords(pszName, kRectSizes.nReadBuffer, kRectSizes.nReadLimit, elements, bLoaded);
    // A value of another type leaves the rectangle untouched, although the method still returns
    // TRUE.
    if (bLoaded) {
        pRect->top = static_cast<LONG>(elements.GetAt(0));
        pRect->bottom = static_cast<LONG>(elements.GetAt(1));
        pRect->left = static_cast<LONG>(elements.GetAt(2));
        pRect->right = static_cast<LONG>(elements.GetAt(3));
    }
    // Records 16 bytes, the four coordinates, where WriteRect records the 22 stored. Type and size
    // are the same after a failure, so only m_lLastError tells.
    Record(lResult, kRectRecordType, 4 * sizeof(DWORD));
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistry::ReadPoint(LPCWSTR pszName, CPoint* const& pPoint)
{
    CDWordArray elements;
    BOOL bLoaded = FALSE;
    LONG lResult = ReadStoredDwords(pszName, kPointSizes.nReadBuffer, kPointSizes.nReadLimit, elements, bLoaded);
    if (bLoaded) {
        pPoint->x = static_cast<LONG>(elements.GetAt(0));
        pPoint->y = static_cast<LONG>(elements.GetAt(1));
    }
    // By the same rule a point counts as 8 bytes.
    Record(lResult, kPointRecordType, 2 * sizeof(DWORD));
    return lResult == ERROR_SUCCESS;
}
