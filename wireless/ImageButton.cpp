#include "ImageButton.h"
#include "LayeredPngDialog.h"
#include <commctrl.h>
#include <cstring>

IMPLEMENT_DYNAMIC(CImageButton, CButton)

BEGIN_MESSAGE_MAP(CImageButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

namespace {

// Frames of a strip, from the left.
constexpr UINT kNormalFrame = 0;
constexpr UINT kSelectedFrame = 2;

// A bitmap resource stored with the 12-byte core header, widened to the 40-byte information
// header, as a GDI+ bitmap of its own memory; NULL when the resource holds no such bitmap.
// The platform's own loader is not given these: Wine's copies the 12-byte header into a block
// of that size and then writes the wider header's fields into it, past the block's end.
Gdiplus::Bitmap* LoadCoreHeaderBitmap(const BYTE* pRes, DWORD cb)
{
    BITMAPCOREHEADER core;
    if (pRes == nullptr || cb < sizeof(core))
        return nullptr;
    memcpy(&core, pRes, sizeof(core));
    if (core.bcSize != sizeof(core) || core.bcPlanes != 1 ||
        (core.bcBitCount != 1 && core.bcBitCount != 4 && core.bcBitCount != 8 && core.bcBitCount != 24))
        return nullptr;
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = core.bcWidth;
    info.header.biHeight = core.bcHeight;   // always bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = core.bcBitCount;
    info.header.biCompression = BI_RGB;
    const UINT nColours = core.bcBitCount <= 8 ? 1u << core.bcBitCount : 0;
    const size_t stride = (static_cast<size_t>(core.bcWidth) * core.bcBitCount + 31) / 32 * 4;
    const size_t offBits = sizeof(core) + nColours * sizeof(RGBTRIPLE);
    const size_t cbBits = stride * core.bcHeight;
    if (core.bcWidth == 0 || core.bcHeight == 0 || offBits + cbBits > cb)
        return nullptr;
    for (UINT i = 0; i < nColours; ++i) {
        const BYTE* pEntry = pRes + sizeof(core) + i * sizeof(RGBTRIPLE);
        info.colours[i] = RGBQUAD{ pEntry[0], pEntry[1], pEntry[2], 0 };
    }
    void* pvBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pvBits, nullptr, 0);
    if (hBitmap == nullptr)
        return nullptr;
    memcpy(pvBits, pRes + offBits, cbBits);
    Gdiplus::Bitmap* pBitmap = NewGdiplusBitmap(hBitmap, static_cast<HPALETTE>(nullptr));   // copies the pixels
    ::DeleteObject(hBitmap);
    return pBitmap;
}

// Bitmap resource nID of the program's resources as a GDI+ bitmap; one that does not decode
// reads as 0 x 0.
Gdiplus::Bitmap* LoadBitmapResource(UINT nID)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRsrc = ::FindResourceW(hInst, MAKEINTRESOURCEW(nID), RT_BITMAP);
    HGLOBAL hRes = hRsrc != nullptr ? ::LoadResource(hInst, hRsrc) : nullptr;
    const BYTE* pRes = hRes != nullptr ? static_cast<const BYTE*>(::LockResource(hRes)) : nullptr;
    const DWORD cb = pRes != nullptr ? ::SizeofResource(hInst, hRsrc) : 0;
    DWORD cbHeader = 0;
    if (cb >= sizeof(cbHeader))
        memcpy(&cbHeader, pRes, sizeof(cbHeader));
    if (cbHeader != sizeof(BITMAPCOREHEADER))
        return NewGdiplusBitmap(hInst, static_cast<const WCHAR*>(MAKEINTRESOURCEW(nID)));
    Gdiplus::Bitmap* pBitmap = LoadCoreHeaderBitmap(pRes, cb);
    return pBitmap != nullptr ? pBitmap : NewGdiplusBitmap(static_cast<HBITMAP>(nullptr), static_cast<HPALETTE>(nullptr));
}

} // namespace

CImageButton::CImageButton()
    : m_nButtonId(0), m_bDisabled(FALSE), m_bSelected(FALSE), m_bOn(FALSE), m_bPressed(FALSE),
      m_pImageOn(nullptr), m_pImageOff(nullptr)
{
}

CImageButton::~CImageButton()
{
    // The strips go before the button base destroys the window.
    ReleaseStrips();
}

void CImageButton::ReleaseStrips()
{
    if (m_pImageOff != m_pImageOn)
        delete m_pImageOff;
    delete m_pImageOn;
    m_pImageOn = nullptr;
    m_pImageOff = nullptr;
}

bool CImageButton::IsBitmapType(LPCTSTR lpszType)
{
    return IS_INTRESOURCE(lpszType) && LOWORD(reinterpret_cast<ULONG_PTR>(lpszType)) == LOWORD(reinterpret_cast<ULONG_PTR>(RT_BITMAP));
}

Gdiplus::Bitmap* CImageButton::LoadStrip(UINT nID, LPCTSTR lpszType)
{
    if (IsBitmapType(lpszType))
        return LoadBitmapResource(nID);
    // Any other type holds an encoded image (PNG and the like), decoded from a stream that
    // lives as long as the bitmap.
    Gdiplus::Bitmap* pBitmap = nullptr;
    CLayeredPngDialog::LoadPngResource(nID, lpszType, &pBitmap);
    return pBitmap;
}

