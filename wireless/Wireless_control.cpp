#include "Wireless_control.h"
#include "DDX.h"
#include "LayeredPngDialog.h"

IMPLEMENT_DYNAMIC(CWireless_control, CDialog)

BEGIN_MESSAGE_MAP(CWireless_control, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_WINDOWPOSCHANGING()
    ON_MESSAGE(WM_IMAGEBUTTON_HOVER, OnImageButtonHover)
    ON_BN_CLICKED(IDC_3G, OnBnClicked3g)
    ON_WM_MOUSEMOVE()
    ON_BN_CLICKED(IDC_FLYMODE, OnBnClickedFlymode)
    ON_BN_CLICKED(IDC_BT, OnBnClickedBt)
    ON_BN_CLICKED(IDC_WIFI, OnBnClickedWifi)
    ON_BN_CLICKED(IDOK, OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr int kSwitchOn = 5;    // show codes: 5 on, 0 off
constexpr int kSwitchOff = 0;
// With a toggle every 80 ms, about four fit (80, 160, 240, 320) before the stop at 350 ms.
constexpr UINT kBlinkTogglePeriod = 80;
constexpr UINT kBlinkStopPeriod = 350;
// CImageButton draws frames 0 and 2 alone, but the count also sets the button's width: a strip 300
// pixels wide gives a 75 pixel button.
constexpr UINT kStripFrames = 4;

// The four buttons: their strips and their places in the panel, flight mode first, the order
// in which they are set up and moved. Without a 3G radio its button is parked out of sight.
struct ButtonLayout
{
    int nSwitchId;
    UINT nIDOn;
    UINT nIDOff;
    POINT pt3G;
    POINT ptNo3G;
};

// Without 3G, flight mode moves 77 pixels left (268 to 191) towards the gap; Bluetooth and WiFi
// keep their places.
constexpr ButtonLayout kButtons[] = {
    { SWITCH_FLYMODE, IDB_FLYMODE_ON, IDB_FLYMODE_OFF, { 268, 21 }, { 191, 21 } },
    { SWITCH_BT,      IDB_BT_ON,      IDB_BT_OFF,      { 20, 21 },  { 20, 21 } },
    { SWITCH_WIFI,    IDB_WIFI_ON,    IDB_WIFI_OFF,    { 95, 21 },  { 95, 21 } },
    { SWITCH_3G,      IDB_3G_ON,      IDB_3G_OFF,      { 175, 21 }, { 666, 666 } },
};

// Reduces a masked bit to 1 or 0: 0x40 & 0x40 is 64, yet the members and the %d traces get 1.
BOOL IsBitSet(BYTE byValue, BYTE byMask)
{
    return (byValue & byMask) != 0 ? TRUE : FALSE;
}

} // namespace

CWireless_control::CWireless_control(CWnd* pParent) : CDialog(IDD_WIRELESS_CONTROL, pParent)
{
}

CWireless_control::~CWireless_control()
{
}

// ---- the radio byte ----

void CWireless_control::ReadWirelessStatus()
{
    // One reading fills all five members, so they agree with each other. 0xC3, for example, means
    // WiFi, Bluetooth and 3G on, a 3G radio present and flight mode off; 0 means everything off
    // and no 3G radio.
    BYTE ulData = ReadRadioByte();
    Trace(L"Bixo Read Wireless Status [ulData] = 0x%x[ZUMT]", static_cast<unsigned>(ulData));
    m_bWifiOn = IsBitSet(ulData, WIRELESS_BIT_WIFI);
    m_bBtOn = IsBitSet(ulData, WIRELESS_BIT_BT);
    m_b3GSku = IsBitSet(ulData, WIRELESS_BIT_3G_SKU);
    m_b3GOn = IsBitSet(ulData, WIRELESS_BIT_3G);
    m_bFlightMode = IsBitSet(ulData, WIRELESS_BIT_SW);
    Trace(L"Bixo Read Wireless Status\nBT: %d\nWIFI: %d\n3G:%d\nSW: %d\n2sec: %d\n",
          IsBitSet(ulData, WIRELESS_BIT_BT), IsBitSet(ulData, WIRELESS_BIT_WIFI), IsBitSet(ulData, WIRELESS_BIT_3G),
          IsBitSet(ulData, WIRELESS_BIT_SW), IsBitSet(ulData, WIRELESS_BIT_2SEC));
}

// Changes one bit of a fresh reading: with 0x83, switching Bluetooth off clears mask 0x02 and
// writes 0x81. An unknown switch id or a command other than 5 or 0 writes nothing, but the members
// are still refreshed.
void CWireless_control::SetSwitchWireless(int nType, int nCmd)
{
    BYTE ulSetData = ReadRadioByte();
    const BYTE byMask = SwitchMask(nType);
    if (byMask != 0 && nCmd == kSwitchOn) {
        ulSetData = static_cast<BYTE>(ulSetData | byMask);
        WriteRadioByte(ulSetData);
    } else if (byMask != 0 && nCmd == kSwitchOff) {
        ulSetData = static_cast<BYTE>(ulSetData & ~byMask);
        WriteRadioByte(ulSetData);
    }
    Trace(L"Bixo Set Switch Wireless [ulSetData] = 0x%x", static_cast<unsigned>(ulSetData));
    // The members follow what the driver reports now, not what was written.
    ReadWirelessStatus();
}

// Asking has a side effect: all five state members are refreshed, while the buttons keep their
// look until the next InitialAllUI.
BOOL CWireless_control::IsFlightMode()
{
    ReadWirelessStatus();
    return m_bFlightMode ? TRUE : FALSE;
}

BOOL CWireless_control::Is3GSku()
{
    ReadWirelessStatus();
    return m_b3GSku;
}

// ---- the window ----

void CWireless_control::DoDataExchange(CDataExchange* pDX)
{
    // The base OnInitDialog gets here through UpdateData. DDX_Control then subclasses each
    // template button, which makes it owner-drawn and gives it the window handle that LoadImages
    // needs for sizing.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FLYMODE, m_btnFlyMode);
    DDX_Control(pDX, IDC_BT, m_btnBT);
    DDX_Control(pDX, IDC_WIFI, m_btnWIFI);
    DDX_Control(pDX, IDC_3G, m_btn3G);
}

// Moves the buttons without resizing them and leaves them hidden, so ShowAll has to follow before
// they can be seen. The ids come from kButtons, so ButtonOf finds a button for each.
void CWireless_control::PlaceButtons(BOOL b3GSku)
{
    for (const ButtonLayout& layout : kButtons) {
        POINT pt = b3GSku ? layout.pt3G : layout.ptNo3G;
        ButtonOf(layout.nSwitchId)->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW);
    }
}

