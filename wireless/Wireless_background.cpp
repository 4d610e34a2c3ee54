#include "Wireless_background.h"

IMPLEMENT_DYNAMIC(CWireless_background, CLayeredPngDialog)

BEGIN_MESSAGE_MAP(CWireless_background, CLayeredPngDialog)
    ON_MESSAGE(WM_IMAGEBUTTON_HOVER_BACK, OnImageButtonHoverBack)
    ON_WM_MOUSEMOVE()
    ON_BN_CLICKED(IDOK, OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
END_MESSAGE_MAP()

CWireless_background::CWireless_background(CWnd* pParent)
    : CLayeredPngDialog(IDD_WIRELESS_BACKGROUND, pParent), m_dlgControl(nullptr)
{
}

CWireless_background::~CWireless_background()
{
    // m_dlgControl goes first (its window and buttons), then the base destroys this window.
}

void CWireless_background::DoDataExchange(CDataExchange*)
{
}

int CWireless_background::GetPlacementShiftX() const
{
    // The question reads the driver afresh; it changes only the panel's record of the last
    // reading, never what this window shows.
    return const_cast<CWireless_control&>(m_dlgControl).Is3GSku() ? 0 : PANEL_NO3G_SHIFT_X;
}

void CWireless_background::InitOnCreate()
{
    // Owned by this window, the panel always stays above it.
    m_dlgControl.Create(IDD_WIRELESS_CONTROL, this);
}

BOOL CWireless_background::ReloadBackground()
{
    LoadPngBackground(Is3GSku() ? IDR_PNG_WIRELESS_BACK_3G : IDR_PNG_WIRELESS_BACK);
    RenderLayered(255);
    return TRUE;
}

void CWireless_background::ShowPanel(int nShow)
{
    if (nShow == SW_HIDE) {
        KillTimer(AUTOHIDE_TIMER_ID);
        m_dlgControl.Show(0, SW_HIDE);
        ShowWindow(SW_HIDE);
    } else if (nShow == SW_SHOW) {
        SetTimer(AUTOHIDE_TIMER_ID, WIRELESS_AUTOHIDE_PERIOD, nullptr);
        // The backdrop goes up before its panel. Windows keeps an owned window above its owner
        // in either order, but an X window manager puts the window it maps last on top, and it
        // counts the panel as the backdrop's own, to keep above it whenever it raises the
        // backdrop, only when the backdrop is already up as the panel appears.
        ShowWindow(SW_SHOW);
        m_dlgControl.Show(0, SW_SHOW);
        // The main window takes the keys while the panel shows.
        if (CWnd* pMainWnd = AfxGetMainWnd()) {
            pMainWnd->SetForegroundWindow();
            pMainWnd->SetFocus();
        }
    }
}

void CWireless_background::Navigate(int nKey)
{
    RestartAutoHideTimer();
    m_dlgControl.Navigate(nKey);
}

void CWireless_background::Reposition(int x, int y)
{
    SetWindowPos(&CWnd::wndTopMost, x, y, 0, 0, SWP_HIDEWINDOW);
    ReloadBackground();
    const BOOL b3GSku = Is3GSku();
    m_dlgControl.SetWindowPos(&CWnd::wndTopMost, x, y, b3GSku ? PANEL_WIDTH : PANEL_WIDTH_NO3G, PANEL_HEIGHT,
                              SWP_HIDEWINDOW);
    m_dlgControl.PlaceButtons(b3GSku);
}

LRESULT CWireless_background::OnImageButtonHoverBack(WPARAM wParam, LPARAM)
{
    if (wParam == IMAGEBUTTON_HOVER_CODE)
        RestartAutoHideTimer();
    return 0;
}

void CWireless_background::OnMouseMove(UINT, CPoint)
{
    RestartAutoHideTimer();
    Default();
}

void CWireless_background::OnBnClickedOk()
{
    // Enter never closes the backdrop.
}

void CWireless_background::OnBnClickedCancel()
{
    // Nor does Esc.
}
