/*
 * Keeps array elements in a vector and list strings in doubly linked nodes, and moves both through
 * a CArchive as a count followed by the elements. Fixed-size elements travel as raw blocks,
 * strings one by one. Serialize takes its direction from the archive; loading replaces the content
 * of an array but appends to a string list.
 */
#include "Collections.h"
#include <algorithm>
#include <new>
#include <stdexcept>

template <class TYPE> void CArrayBase<TYPE>::SetSize(INT_PTR nNewSize, INT_PTR)
{
    // Tested before the cast, which would turn a negative size into a huge one.
    if (nNewSize < 0)
        AfxThrowInvalidArgException();
    try {
        m_data.resize(static_cast<size_t>(nNewSize));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
}

template <class TYPE> INT_PTR CArrayBase<TYPE>::Add(const TYPE& value)
{
    try {
        m_data.push_back(value);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
    return GetSize() - 1;
}

// SetSize and Add have their bodies in this source file, so an element type used elsewhere needs
// its instantiation here or the program does not link.
template class CArrayBase<BYTE>;
template class CArrayBase<WORD>;
template class CArrayBase<DWORD>;
template class CArrayBase<CString>;

namespace {

// Loads a stored count of fixed-size elements. The array grows only as far as the data holds
// elements, so a count that the data cannot hold ends in endOfFile after the elements that
// were there, without first reserving room for all it promised.
template <class TYPE> void LoadElements(CArchive& ar, CArrayBase<TYPE>& array)
{
    // One pass covers 4096 bytes: 4096 BYTEs, 2048 WORDs or 1024 DWORDs.
    constexpr DWORD_PTR kChunk = 4096 / sizeof(TYPE);
    DWORD_PTR nCount = ar.ReadCount();
    // Emptied only after the count was read, so a failure in ReadCount leaves the old elements in
    // place.
    array.SetSize(0);
    while (nCount > 0) {
        INT_PTR nTake = static_cast<INT_PTR>(std::min(nCount, kChunk));
        INT_PTR nOld = array.GetSize();
        array.SetSize(nOld + nTake);
        UINT nWanted = static_cast<UINT>(nTake) * static_cast<UINT>(sizeof(TYPE));
        // Read is used rather than EnsureRead because its result tells how much arrived before the
        // data ended.
        UINT nRead = ar.Read(array.GetData() + nOld, nWanted);
        if (nRead != nWanted) {
            // Whole elements are kept and a partial one is dropped: 10 bytes read for DWORDs leave
            // 2 new elements.
            array.SetSize(nOld + static_cast<INT_PTR>(nRead / sizeof(TYPE)));
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
        nCount -= static_cast<DWORD_PTR>(nTake);
    }
}

template <class TYPE> void StoreElements(CArchive& ar, const CArrayBase<TYPE>& array)
{
    ar.WriteCount(static_cast<DWORD_PTR>(array.GetSize()));
    // Write takes a 32-bit byte count, so a large array goes out in blocks of 0x10000000 bytes,
    // which is 0x4000000 DWORDs. The split leaves no trace in the stream.
    constexpr INT_PTR kChunk = 0x10000000 / sizeof(TYPE);
    for (INT_PTR i = 0; i < array.GetSize(); i += kChunk) {
        INT_PTR nTake = std::min(kChunk, array.GetSize() - i);
        ar.Write(array.GetData() + i, static_cast<UINT>(nTake * static_cast<INT_PTR>(sizeof(TYPE))));
    }
}

} // namespace

void CByteArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreElements(ar, *this);
    else
        LoadElements(ar, *this);
}

void CWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreElements(ar, *this);
    else
        LoadElements(ar, *this);
}

void CDWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreElements(ar, *this);
    else
        LoadElements(ar, *this);
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
        for (const CString& str : m_data)
            ar << str;
    } else {
        // Every stored string takes at least one byte, so growing per string keeps the array
        // within what the data can hold.
        DWORD_PTR nCount = ar.ReadCount();
        SetSize(0);
        // Strings loaded before a failure stay in the array.
        for (; nCount > 0; --nCount) {
            CString str;
            ar >> str;
            Add(str);
        }
    }
}

CStringList::CNode* CStringList::NewNode(CNode* pNext, CNode* pPrev, const CString& str)
{
    // Out of memory, for the node or its copy of the text, is the framework's memory error.
    CNode* pNode = new (std::nothrow) CNode{pNext, pPrev, CString()};
    if (pNode == nullptr)
        AfxThrowMemoryException();
    try {
        // The text is copied once the node exists but before it is linked, so a failed copy can
        // delete the node and leave the list as it was.
        pNode->data = str;
    } catch (const std::bad_alloc&) {
        delete pNode;
        AfxThrowMemoryException();
    }
    return pNode;
}

POSITION CStringList::AddHead(const CString& str)
{
    // NewNode can throw, so it runs before any link or the count changes.
    CNode* pNode = NewNode(m_pNodeHead, nullptr, str);
    // In an empty list the new node becomes the tail as well as the head.
    if (m_pNodeHead)
        m_pNodeHead->pPrev = pNode;
    else
        m_pNodeTail = pNode;
    m_pNodeHead = pNode;
    ++m_nCount;
    return reinterpret_cast<POSITION>(pNode);
}

POSITION CStringList::AddTail(const CString& str)
{
    CNode* pNode = NewNode(nullptr, m_pNodeTail, str);
    if (m_pNodeTail)
        m_pNodeTail->pNext = pNode;
    else
        m_pNodeHead = pNode;
    m_pNodeTail = pNode;
    ++m_nCount;
    return reinterpret_cast<POSITION>(pNode);
}

void CStringList::RemoveAll()
{
    for (CNode* pNode = m_pNodeHead; pNode != nullptr;) {
        // The link is saved first because deleting the node destroys it.
        CNode* pNext = pNode->pNext;
        delete pNode;
        pNode = pNext;
    }
    // The list can be filled again after this, but positions and string references obtained
    // earlier no longer point to live nodes.
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
}

// A POSITION is the node's address under another type, so null is the one bad value that can be
// noticed here. GetHead and GetTail rely on that test for an empty list, whose end pointers are
// null.
const CStringList::CNode* CStringList::NodeAt(POSITION pos)
{
    if (pos == nullptr)
        AfxThrowInvalidArgException();
    return reinterpret_cast<const CNode*>(pos);
}

const CString& CStringList::GetHead() const
{
    return NodeAt(reinterpret_cast<POSITION>(m_pNodeHead))->data;
}

const CString& CStringList::GetTail() const
{
    return NodeAt(reinterpret_cast<POSITION>(m_pNodeTail))->data;
}

const CString& CStringList::GetNext(POSITION& pos) const
{
    const CNode* pNode = NodeAt(pos);
    // pos moves on before the text is returned, so a loop can run until pos is null; calling again
    // after that raises the exception in NodeAt.
    pos = reinterpret_cast<POSITION>(pNode->pNext);
    return pNode->data;
}

const CString& CStringList::GetAt(POSITION pos) const
{
    return NodeAt(pos)->data;
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
        for (const CNode* pNode = m_pNodeHead; pNode != nullptr; pNode = pNode->pNext)
            ar << pNode->data;
    } else {
        // ReadCount runs once, as the loop starts. Existing strings stay in front: a list of 2
        // that loads 3 ends with 5.
        for (DWORD_PTR nCount = ar.ReadCount(); nCount > 0; --nCount) {
            CString str;
            ar >> str;
            AddTail(str);
        }
    }
}
