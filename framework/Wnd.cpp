/*
 * Binds C++ objects to window handles through one map and sends a bound window's messages to its
 * object. CreateEx sets a thread hook, the hook attaches the object before the first message
 * arrives, and AfxWndProc then looks the object up and calls WindowProc, which tries the handlers
 * and falls back on the replaced procedure. WM_NCDESTROY undoes the binding in a fixed order that
 * ends with PostNcDestroy, after which the object may no longer exist.
 */
#include "Wnd.h"
#include "WinApp.h"
#include <unordered_map>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// Window objects of the process by handle. Windows are created and used on the one
// user-interface thread only, so the map needs no lock. It is never destroyed: window
// objects with static storage (the insert-after pseudo windows among them) ask it from
// their destructors at exit, which may come after a local static map would have gone.
std::unordered_map<HWND, CWnd*>& HandleMap()
{
    static auto* const pMap = new std::unordered_map<HWND, CWnd*>;
    return *pMap;
}

// The message being handled, for CWnd::Default.
struct CurrentMessage { HWND hWnd; UINT message; WPARAM wParam; LPARAM lParam; };
thread_local CurrentMessage t_current = {};

thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_hHookCbt = nullptr;

thread_local AfxNcDestroyWatch* t_pNcDestroyWatches = nullptr;

} // namespace

