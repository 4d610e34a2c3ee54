// CLayeredPngDialog: a modeless dialog whose whole picture is one PNG resource, handed to the
// window manager as a layered window with per-pixel alpha. It is created hidden, placed
// top-most low in the middle of the primary display, and hides itself on its auto-hide timer
// after telling the main window, which then re-installs the keyboard hook.
// The level displays and the wireless backdrop derive from it; each says only what differs.
#pragma once
#include "afxwin.h"
#include <objidl.h>
#include <gdiplus.h>
#include <new>

#define WM_KB_RESTART (WM_USER + 0x43)

// The placement rule of the displays and the wireless backdrop.
#define OSD_OFFSET_X 177
#define OSD_OFFSET_Y 52
#define PANEL_NO3G_SHIFT_X 38   // the narrow backdrop of a machine without a 3G radio

#define AUTOHIDE_TIMER_ID 0

// A GDI+ bitmap made in GDI+'s own memory, or NULL when there is none to be had. GDI+'s
// operator new answers a failure with NULL but is not declared non-throwing, so with a
// new-expression the constructor would run on NULL and the caller's check could be dropped.
// The bitmap's delete gives the memory back to GDI+.
template <class... Args> Gdiplus::Bitmap* NewGdiplusBitmap(Args... args)
{
    void* pMemory = Gdiplus::DllExports::GdipAlloc(sizeof(Gdiplus::Bitmap));
    return pMemory != nullptr ? ::new (pMemory) Gdiplus::Bitmap(args...) : nullptr;
}

// Top-left corner of a display on a screen of cx by cy pixels, shifted right by nShiftX
// (the narrow backdrop). Integer arithmetic, truncating toward zero.
POINT OsdPlacement(int cx, int cy, int nShiftX = 0);
// The current display mode's width and height in pixels; the primary screen's metrics when
// the mode cannot be read.
SIZE CurrentDisplaySize();

// What a display and the wireless panel do with a WM_WINDOWPOSCHANGING: a shown window keeps
// the place its placement gave it, and only a placement, which hides it, moves it. A window
// manager can ask to move a window just after mapping it, from a place read while it was
// still putting its frame around the window.
void KeepShownWindowInPlace(HWND hWnd, WINDOWPOS* lpwndpos);

class CLayeredPngDialog : public CDialog
{
    DECLARE_DYNAMIC(CLayeredPngDialog)
public:
    CLayeredPngDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}
    ~CLayeredPngDialog() override;

    // Decodes resource nID of type lpszType into a new bitmap in *ppBitmap. TRUE when a bitmap
    // object exists, whether or not it decoded: an undecodable resource reads as 0 x 0.
    static BOOL LoadPngResource(UINT nID, LPCTSTR lpszType, Gdiplus::Bitmap** ppBitmap);
    // Replaces the held image with PNG resource nID; FALSE when no image object could be made.
    BOOL LoadPngBackground(UINT nID);
    // Makes the held image the window's whole picture at its current top-left corner, each
    // pixel's alpha scaled by byAlpha / 255. Always 0.
    int RenderLayered(BYTE byAlpha);

    BOOL OnInitDialog() override;

    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    Gdiplus::Bitmap* m_pBackground = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);

    // What each display says for itself.
    virtual LPCWSTR GetWindowTitle() const = 0;
    virtual UINT GetAutoHidePeriod() const = 0;
    virtual int GetPlacementShiftX() const { return 0; }
    virtual void OnAutoHide() { ShowWindow(SW_HIDE); }
    virtual void InitOnCreate() {}
    virtual void InitBeforePlacement() {}
    virtual void InitAfterPlacement() {}

    // Top-most, hidden and 0 x 0 at the display's place on the primary display.
    void PlaceWindow();
    // Starts the auto-hide period again (setting a running timer restarts it).
    void RestartAutoHideTimer();

    DECLARE_MESSAGE_MAP()
};