void CImageButton::LoadImages(UINT nIDOn, UINT nIDOff, LPCTSTR lpszType, UINT nFrames)
{
    if (IsBitmapType(lpszType)) {
        ReleaseStrips();
        m_pImageOn = LoadStrip(nIDOn, lpszType);
        m_pImageOff = LoadStrip(nIDOff, lpszType);
    } else {
        // Only the on strip comes from an encoded resource; the off strip stays as it was
        // (a single strip so stays on as the off strip alone).
        if (m_pImageOn != m_pImageOff)
            delete m_pImageOn;
        m_pImageOn = LoadStrip(nIDOn, lpszType);
    }
    FitToFrame(nFrames);
}

void CImageButton::LoadSingleImage(UINT nID, LPCTSTR lpszType, UINT nFrames)
{
    ReleaseStrips();
    m_pImageOn = LoadStrip(nID, lpszType);
    m_pImageOff = m_pImageOn;
    FitToFrame(nFrames);
}

void CImageButton::FitToFrame(UINT nFrames)
{
    m_nImageWidth = m_pImageOn != nullptr ? m_pImageOn->GetWidth() : 0;
    m_nImageHeight = m_pImageOn != nullptr ? m_pImageOn->GetHeight() : 0;
    m_nFrameWidth = nFrames != 0 ? m_nImageWidth / nFrames : 0;
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(static_cast<LPRECT>(rc)), 2);
    rc.right = rc.left + static_cast<int>(m_nFrameWidth);
    rc.bottom = rc.top + static_cast<int>(m_nImageHeight);
    m_rect = rc;
    MoveWindow(&m_rect, TRUE);
}

void CImageButton::SetOn(BOOL bOn)
{
    m_bOn = bOn;
    Invalidate(TRUE);
}

void CImageButton::SetDisabled(BOOL bDisabled)
{
    m_bDisabled = bDisabled;
    Invalidate(TRUE);
}

void CImageButton::SetSelected(BOOL bSelected)
{
    m_bSelected = bSelected;
    Invalidate(TRUE);
}

void CImageButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // The template declares plain push buttons; the strips do all the painting.
    ModifyStyle(0, BS_OWNERDRAW, 0);
}

LRESULT CImageButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An owner-drawn button turns the second press of a double click into a double-click
    // notification; passed on as a press it gives a second ordinary click instead.
    if (message == WM_LBUTTONDBLCLK)
        message = WM_LBUTTONDOWN;
    return CButton::DefWindowProc(message, wParam, lParam);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    Gdiplus::Graphics graphics(lpDrawItemStruct->hDC);
    const INT w = static_cast<INT>(m_nFrameWidth);
    const INT h = static_cast<INT>(m_nImageHeight);
    auto drawFrame = [&](Gdiplus::Bitmap* pStrip, UINT nFrame) {
        if (pStrip != nullptr)
            graphics.DrawImage(pStrip, Gdiplus::Rect(0, 0, w, h), static_cast<INT>(nFrame) * w, 0, w, h,
                               Gdiplus::UnitPixel);
    };

    Gdiplus::Bitmap* pStrip = m_bOn ? m_pImageOn : m_pImageOff;
    if (m_bDisabled) {
        drawFrame(m_pImageOff, kNormalFrame);
    } else if (m_bSelected) {
        drawFrame(pStrip, kSelectedFrame);
    } else if ((lpDrawItemStruct->itemState & ODS_SELECTED) != 0 || m_bPressed) {
        drawFrame(pStrip, kNormalFrame);
        drawFrame(pStrip, kSelectedFrame);
    } else {
        drawFrame(pStrip, kNormalFrame);
    }
}

void CImageButton::OnMouseMove(UINT, CPoint)
{
    // Armed again on every move: the platform stops hover tracking after each WM_MOUSEHOVER,
    // and the backdrop's auto-hide and the panel's focus follow these notifications.
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 1;
    ::_TrackMouseEvent(&tme);
    Default();
}

void CImageButton::OnLButtonDown(UINT, CPoint)
{
    m_bPressed = TRUE;
    Invalidate(TRUE);
    Default();
}

void CImageButton::OnLButtonUp(UINT, CPoint)
{
    m_bPressed = FALSE;
    Invalidate(TRUE);
    Default();
}

BOOL CImageButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

LRESULT CImageButton::OnMouseHover(WPARAM, LPARAM)
{
    // Sent, not posted: the backdrop restarts its timer and the panel moves its focus before
    // this button repaints.
    HWND hWndBack = ::FindWindowW(nullptr, L"Transparent_back_window");
    if (hWndBack != nullptr)
        ::SendMessageW(hWndBack, WM_IMAGEBUTTON_HOVER_BACK, IMAGEBUTTON_HOVER_CODE, m_nButtonId);
    HWND hWndPanel = ::FindWindowW(nullptr, L"Transparent_control_window");
    if (hWndPanel != nullptr)
        ::SendMessageW(hWndPanel, WM_IMAGEBUTTON_HOVER, IMAGEBUTTON_HOVER_CODE, m_nButtonId);
    Invalidate(TRUE);
    return 0;
}

LRESULT CImageButton::OnMouseLeave(WPARAM, LPARAM)
{
    m_bPressed = FALSE;
    Invalidate(TRUE);
    return 0;
}
