// CDC: a device context lent to a handler (WM_ERASEBKGND, WM_DRAWITEM, WM_CTLCOLOR). The
// object does not own the DC: whoever made it releases it.
#pragma once
#include <windows.h>

class CDC
{
public:
    explicit CDC(HDC hDC = nullptr) : m_hDC(hDC) {}
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }

    // Fills the rectangle with one colour, without a brush of the caller's.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr)
    {
        COLORREF clrOld = ::SetBkColor(m_hDC, clr);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, clrOld);
    }
};
