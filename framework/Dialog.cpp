#include "Dialog.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

// The dialog procedure handles nothing itself: every message reaches the object through
// AfxWndProc, which the creation hook installed before the dialog manager saw the window.
static INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    Default();   // lets the dialog manager finish its own part of the initialisation
    RECT rcBefore;
    GetWindowRect(&rcBefore);
    BOOL bResult = OnInitDialog();

    // A box that its initialisation left where the template put it comes up in the middle, as
    // a user expects: a modal one (whose owner is disabled while it runs) or one without an
    // owner. A template's own origin is relative to its owner, which may lie off the screen.
    RECT rcAfter;
    GetWindowRect(&rcAfter);
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!(GetStyle() & (WS_VISIBLE | WS_CHILD | DS_CENTER)) && rcAfter.left == rcBefore.left &&
        rcAfter.top == rcBefore.top && (hWndOwner == nullptr || !::IsWindowEnabled(hWndOwner)))
        CenterWindow();
    return bResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDHelp = nIDTemplate;
    if (pParentWnd != nullptr)
        m_pParentWnd = pParentWnd;
    HWND hWnd;
    {
        AfxCreationHook hook(this);
        hWnd = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate),
                                    m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
    }
    if (hWnd == nullptr && m_hWnd != nullptr)
        Detach();
    return hWnd != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND hWndParent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    AfxCreationHook hook(this);
    return ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDHelp), hWndParent, &AfxDlgProc, 0);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // A modeless dialog takes its own keyboard input (Tab, arrows, Enter, Esc).
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd != nullptr &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageW(m_hWnd, pMsg);
    return FALSE;
}
