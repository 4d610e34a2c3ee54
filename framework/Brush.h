// CBrush: a GDI brush owned by its object, deleted with it (or earlier by DeleteObject).
#pragma once
#include <windows.h>

class CBrush
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    ~CBrush() { DeleteObject(); }
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    // Replaces a held brush with a new solid one; FALSE when GDI refuses it.
    BOOL CreateSolidBrush(COLORREF crColor)
    {
        DeleteObject();
        m_hObject = ::CreateSolidBrush(crColor);
        return m_hObject != nullptr;
    }
    BOOL DeleteObject()
    {
        if (m_hObject == nullptr)
            return FALSE;
        BOOL bDeleted = ::DeleteObject(m_hObject);
        m_hObject = nullptr;
        return bDeleted;
    }

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    HGDIOBJ m_hObject = nullptr;
};
