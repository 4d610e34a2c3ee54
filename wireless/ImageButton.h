// CImageButton: an owner-drawn push button painted from two horizontal image strips (on and
// off looks), which tells the wireless backdrop and panel when the pointer rests on it.
#pragma once
#include "afxwin.h"
#include "Button.h"
#include <objidl.h>
#include <gdiplus.h>

// Sent, in this order, to the windows titled "Transparent_back_window" and
// "Transparent_control_window"; wParam IMAGEBUTTON_HOVER_CODE, lParam the button id.
#define WM_IMAGEBUTTON_HOVER       (WM_USER + 0x41)
#define WM_IMAGEBUTTON_HOVER_BACK  (WM_USER + 0x42)
#define IMAGEBUTTON_HOVER_CODE     100

class CImageButton : public CButton
{
    DECLARE_DYNAMIC(CImageButton)
public:
    CImageButton();
    ~CImageButton() override;

    void SetButtonId(int nId) { m_nButtonId = nId; }
    // Loads both strips (the held ones are released) and sizes the button to one frame.
    void LoadImages(UINT nIDOn, UINT nIDOff, LPCTSTR lpszType, UINT nFrames);
    // One strip for both looks.
    void LoadSingleImage(UINT nID, LPCTSTR lpszType, UINT nFrames);

    void SetOn(BOOL bOn);
    void SetDisabled(BOOL bDisabled);
    void SetSelected(BOOL bSelected);
    BOOL GetOn() const { return m_bOn; }
    BOOL GetDisabled() const { return m_bDisabled; }
    BOOL GetSelected() const { return m_bSelected; }

    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

    int m_nButtonId;
    BOOL m_bDisabled;
    BOOL m_bSelected;
    BOOL m_bOn;
    BOOL m_bPressed;
    UINT m_nImageWidth = 0;
    UINT m_nImageHeight = 0;
    UINT m_nFrameWidth = 0;
    Gdiplus::Bitmap* m_pImageOn;
    Gdiplus::Bitmap* m_pImageOff;   // may be the same object as m_pImageOn
    CRect m_rect;

private:
    static Gdiplus::Bitmap* LoadStrip(UINT nID, LPCTSTR lpszType);
    static bool IsBitmapType(LPCTSTR lpszType);
    void ReleaseStrips();
    // Measures the on strip and fits the window to one frame at its current place.
    void FitToFrame(UINT nFrames);

    DECLARE_MESSAGE_MAP()
};
