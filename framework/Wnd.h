// CWnd: a window object attached to its HWND. One window procedure (AfxWndProc) finds the
// object of a handle and routes each message through the class's message map, base maps
// last; what no map handles goes to the window's original procedure.
#pragma once
#include "CmdTarget.h"
#include "String.h"

class CDataExchange;
class CDC;

class CWnd : public CCmdTarget
{
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }

    // Insert-after pseudo windows for SetWindowPos.
    static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;

    static CWnd* FromHandlePermanent(HWND hWnd);
    static CWnd* FromHandle(HWND hWnd) { return FromHandlePermanent(hWnd); }
    BOOL Attach(HWND hWnd);
    HWND Detach();

    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Window operations used by the program (thin forwards to the platform).
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
        { return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
    void SetDlgItemText(int nID, LPCWSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
    void GetWindowText(CString& rString) const;
    // Without a window the platform would make a thread timer under an id of its own, which
    // no later KillTimer of this object names; so nothing is made.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
        { return m_hWnd != nullptr ? ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer) : 0; }
    BOOL KillTimer(UINT_PTR nIDEvent) { return m_hWnd != nullptr && ::KillTimer(m_hWnd, nIDEvent); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::PostMessageW(m_hWnd, message, wParam, lParam); }
    // A NULL window would make the platform repaint every top-level window of the desktop.
    void Invalidate(BOOL bErase = TRUE)
    {
        if (m_hWnd != nullptr)
            ::InvalidateRect(m_hWnd, nullptr, bErase);
    }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    HWND GetDlgItemHwnd(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    LONG_PTR GetStyle() const { return ::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
    LONG_PTR GetExStyle() const { return ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE); }
    // Removes and adds style bits; with nFlags, also SetWindowPos with those flags so the frame follows.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    HWND GetParentHwnd() const { return ::GetParent(m_hWnd); }
    void ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2); }
    // Centres the window on its owner, or on the work area of its monitor when the owner is
    // missing, hidden or minimised; it stays within that work area.
    void CenterWindow();
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
        { ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint); }

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual void PostNcDestroy() {}
    // Called when an existing window is attached to this object, before its procedure is replaced.
    virtual void PreSubclassWindow() {}
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void DoDataExchange(CDataExchange*) {}
    // A message that a control sends to its parent, offered back to the control's object first.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Default processing of the message being handled.
    LRESULT Default();

    // The answer to a control-colour request that a handler asks for first: the control's own
    // object when it answers the request, else the default processing's brush.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    // Offers a message to the windows from its target up to hWndStop, each one's PreTranslateMessage.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // Makes this object own an existing window by replacing its window procedure.
    BOOL SubclassWindow(HWND hWnd);

protected:
    // Returns TRUE when a map entry or the default routing handled the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnSuper = nullptr;   // the procedure the window had before it was attached

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK AfxCbtFilterHook(int, WPARAM, LPARAM);
    friend struct AfxCreationHook;

private:
    explicit CWnd(HWND hWndPseudo) : m_hWnd(hWndPseudo) {}
    CWnd(const CWnd&) = delete;
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// While alive, the next window created on this thread is attached to pWnd as it is created,
// so that the object sees WM_NCCREATE and WM_CREATE.
struct AfxCreationHook
{
    explicit AfxCreationHook(CWnd* pWnd);
    ~AfxCreationHook();
    AfxCreationHook(const AfxCreationHook&) = delete;
    AfxCreationHook& operator=(const AfxCreationHook&) = delete;
};

// While alive, notes whether the window of pWnd has received its last message (WM_NCDESTROY).
// From then on the object may have deleted itself (PostNcDestroy), so whoever made it must
// not touch it again; until then it is still its maker's, even when its creation failed.
struct AfxNcDestroyWatch
{
    explicit AfxNcDestroyWatch(const CWnd* pWnd);
    ~AfxNcDestroyWatch();
    AfxNcDestroyWatch(const AfxNcDestroyWatch&) = delete;
    AfxNcDestroyWatch& operator=(const AfxNcDestroyWatch&) = delete;

    BOOL WindowDestroyed() const { return m_bDestroyed; }

    const CWnd* m_pWnd;
    BOOL m_bDestroyed = FALSE;
    AfxNcDestroyWatch* m_pNext;
};

// Data exchange: the context of one UpdateData.
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};
