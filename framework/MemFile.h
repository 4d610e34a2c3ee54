// CMemFile: a file in a block of memory, either fixed (reads and writes stay inside the block
// it was given) or growable (the block is reallocated in steps of the growth size).
#pragma once
#include "File.h"

class CMemFile : public CFile
{
public:
    // An empty growable file that owns its memory and frees it when closed.
    explicit CMemFile(UINT nGrowBytes = 1024);
    // A file over the caller's block (see Attach).
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;
    CMemFile(const CMemFile&) = delete;
    CMemFile& operator=(const CMemFile&) = delete;

    // nGrowBytes 0: a fixed file whose contents are the nBufferSize bytes of the block.
    // Otherwise an empty growable file that writes into the block first; the block must come
    // from malloc or calloc, since growing reallocates it. Either way the block stays the
    // caller's: Detach hands back the block as the file last held it, and the caller frees it.
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    BYTE* Detach();

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;   // CMemoryException when it cannot grow
    ULONGLONG GetLength() const override { return m_nFileSize; }
    ULONGLONG GetPosition() const override { return m_nPosition; }
    void Close() override;

private:
    void GrowFile(SIZE_T nNewLength);

    UINT m_nGrowBytes = 0;
    SIZE_T m_nPosition = 0;
    SIZE_T m_nBufferSize = 0;
    SIZE_T m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};
