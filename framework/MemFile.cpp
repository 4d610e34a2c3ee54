/*
 * Keeps a file in one memory block with a single position shared by reading and writing. Write
 * moves the position forward, calls GrowFile when the block is too small and extends the file
 * size. Nothing moves the position back except Attach, Detach and Close, which set it to 0. The
 * position never passes the file size, nor the file size the block size.
 */
#include "MemFile.h"
#include "Exception.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    // Releases a block the file owns before its pointer is overwritten.
    Close();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    return lpBuffer;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    if (lpBuf == nullptr)
        AfxThrowInvalidArgException();
    SIZE_T nAvailable = m_nFileSize - m_nPosition;
    UINT nRead = nCount < nAvailable ? nCount : static_cast<UINT>(nAvailable);
    memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (lpBuf == nullptr)
        AfxThrowInvalidArgException();
    // Checked by subtraction, because the sum itself could wrap round and pass for a small length.
    if (m_nPosition > SIZE_MAX - nCount)
        AfxThrowMemoryException();
    SIZE_T nEnd = m_nPosition + nCount;
    if (nEnd > m_nBufferSize)
        GrowFile(nEnd);
    memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

void CMemFile::GrowFile(SIZE_T nNewLength)
{
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    // Rounds up to whole steps: from an empty block with steps of 1024, a length of 1500 gives
    // 2523 / 1024 = 2 steps, 2048 bytes.
    SIZE_T nSteps = (nNewLength - m_nBufferSize + m_nGrowBytes - 1) / m_nGrowBytes;
    if (nSteps > (SIZE_MAX - m_nBufferSize) / m_nGrowBytes)
        AfxThrowMemoryException();
    SIZE_T nNewSize = m_nBufferSize + nSteps * m_nGrowBytes;
    BYTE* lpNew = static_cast<BYTE*>(m_lpBuffer ? realloc(m_lpBuffer, nNewSize) : malloc(nNewSize));
    if (lpNew == nullptr)
        AfxThrowMemoryException();   // the old block is still held, and still released by its owner
    m_lpBuffer = lpNew;
    m_nBufferSize = nNewSize;
}

void CMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    // With no growth size, a write after Close throws until Attach is called again.
    m_nGrowBytes = 0;
}
