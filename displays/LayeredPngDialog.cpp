#include "LayeredPngDialog.h"
#include <cstring>

IMPLEMENT_DYNAMIC(CLayeredPngDialog, CDialog)

BEGIN_MESSAGE_MAP(CLayeredPngDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

POINT OsdPlacement(int cx, int cy, int nShiftX)
{
    // A screen of 1366 x 768 gives x = 683 - 177 = 506 and y = 1536 / 3 - 52 = 460. Doubling
    // before dividing loses less: a height of 800 gives 533, not 532.
    POINT pt;
    pt.x = cx / 2 - OSD_OFFSET_X + nShiftX;
    pt.y = (2 * cy) / 3 - OSD_OFFSET_Y;
    return pt;
}

SIZE CurrentDisplaySize()
{
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    if (::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return { static_cast<LONG>(mode.dmPelsWidth), static_cast<LONG>(mode.dmPelsHeight) };
    // Without a mode the primary screen's metrics are the next best measure.
    return { ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) };
}

CLayeredPngDialog::~CLayeredPngDialog()
{
    delete m_pBackground;
    m_pBackground = nullptr;
}

BOOL CLayeredPngDialog::LoadPngResource(UINT nID, LPCTSTR lpszType, Gdiplus::Bitmap** ppBitmap)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRsrc = ::FindResourceW(hInst, MAKEINTRESOURCEW(nID), lpszType);
    DWORD cb = hRsrc != nullptr ? ::SizeofResource(hInst, hRsrc) : 0;
    HGLOBAL hRes = hRsrc != nullptr ? ::LoadResource(hInst, hRsrc) : nullptr;
    const void* pRes = hRes != nullptr ? ::LockResource(hRes) : nullptr;
    if (pRes == nullptr)
        cb = 0;   // a missing resource gives an empty stream, and so an empty image

    HGLOBAL hBlock = ::GlobalAlloc(GMEM_FIXED, cb);
    if (hBlock == nullptr) {
        *ppBitmap = nullptr;
        return FALSE;
    }
    if (cb != 0) {
        void* pBlock = ::GlobalLock(hBlock);
        memcpy(pBlock, pRes, cb);
        ::GlobalUnlock(hBlock);
    }

    // The stream frees the block with its last reference, which the bitmap holds for as long
    // as it lives: GDI+ may read the PNG bytes again after the constructor.
    IStream* pStream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(hBlock, TRUE, &pStream))) {
        ::GlobalFree(hBlock);
        pStream = nullptr;
    }
    *ppBitmap = NewGdiplusBitmap(pStream);
    if (pStream != nullptr)
        pStream->Release();
    return *ppBitmap != nullptr;
}

BOOL CLayeredPngDialog::LoadPngBackground(UINT nID)
{
    // The old image goes first, so a failure leaves none, while width and height keep their last
    // values. RenderLayered then draws a fully transparent picture of that size.
    delete m_pBackground;
    m_pBackground = nullptr;
    if (!LoadPngResource(nID, L"PNG", &m_pBackground)) {
        Trace(L"Load Png Background Failed");
        return FALSE;
    }
    m_nImageWidth = static_cast<int>(m_pBackground->GetWidth());
    m_nImageHeight = static_cast<int>(m_pBackground->GetHeight());
    return TRUE;
}

