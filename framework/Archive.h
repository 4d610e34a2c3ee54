// CArchive: a buffered stream of the framework's serialised form over a file, either storing
// or loading. All numbers are little-endian. A load that runs out of data raises
// CArchiveException(endOfFile); memory that cannot be had raises CMemoryException.
#pragma once
#include "Exception.h"
#include "File.h"
#include "String.h"

class CArchive
{
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096);
    // An archive that was not closed is abandoned: what a storing archive still buffers is
    // not written, so an error that ended the serialisation leaves no half-flushed state.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    CFile* GetFile() const { return m_pFile; }

    // Up to nMax bytes; fewer when the data ends first.
    UINT Read(void* lpBuf, UINT nMax);
    // Exactly nCount bytes, or CArchiveException(endOfFile) once the data ends.
    void EnsureRead(void* lpBuf, UINT nCount);
    void Write(const void* lpBuf, UINT nCount);
    void Flush();
    void Close();
    void Abort();

    // An element count: 16 bits below 0xFFFF, else the marker 0xFFFF and 32 bits.
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    CArchive& operator<<(BYTE by) { WriteValue(by); return *this; }
    CArchive& operator<<(WORD w) { WriteValue(w); return *this; }
    CArchive& operator<<(DWORD dw) { WriteValue(dw); return *this; }
    CArchive& operator>>(BYTE& by) { ReadValue(by); return *this; }
    CArchive& operator>>(WORD& w) { ReadValue(w); return *this; }
    CArchive& operator>>(DWORD& dw) { ReadValue(dw); return *this; }

private:
    template <class T> void WriteValue(T value) { Write(&value, sizeof value); }
    template <class T> void ReadValue(T& value) { EnsureRead(&value, sizeof value); }
    UINT FillBuffer();

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;   // loading: end of the bytes read ahead; storing: end of the buffer
};

// Strings are stored as 16-bit characters behind the marker FF FE FF, then the length in
// characters (one byte below 255; FF and 16 bits below 0xFFFE; FF FF FF and 32 bits), then the
// characters without a NUL. A loaded string without the marker holds ANSI characters.
CArchive& operator<<(CArchive& ar, const CString& str);
CArchive& operator>>(CArchive& ar, CString& str);
