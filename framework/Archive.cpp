/*
 * Moves serialised data between callers and a CFile through one buffer, whose cursor and end
 * pointers mean different things in each direction. When loading, the bytes between them were read
 * ahead, and Read calls FillBuffer once they are used up; when storing, they bound the free room,
 * and Write passes the full buffer to the file once that is gone. The count and string forms are
 * built on these byte calls, so a load must ask for items in the order they were stored. A storing
 * archive needs Flush or Close before destruction if its buffered bytes are to reach the file.
 */
#include "Archive.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

// A requested size below 16, negative ones included, becomes 16; with no room at all, the loop in
// Write would never advance.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(nBufSize < 16 ? 16u : static_cast<UINT>(nBufSize))
{
    if (pFile == nullptr)
        AfxThrowInvalidArgException();
    m_lpBufStart = new (std::nothrow) BYTE[m_nBufSize];
    if (m_lpBufStart == nullptr)
        AfxThrowMemoryException();
    m_lpBufCur = m_lpBufStart;
    // A loading archive starts with nothing read ahead, so its first Read goes to the file; a
    // storing one starts with all its room free.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive()
{
    Abort();
    delete[] m_lpBufStart;
}

UINT CArchive::FillBuffer()
{
    // Keeps what was read ahead and not yet taken, and tops the buffer up from the file.
    size_t nKept = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
    // Source and target can overlap, hence memmove. With a 16-byte buffer and 3 bytes left at
    // offset 13, those 3 move to offset 0 and up to 13 more are read behind them.
    memmove(m_lpBufStart, m_lpBufCur, nKept);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nKept;
    // After Close or Abort there is no file, so the result is 0, which Read takes as the end of
    // the data.
    UINT nRead = m_pFile ? m_pFile->Read(m_lpBufMax, m_nBufSize - static_cast<UINT>(nKept)) : 0;
    m_lpBufMax += nRead;
    return nRead;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    if (nMax != 0 && lpBuf == nullptr)
        AfxThrowInvalidArgException();
    BYTE* lpDest = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax) {
        // A short read from the file is not yet the end: the loop refills until nMax bytes are
        // delivered or a refill brings nothing.
        if (m_lpBufCur == m_lpBufMax && FillBuffer() == 0)
            break;
        UINT nTake = std::min(nMax - nDone, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        memcpy(lpDest + nDone, m_lpBufCur, nTake);
        m_lpBufCur += nTake;
        nDone += nTake;
    }
    return nDone;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nCount)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (nCount != 0 && lpBuf == nullptr)
        AfxThrowInvalidArgException();
    const BYTE* lpSrc = static_cast<const BYTE*>(lpBuf);
    while (nCount > 0) {
        // A full buffer goes out only when further bytes arrive. Storing 20 bytes through an empty
        // 16-byte buffer writes 16 to the file and leaves 4 pending.
        if (m_lpBufCur == m_lpBufMax) {
            m_pFile->Write(m_lpBufStart, m_nBufSize);
            m_lpBufCur = m_lpBufStart;
        }
        UINT nTake = std::min(nCount, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        memcpy(m_lpBufCur, lpSrc, nTake);
        m_lpBufCur += nTake;
        lpSrc += nTake;
        nCount -= nTake;
    }
}

void CArchive::Flush()
{
    if (IsStoring() && m_pFile) {
        UINT nPending = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
        // Reset before the file is written, so if that write throws, a later Flush does not send
        // the same bytes again.
        m_lpBufCur = m_lpBufStart;
        m_pFile->Write(m_lpBufStart, nPending);
        m_pFile->Flush();
    }
}

void CArchive::Close()
{
    Flush();
    // Only the link to the file is dropped; the CFile itself is not closed here. A second Close
    // finds no file and does nothing.
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // 0xFFFF itself needs the long form because it is the marker: 65534 is stored as FE FF, 65535
    // as FF FF FF FF 00 00.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF);
        *this << static_cast<DWORD>(dwCount);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

CArchive& operator<<(CArchive& ar, const CString& str)
{
    DWORD nLength = static_cast<DWORD>(str.GetLength());
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    // Length 5 is stored as 05 and 300 as FF 2C 01. 65534 already takes the 32-bit form, as 0xFFFE
    // in the 16-bit place is the wide marker's value.
    if (nLength < 0xFF) {
        ar << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << nLength;
    }
    ar.Write(str.GetString(), nLength * static_cast<UINT>(sizeof(WCHAR)));
    return ar;
}

namespace {

// The length form of a stored string; bWide tells whether the marker announced 16-bit
// characters.
DWORD ReadStringLength(CArchive& ar, bool& bWide)
{
    bWide = false;
    BYTE bLength;
    ar >> bLength;
    if (bLength < 0xFF)
        return bLength;
    WORD wLength;
    ar >> wLength;
    // Here 0xFFFE is no length but the rest of the marker, so the length forms start over behind
    // it. FF FE FF 05 gives 5 wide characters, a plain 05 gives 5 ANSI ones.
    if (wLength == 0xFFFE) {
        bWide = true;
        ar >> bLength;
        if (bLength < 0xFF)
            return bLength;
        ar >> wLength;
    }
    if (wLength < 0xFFFF)
        return wLength;
    DWORD dwLength;
    ar >> dwLength;
    return dwLength;
}

// Reads nCount elements of type T, growing the text only as far as data actually arrives, so a
// length that the data cannot hold ends in endOfFile without first reserving memory for it.
template <class T> void ReadChars(CArchive& ar, std::basic_string<T>& text, DWORD nCount)
{
    constexpr DWORD kChunk = 4096 / sizeof(T);
    text.clear();
    while (nCount > 0) {
        DWORD nTake = std::min(nCount, kChunk);
        size_t nOld = text.size();
        text.resize(nOld + nTake);
        ar.EnsureRead(&text[nOld], nTake * static_cast<UINT>(sizeof(T)));
        nCount -= nTake;
    }
}

} // namespace

CArchive& operator>>(CArchive& ar, CString& str)
{
    // str is assigned only after all characters have arrived, so a load that ends early leaves its
    // old text in place.
    try {
        bool bWide;
        DWORD nLength = ReadStringLength(ar, bWide);
        if (bWide) {
            std::wstring text;
            ReadChars(ar, text, nLength);
            str = CString(text.c_str(), static_cast<int>(text.size()));
        } else {
            std::string text;
            ReadChars(ar, text, nLength);
            // MultiByteToWideChar takes the length as an int, so a longer text must be stopped
            // before the casts below.
            if (text.size() > INT_MAX)
                AfxThrowMemoryException();
            // This first call only measures. Empty text skips it because the function treats a
            // length of 0 as an error.
            int nWide = text.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(nWide), L'\0');
            if (nWide > 0)
                MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), nWide);
            str = CString(wide.c_str(), nWide);
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
    return ar;
}