int CLayeredPngDialog::RenderLayered(BYTE byAlpha)
{
    const int w = m_nImageWidth;
    const int h = m_nImageHeight;

    RECT rcWindow = {};
    GetWindowRect(&rcWindow);
    POINT ptDst = { rcWindow.left, rcWindow.top };
    // PlaceWindow leaves the window at 0 x 0; it gets its real size from here, through
    // UpdateLayeredWindow.
    SIZE size = { w, h };
    POINT ptSrc = { 0, 0 };
    BLENDFUNCTION blend = { AC_SRC_OVER, 0, byAlpha, AC_SRC_ALPHA };

    HDC hdcWindow = ::GetDC(m_hWnd);
    HDC hdcMem = ::CreateCompatibleDC(hdcWindow);

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;   // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding: 100 x 50 pixels take 4 * 100 * 50 = 20000 bytes.
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(4 * w * h);
    void* pBits = nullptr;
    HBITMAP hDib = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);

    // Without a DIB the window keeps the picture it had.
    if (hDib != nullptr) {
        memset(pBits, 0, static_cast<size_t>(4) * w * h);
        HGDIOBJ hOld = ::SelectObject(hdcMem, hDib);
        {
            // Declared in the order that lets them go in reverse: the surface on the temporary
            // bitmap, then the one on the memory DC, then the temporary bitmap.
            Gdiplus::Bitmap tmp(w, h, PixelFormat32bppARGB);
            Gdiplus::Graphics gMem(hdcMem);
            gMem.SetPageUnit(Gdiplus::UnitPixel);
            Gdiplus::Graphics gTmp(&tmp);

            ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);

            // Giving the target size in pixels draws the image 1:1, whatever resolution the PNG
            // states.
            if (m_pBackground != nullptr)
                gTmp.DrawImage(m_pBackground, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel,
                               nullptr, nullptr, nullptr);
            gMem.DrawImage(&tmp, 0, 0, w, h);

            ::UpdateLayeredWindow(m_hWnd, hdcWindow, &ptDst, &size, hdcMem, &ptSrc, 0, &blend, ULW_ALPHA);

            ::SelectObject(hdcMem, hOld);
            ::DeleteObject(hDib);
        }
    }

    ::DeleteDC(hdcMem);
    ::ReleaseDC(m_hWnd, hdcWindow);
    return 0;
}

int CLayeredPngDialog::OnCreate(LPCREATESTRUCT)
{
    // A result of -1 cancels the creation, and InitOnCreate is then skipped.
    if (Default() == -1)
        return -1;
    InitOnCreate();
    return 0;
}

void CLayeredPngDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == AUTOHIDE_TIMER_ID) {
        // Synchronous, so the main window has its keyboard hook back before this one hides.
        HWND hWndMain = ::FindWindowW(nullptr, L"Bixo_Main_window");
        if (hWndMain != nullptr)
            ::SendMessageW(hWndMain, WM_KB_RESTART, 0, 0);
        OnAutoHide();
        // A window timer repeats until killed; without this the main window would get the message
        // again after each period.
        KillTimer(AUTOHIDE_TIMER_ID);
    }
    Default();
}

void KeepShownWindowInPlace(HWND hWnd, WINDOWPOS* lpwndpos)
{
    if (!(lpwndpos->flags & (SWP_NOMOVE | SWP_HIDEWINDOW)) && ::IsWindowVisible(hWnd))
        lpwndpos->flags |= SWP_NOMOVE;
}

void CLayeredPngDialog::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    KeepShownWindowInPlace(m_hWnd, lpwndpos);
    Default();
}

BOOL CLayeredPngDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(GetWindowTitle());
    // PlaceWindow asks GetPlacementShiftX, so what that depends on must be ready when this call
    // ends. Drawing has to wait for InitAfterPlacement, as RenderLayered reads the window's
    // corner.
    InitBeforePlacement();
    PlaceWindow();
    InitAfterPlacement();
    return TRUE;
}

void CLayeredPngDialog::PlaceWindow()
{
    SIZE screen = CurrentDisplaySize();
    POINT pt = OsdPlacement(screen.cx, screen.cy, GetPlacementShiftX());
    SetWindowPos(&CWnd::wndTopMost, pt.x, pt.y, 0, 0, SWP_HIDEWINDOW);
}

void CLayeredPngDialog::RestartAutoHideTimer()
{
    // With a period of 2000 ms, a restart 1500 ms into a showing moves the hiding to 3500 ms.
    KillTimer(AUTOHIDE_TIMER_ID);
    SetTimer(AUTOHIDE_TIMER_ID, GetAutoHidePeriod(), nullptr);
}