BOOL CWireless_control::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(L"Transparent_control_window");   // the image buttons find the panel by it

    // The backdrop's origin: the narrow backdrop of a machine without 3G stands further right.
    SIZE screen = CurrentDisplaySize();
    POINT pt = OsdPlacement(screen.cx, screen.cy, Is3GSku() ? 0 : PANEL_NO3G_SHIFT_X);
    // The full width is used here even without 3G; the backdrop's Reposition sets the narrower one
    // later.
    SetWindowPos(&CWnd::wndTopMost, pt.x, pt.y, PANEL_WIDTH, PANEL_HEIGHT, SWP_HIDEWINDOW);

    // Only the key colour is see-through (and lets the mouse through to the backdrop); with
    // LWA_COLORKEY alone the alpha value is not applied.
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetExStyle() | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, TRANSPARENT_KEY_COLOR, 128, LWA_COLORKEY);

    // LoadImages has already sized the button to one frame, hence SWP_NOSIZE. The 3G layout is
    // applied first and corrected below when the radio is absent.
    for (const ButtonLayout& layout : kButtons) {
        CImageButton* pButton = ButtonOf(layout.nSwitchId);
        pButton->SetButtonId(layout.nSwitchId);
        pButton->LoadImages(layout.nIDOn, layout.nIDOff, RT_BITMAP, kStripFrames);
        pButton->SetWindowPos(nullptr, layout.pt3G.x, layout.pt3G.y, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW);
    }
    ReadWirelessStatus();
    if (!m_b3GSku)
        PlaceButtons(FALSE);

    // Sets focus and looks while everything is still hidden; in flight mode the focus goes to that
    // button instead of Bluetooth.
    InitialAllUI(SWITCH_BT);
    return TRUE;
}

// The result points to a member of this panel, so callers must not delete it. An id that names no
// switch, 0 included, gives nullptr.
CImageButton* CWireless_control::ButtonOf(int nSwitchId)
{
    switch (nSwitchId) {
    case SWITCH_BT:
        return &m_btnBT;
    case SWITCH_WIFI:
        return &m_btnWIFI;
    case SWITCH_3G:
        return &m_btn3G;
    case SWITCH_FLYMODE:
        return &m_btnFlyMode;
    default:
        return nullptr;
    }
}

// Sets all four flags, so the previous highlight goes out without anyone remembering which it was.
// An id that names no switch leaves no button selected.
void CWireless_control::SelectAlone(int nSwitchId)
{
    m_btnFlyMode.SetSelected(nSwitchId == SWITCH_FLYMODE);
    m_btnBT.SetSelected(nSwitchId == SWITCH_BT);
    m_btnWIFI.SetSelected(nSwitchId == SWITCH_WIFI);
    m_btn3G.SetSelected(nSwitchId == SWITCH_3G);
}

