// The framework's collections with their serialisation: the byte, word, double-word and
// string arrays and the string list. Each stores as an element count followed by the
// elements (CArchive::WriteCount); strings in the archive's string form.
// GetAt and SetAt outside the array raise CInvalidArgException; memory that cannot be had
// raises CMemoryException.
#pragma once
#include "Archive.h"
#include "Exception.h"
#include "Object.h"
#include "String.h"
#include <vector>

template <class TYPE> class CArrayBase : public CObject
{
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are 0 (empty strings); the growth step is accepted for the framework's
    // sake, storage grows as the standard library sees fit.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { CheckIndex(nIndex); return m_data[static_cast<size_t>(nIndex)]; }
    void SetAt(INT_PTR nIndex, const TYPE& value) { CheckIndex(nIndex); m_data[static_cast<size_t>(nIndex)] = value; }
    TYPE& ElementAt(INT_PTR nIndex) { CheckIndex(nIndex); return m_data[static_cast<size_t>(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }
    INT_PTR Add(const TYPE& value);

protected:
    void CheckIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
    }
    std::vector<TYPE> m_data;
};

class CByteArray : public CArrayBase<BYTE>
{
public:
    void Serialize(CArchive& ar) override;
};

class CWordArray : public CArrayBase<WORD>
{
public:
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CArrayBase<DWORD>
{
public:
    void Serialize(CArchive& ar) override;
};

class CStringArray : public CArrayBase<CString>
{
public:
    void Serialize(CArchive& ar) override;
};

struct CPositionTag;
using POSITION = CPositionTag*;

class CStringList : public CObject
{
public:
    CStringList() = default;
    ~CStringList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    POSITION AddHead(const CString& str);
    POSITION AddTail(const CString& str);
    void RemoveAll();

    // On an empty list these raise CInvalidArgException.
    const CString& GetHead() const;
    const CString& GetTail() const;

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    // The string at pos; pos moves on to the next node (NULL after the tail).
    const CString& GetNext(POSITION& pos) const;
    const CString& GetAt(POSITION pos) const;

    void Serialize(CArchive& ar) override;

private:
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        CString data;
    };
    static const CNode* NodeAt(POSITION pos);
    static CNode* NewNode(CNode* pNext, CNode* pPrev, const CString& str);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
};
