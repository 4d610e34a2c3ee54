/*
 * Creates a top-level frame from one resource id and ties its lifetime and commands to the
 * application. LoadFrame gets a window class by way of PreCreateWindow, then loads the title and
 * menu and creates the window. Commands the frame leaves unhandled go to the CWinApp object, which
 * also answers the end-of-session query through the main frame. PostNcDestroy deletes the object,
 * so a frame must come from new.
 */
#include "FrameWnd.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_QUERYENDSESSION()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = { CW_USEDEFAULT, CW_USEDEFAULT, 0, 0 };

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::PostNcDestroy()
{
    // No member may be used after this line.
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, UINT nCode, WPARAM wParam, LPARAM lParam)
{
    // Commands the frame does not handle go on to the application object.
    if (CWnd::OnCmdMsg(nID, nCode, wParam, lParam))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, wParam, lParam);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext*)
{
    HINSTANCE hInst = AfxGetResourceHandle();

    // The class comes from PreCreateWindow; when its icon is not the frame's resource icon,
    // the frame registers a class of its own that carries that icon.
    CREATESTRUCT cs = {};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    cs.hInstance = AfxGetInstanceHandle();
    if (!PreCreateWindow(cs))
        return FALSE;
    // If the icon is missing, hIcon is null, and a class that has an icon then counts as
    // different.
    HICON hIcon = ::LoadIconW(hInst, MAKEINTRESOURCEW(nIDResource));
    static WCHAR szOwnClass[64];
    LPCWSTR lpszClass = cs.lpszClass;
    WNDCLASSW wc = {};
    if (lpszClass == nullptr || !::GetClassInfoW(cs.hInstance, lpszClass, &wc) || wc.hIcon != hIcon) {
        // The name joins module and resource id, so a second frame with the same id finds the
        // class already registered and shares it.
        wsprintfW(szOwnClass, L"Afx:%p:b:%x", static_cast<void*>(cs.hInstance), nIDResource);
        WNDCLASSW own = {};
        own.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        own.lpfnWndProc = ::DefWindowProcW;
        own.hInstance = cs.hInstance;
        own.hIcon = hIcon;
        own.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        own.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        own.lpszClassName = szOwnClass;
        if (!AfxRegisterClass(&own))
            return FALSE;
        lpszClass = szOwnClass;
    }

    WCHAR szTitle[256] = L"";
    ::LoadStringW(hInst, nIDResource, szTitle, 256);
    // szTitle starts empty, so a missing string gives an empty title; longer text is cut to 255
    // characters.
    m_strTitle = szTitle;
    HMENU hMenu = ::LoadMenuW(hInst, MAKEINTRESOURCEW(nIDResource));

    DWORD dwStyle = dwDefaultStyle & ~static_cast<DWORD>(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    if (!CreateEx(cs.dwExStyle, lpszClass, m_strTitle, dwStyle, rectDefault.left, rectDefault.top,
                  rectDefault.right, rectDefault.bottom,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, hMenu)) {
        // No window has taken the menu over, so it is released here.
        if (hMenu != nullptr)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::OnQueryEndSession()
{
    // The main frame answers for the application: may all documents be saved?
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this)
        return pApp->SaveAllModified();
    // Other frames agree at once; FALSE would object to the session ending.
    return TRUE;
}

void CFrameWnd::OnClose()
{
    // The object goes with its window, so nothing may follow this call.
    DestroyWindow();
}