// Reads the state before the windows appear, so the panel opens with the current one and with the
// focus back on Bluetooth or, in flight mode, on its button. The first argument is ignored.
void CWireless_control::Show(int, int nShow)
{
    if (nShow == SW_SHOW) {
        InitialAllUI(SWITCH_BT);
        ShowAll(SW_SHOW);
    } else if (nShow == SW_HIDE) {
        ShowAll(SW_HIDE);
    }
}

// The buttons are hidden one by one when placed, so showing the panel window alone would not bring
// them back.
void CWireless_control::ShowAll(int nShow)
{
    if (nShow != SW_SHOW && nShow != SW_HIDE)
        return;
    ShowWindow(nShow);
    m_btnFlyMode.ShowWindow(nShow);
    m_btnBT.ShowWindow(nShow);
    m_btnWIFI.ShowWindow(nShow);
    m_btn3G.ShowWindow(nShow);
}

void CWireless_control::InitialAllUI(int nFocusID)
{
    ReadWirelessStatus();
    if (m_bFlightMode) {
        m_CurrentFocusID = SWITCH_FLYMODE;
        EnableRadioButtons(kSwitchOff);
        m_btnFlyMode.SetOn(TRUE);
        m_btnBT.SetOn(FALSE);
        m_btnWIFI.SetOn(FALSE);
        m_btn3G.SetOn(FALSE);
        SelectAlone(SWITCH_FLYMODE);
    } else {
        EnableRadioButtons(kSwitchOn);
        m_btnFlyMode.SetOn(FALSE);
        m_btnBT.SetOn(m_bBtOn);
        m_btnWIFI.SetOn(m_bWifiOn);
        m_btn3G.SetOn(m_b3GOn);
        // The blink is flight mode's: left running past its end, its last step would select
        // the flight-mode button beside the focused one.
        KillTimer(BLINK_TOGGLE_TIMER_ID);
        KillTimer(BLINK_STOP_TIMER_ID);
        if (nFocusID != 0)
            m_CurrentFocusID = nFocusID;
        if (ButtonOf(m_CurrentFocusID) != nullptr)
            SelectAlone(m_CurrentFocusID);
    }
    Trace(L"InitialAllUI - m_CurrentFocusID: %d", m_CurrentFocusID);
}

// Changes the drawing flag and leaves the windows enabled, so a click on a greyed radio still
// arrives and ClickRadio can answer it with the blink.
void CWireless_control::EnableRadioButtons(int nCmd)
{
    if (nCmd != kSwitchOn && nCmd != kSwitchOff)
        return;
    const BOOL bDisabled = nCmd == kSwitchOff;
    m_btnBT.SetDisabled(bDisabled);
    m_btnWIFI.SetDisabled(bDisabled);
    m_btn3G.SetDisabled(bDisabled);
}

// Wraps the focus around the ends: 0 becomes 4 (flight mode) and 5 becomes 1 (Bluetooth).
void CWireless_control::UpdateFocus()
{
    if (m_CurrentFocusID < SWITCH_BT)
        m_CurrentFocusID = SWITCH_FLYMODE;
    else if (m_CurrentFocusID > SWITCH_FLYMODE)
        m_CurrentFocusID = SWITCH_BT;
    SelectAlone(m_CurrentFocusID);
}

void CWireless_control::Navigate(int nKey)
{
    if (nKey == NAV_KEY_ENTER) {
        ActivateFocused();
        return;
    }
    if (nKey != NAV_KEY_LEFT && nKey != NAV_KEY_RIGHT)
        return;
    // In flight mode, as the panel last showed it, the focus stays on the flight-mode button.
    if (m_btnFlyMode.GetOn()) {
        m_CurrentFocusID = SWITCH_FLYMODE;
        SelectAlone(SWITCH_FLYMODE);
        StartFlyModeBlink();
        return;
    }
    // The ids follow the buttons from left to right, so a step is plus or minus 1. Without 3G,
    // right from WiFi goes 2, 3, 4 and left from flight mode goes 4, 3, 2.
    const int nStep = nKey == NAV_KEY_LEFT ? -1 : 1;
    m_CurrentFocusID += nStep;
    if (!m_b3GSku && m_CurrentFocusID == SWITCH_3G)
        m_CurrentFocusID += nStep;   // no 3G radio: the keys pass over its button
    UpdateFocus();
}

