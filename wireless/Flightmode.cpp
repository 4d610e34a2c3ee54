#include "Flightmode.h"

IMPLEMENT_DYNAMIC(CFlightmode, CDialog)

// OK and Cancel (Enter, Esc, the close box) are the dialog base's own: on this modeless
// dialog they hide the window and leave it for the main window to destroy.
BEGIN_MESSAGE_MAP(CFlightmode, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// Every text of the template is a placeholder; these replace them.
struct ControlText { int nControlID; UINT nStringID; };
constexpr ControlText kControlTexts[] = {
    { IDC_FLIGHTMODE_TEXT1, IDS_FLIGHTMODE_TEXT1 },
    { IDC_FLIGHTMODE_TEXT2, IDS_FLIGHTMODE_TEXT2 },
    { IDOK,                 IDS_FLIGHTMODE_OK },
};

} // namespace

CFlightmode::CFlightmode(CWnd* pParent) : CDialog(IDD_FLIGHTMODE, pParent)
{
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_FLIGHTMODE));
    m_brush.CreateSolidBrush(RGB(255, 255, 255));
}

CFlightmode::~CFlightmode()
{
    m_brush.DeleteObject();
}

int CFlightmode::OnCreate(LPCREATESTRUCT)
{
    return Default() == -1 ? -1 : 0;
}

BOOL CFlightmode::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // The resource loader chooses the language of each string; the program names none.
    CString strText;
    strText.LoadString(IDS_FLIGHTMODE_TITLE);
    SetWindowText(strText);
    for (const ControlText& text : kControlTexts) {
        strText.LoadString(text.nStringID);
        SetDlgItemText(text.nControlID, strText);
    }
    ShowWindow(SW_HIDE);
    return TRUE;
}

HBRUSH CFlightmode::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor != CTLCOLOR_STATIC)
        return hbr;   // the dialog's own background and the button keep the platform's colours
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(255, 255, 255));
    return m_brush;
}