// Only a handle that the map still assigns to this object is destroyed, which leaves the pseudo
// windows alone: they hold a handle value but were never attached. The derived part is already
// gone here, so DestroyWindow and the PostNcDestroy that follows run in their CWnd versions, not
// in an override.
CWnd::~CWnd()
{
    if (m_hWnd != nullptr && HandleMap().count(m_hWnd) != 0 && HandleMap()[m_hWnd] == this)
        DestroyWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = HandleMap().find(hWnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (hWnd == nullptr || m_hWnd != nullptr)
        return FALSE;
    m_hWnd = hWnd;
    HandleMap()[hWnd] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr)
        HandleMap().erase(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    // The map entry has to exist before this call, because AfxWndProc finds its object there. The
    // returned value is the earlier procedure, which DefWindowProc calls for unhandled messages
    // and AfxWndProc puts back at the end.
    m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

LRESULT CALLBACK AfxCbtFilterHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND && t_pWndInit != nullptr) {
        CWnd* pWnd = t_pWndInit;
        // Cleared before attaching, so that the object claims one window only: child windows made
        // from its WM_CREATE handler pass through this same hook and must not be taken for it.
        t_pWndInit = nullptr;
        pWnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(t_hHookCbt, nCode, wParam, lParam);
}

AfxCreationHook::AfxCreationHook(CWnd* pWnd)
{
    t_pWndInit = pWnd;
    if (t_hHookCbt == nullptr)
        t_hHookCbt = ::SetWindowsHookExW(WH_CBT, &AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
}

AfxCreationHook::~AfxCreationHook()
{
    t_pWndInit = nullptr;
    if (t_hHookCbt != nullptr) {
        ::UnhookWindowsHookEx(t_hHookCbt);
        t_hHookCbt = nullptr;
    }
}

AfxNcDestroyWatch::AfxNcDestroyWatch(const CWnd* pWnd) : m_pWnd(pWnd), m_pNext(t_pNcDestroyWatches)
{
    t_pNcDestroyWatches = this;
}

AfxNcDestroyWatch::~AfxNcDestroyWatch()
{
    for (AfxNcDestroyWatch** ppWatch = &t_pNcDestroyWatches; *ppWatch != nullptr; ppWatch = &(*ppWatch)->m_pNext) {
        if (*ppWatch == this) {
            *ppWatch = m_pNext;
            break;
        }
    }
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCTW cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // PreCreateWindow may change cs, so the creation below reads cs and not the parameters. A
    // refusal here comes before any window exists, so PostNcDestroy does not run and the object
    // stays with its maker.
    if (!PreCreateWindow(cs))
        return FALSE;
    HWND hWnd;
    // The watch lives on the stack, outside the object, so it can still be asked after
    // PostNcDestroy has deleted the object.
    AfxNcDestroyWatch watch(this);
    {
        AfxCreationHook hook(this);
        hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }
    if (hWnd != nullptr)
        return TRUE;
    // A window refused in WM_NCCREATE or WM_CREATE has been destroyed, and this object may
    // have gone with it (PostNcDestroy): touch nothing. One vetoed before any message reached
    // it (by a CBT hook) can go without WM_NCDESTROY and leave the object on its dead handle.
    if (!watch.WindowDestroyed() && m_hWnd != nullptr)
        Detach();
    return FALSE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // Removal comes first, so a bit named in both masks ends up set: style 0x6 with remove 0x3 and
    // add 0x1 becomes 0x4, then 0x5. An unchanged result returns FALSE and skips SetWindowPos even
    // when nFlags is given.
    LONG_PTR newStyle = (style & ~static_cast<LONG_PTR>(dwRemove)) | static_cast<LONG_PTR>(dwAdd);
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, newStyle);
    if (nFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::CenterWindow()
{
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndOwner != nullptr && (!::IsWindowVisible(hWndOwner) || ::IsIconic(hWndOwner)))
        hWndOwner = nullptr;

    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(hWndOwner != nullptr ? hWndOwner : m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT& rcArea = mi.rcWork;
    RECT rcCentre = rcArea;
    if (hWndOwner != nullptr)
        ::GetWindowRect(hWndOwner, &rcCentre);

    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    int x = (rcCentre.left + rcCentre.right) / 2 - cx / 2;
    int y = (rcCentre.top + rcCentre.bottom) / 2 - cy / 2;
    // The right and bottom limits come first and the left and top last, so a window larger than
    // the work area keeps its top-left corner in view. With a work area from 0 to 1366 and no
    // owner, a width of 400 gives x = 683 - 200 = 483; a width of 1500 gives -67, then -134, then
    // 0.
    x = x + cx > rcArea.right ? rcArea.right - cx : x;
    y = y + cy > rcArea.bottom ? rcArea.bottom - cy : y;
    x = x < rcArea.left ? rcArea.left : x;
    y = y < rcArea.top ? rcArea.top : y;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, rString.GetBuffer(n + 1), n + 1);
    rString.ReleaseBuffer();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Works from the message that AfxWndProc saved, so it has meaning only while one is being
    // handled, and a handler's changes to its own copies of the parameters have no effect here.
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT lResult = 0;
    // The child gets the message as it arrived, from t_current, and its answer in lResult is taken
    // as the brush.
    if (pWnd != nullptr && pWnd != this &&
        pWnd->OnChildNotify(t_current.message, t_current.wParam, t_current.lParam, &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For example, wParam 0x00010064 with lParam 0 splits into ID 100 and code 1; the code becomes
    // 0 below, and OnCmdMsg receives (100, 0) just as for a menu item.
    UINT nID = LOWORD(wParam);
    UINT nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl != nullptr) {
        // A control's notification is offered to the control's own object first.
        CWnd* pCtrl = FromHandlePermanent(hWndCtrl);
        LRESULT lResult = 0;
        if (pCtrl != nullptr && pCtrl->OnChildNotify(WM_COMMAND, wParam, lParam, &lResult))
            return TRUE;
    } else if (nCode == 1) {
        nCode = 0;   // an accelerator is routed like a menu command
    }
    return OnCmdMsg(nID, nCode, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    // This window's own map entry wins over the control, which is offered the message further down
    // only when no entry exists. A mapped colour handler can still ask the control through
    // OnCtlColor.
    if (const AFX_MSGMAP_ENTRY* pEntry = FindEntry(GetMessageMap(), message, 0, 0)) {
        *pResult = pEntry->pfn(this, wParam, lParam);
        return TRUE;
    }
    // Owner-draw and colour messages go back to the control that they concern.
    HWND hWndChild = nullptr;
    if (message == WM_DRAWITEM)
        hWndChild = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
    else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        hWndChild = reinterpret_cast<HWND>(lParam);
    if (hWndChild != nullptr) {
        CWnd* pChild = FromHandlePermanent(hWndChild);
        if (pChild != nullptr && pChild != this && pChild->OnChildNotify(message, wParam, lParam, pResult))
            return TRUE;
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // hWndStop itself is offered the message before the walk ends. Windows without an object are
    // stepped over, and a message with a null hwnd is offered to none.
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);

    // A handler can send messages that re-enter this procedure; saving and restoring around the
    // call keeps Default working on the outer message once the inner one has returned.
    CurrentMessage saved = t_current;
    t_current = { hWnd, message, wParam, lParam };
    LRESULT lResult = pWnd->WindowProc(message, wParam, lParam);
    t_current = saved;

    if (message == WM_NCDESTROY) {
        // The window is gone: put the original procedure back, let go of the handle, and
        // end the message loop when this was the application's main window.
        if (pWnd->m_pfnSuper != nullptr)
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
        // Detach clears m_hWnd, so a PostNcDestroy that deletes the object does not make the
        // destructor destroy the window again. The watches are marked before that call too,
        // because pWnd must not be used after it.
        pWnd->Detach();
        for (AfxNcDestroyWatch* pWatch = t_pNcDestroyWatches; pWatch != nullptr; pWatch = pWatch->m_pNext) {
            if (pWatch->m_pWnd == pWnd)
                pWatch->m_bDestroyed = TRUE;
        }
        CWinApp* pApp = AfxGetApp();
        if (pApp != nullptr && pApp->m_pMainWnd == pWnd) {
            pApp->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        pWnd->PostNcDestroy();
    }
    return lResult;
}