void CWireless_control::ActivateFocused()
{
    switch (m_CurrentFocusID) {
    case SWITCH_BT:
    case SWITCH_WIFI:
    case SWITCH_3G: {
        // The button shows the requested state at once; the driver's answer shows at the
        // next InitialAllUI.
        const int nId = m_CurrentFocusID;
        // Cannot be nullptr here, as the case labels admit only ids that ButtonOf knows.
        CImageButton* pButton = ButtonOf(nId);
        if (pButton->GetOn()) {
            SetSwitchWireless(nId, kSwitchOff);
            pButton->SetOn(FALSE);
        } else {
            SetSwitchWireless(nId, kSwitchOn);
            pButton->SetOn(TRUE);
        }
        SelectAlone(nId);
        break;
    }
    case SWITCH_FLYMODE:
        // The button's look, not the byte, decides the direction of the toggle.
        if (m_btnFlyMode.GetOn()) {
            SetSwitchWireless(SWITCH_FLYMODE, kSwitchOff);
            m_btnFlyMode.SetOn(FALSE);
            EnableRadioButtons(kSwitchOn);
        } else {
            SetSwitchWireless(SWITCH_FLYMODE, kSwitchOn);
            m_btnFlyMode.SetOn(TRUE);
            EnableRadioButtons(kSwitchOff);
        }
        // Runs after the write, so the button ends up showing what the driver reports even if the
        // change did not take. Passing flight mode keeps the focus here after leaving it, when the
        // radios become available again.
        InitialAllUI(SWITCH_FLYMODE);
        SelectAlone(SWITCH_FLYMODE);
        break;
    default:
        break;
    }
}

void CWireless_control::StartFlyModeBlink()
{
    // Killing first makes a new start begin the sequence anew.
    KillTimer(BLINK_TOGGLE_TIMER_ID);
    KillTimer(BLINK_STOP_TIMER_ID);
    SetTimer(BLINK_TOGGLE_TIMER_ID, kBlinkTogglePeriod, nullptr);
    SetTimer(BLINK_STOP_TIMER_ID, kBlinkStopPeriod, nullptr);
}

// ---- messages ----

void CWireless_control::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    KeepShownWindowInPlace(m_hWnd, lpwndpos);
    Default();
}

BOOL CWireless_control::OnEraseBkgnd(CDC* pDC)
{
    // Whatever the buttons do not cover gets the key colour, which is what lets the backdrop show
    // through.
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, TRANSPARENT_KEY_COLOR);
    return TRUE;
}

// The hovered button takes over the keyboard focus, so Enter then acts on it. In flight mode the
// hover is overruled, without the blink that the arrow keys give.
LRESULT CWireless_control::OnImageButtonHover(WPARAM, LPARAM lParam)
{
    m_CurrentFocusID = static_cast<int>(lParam);
    if (m_btnFlyMode.GetOn()) {
        m_CurrentFocusID = SWITCH_FLYMODE;
        SelectAlone(SWITCH_FLYMODE);
    } else {
        UpdateFocus();
    }
    return 0;
}

void CWireless_control::OnMouseMove(UINT, CPoint)
{
    Default();
}

// Finds the backdrop by its title, as the image buttons do; if there is none, the foreground stays
// as it is.
void CWireless_control::BringBackdropToForeground()
{
    HWND hWndBack = ::FindWindowW(nullptr, L"Transparent_back_window");
    if (hWndBack != nullptr)
        ::SetForegroundWindow(hWndBack);
}

// Skips the disabled test of ClickRadio: this button is never greyed, since it is the way out of
// flight mode.
void CWireless_control::OnBnClickedFlymode()
{
    BringBackdropToForeground();
    m_CurrentFocusID = SWITCH_FLYMODE;
    ActivateFocused();
}

// A greyed radio changes neither the byte nor the focus; the blink points the user to the
// flight-mode button instead.
void CWireless_control::ClickRadio(CImageButton& button, int nSwitchId)
{
    BringBackdropToForeground();
    if (button.GetDisabled()) {
        StartFlyModeBlink();
        return;
    }
    m_CurrentFocusID = nSwitchId;
    ActivateFocused();
}

void CWireless_control::OnBnClickedBt()
{
    ClickRadio(m_btnBT, SWITCH_BT);
}

void CWireless_control::OnBnClickedWifi()
{
    ClickRadio(m_btnWIFI, SWITCH_WIFI);
}

void CWireless_control::OnBnClicked3g()
{
    ClickRadio(m_btn3G, SWITCH_3G);
}

void CWireless_control::OnBnClickedOk()
{
    // Enter never ends the panel.
}

void CWireless_control::OnBnClickedCancel()
{
    // Nor does Esc.
}

void CWireless_control::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == BLINK_TOGGLE_TIMER_ID) {
        m_btnFlyMode.SetSelected(!m_btnFlyMode.GetSelected());
    } else if (nIDEvent == BLINK_STOP_TIMER_ID) {
        // Forces the highlight on, because the number of toggles before the stop may be odd and
        // would otherwise leave it off.
        m_btnFlyMode.SetSelected(TRUE);
        KillTimer(BLINK_TOGGLE_TIMER_ID);
        KillTimer(BLINK_STOP_TIMER_ID);
    }
    Default();
}
