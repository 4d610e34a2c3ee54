// CFile: what an archive needs of the file under it. The program only archives into and out
// of memory (CMemFile).
#pragma once
#include "Object.h"

class CFile : public CObject
{
public:
    // Reads up to nCount bytes; fewer (0 at the end) when the file ends first.
    virtual UINT Read(void* lpBuf, UINT nCount) = 0;
    virtual void Write(const void* lpBuf, UINT nCount) = 0;
    virtual ULONGLONG GetLength() const = 0;
    virtual ULONGLONG GetPosition() const = 0;
    virtual void Flush() {}
    virtual void Close() = 0;
};
