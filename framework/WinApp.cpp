/*
 * Carries the application from start to exit. The CWinApp constructor records the object in
 * g_pApp, so one must exist before AfxWinMain runs. AfxWinMain stores the start parameters, then
 * calls InitApplication, InitInstance and Run in that order; a failed step leads to ExitInstance.
 * Run offers each message to PreTranslateMessage before it is dispatched.
 */
#include "WinApp.h"
#include <cstdlib>

namespace {
CWinApp* g_pApp = nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

void CCommandLineInfo::ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL)
{
    // The first parameter that is not a flag wins; flags and later names are ignored.
    if (!bFlag && m_strFileName.IsEmpty())
        m_strFileName = pszParam;
}

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_pszAppName(lpszAppName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // An object that a later one has replaced must not clear the later one's pointer.
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    AfxParseCommandLine(rCmdInfo, ::GetCommandLineW());
}

void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, LPCWSTR pszCommandLine)
{
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(pszCommandLine, &argc);
    if (argv == nullptr)
        return;
    // Entry 0 is the program's name.
    for (int i = 1; i < argc; ++i) {
        LPCWSTR pszParam = argv[i];
        BOOL bFlag = FALSE;
        if (pszParam[0] == L'-' || pszParam[0] == L'/') {
            bFlag = TRUE;
            // One leading character is removed: "/p" is passed on as "p" with bFlag TRUE.
            ++pszParam;
        }
        rCmdInfo.ParseParam(pszParam, bFlag, i == argc - 1);
    }
    ::LocalFree(argv);
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    HWND hWndMain = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(hWndMain, pMsg))
        return TRUE;
    if (m_pMainWnd == nullptr)
        return FALSE;
    // A message for a window outside the main window's family is still offered to the main window.
    HWND hWndTop = pMsg->hwnd != nullptr ? ::GetAncestor(pMsg->hwnd, GA_ROOTOWNER) : nullptr;
    if (hWndTop != hWndMain)
        return m_pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

int CWinApp::Run()
{
    MSG msg;
    for (;;) {
        // 0 means WM_QUIT and -1 a failure; both end the loop.
        BOOL bRet = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bRet == 0 || bRet == -1)
            break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    int nExit = ExitInstance();
    // ExitInstance runs either way, but its result counts only when the loop ended without
    // WM_QUIT.
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : nExit;
}

CWinApp* AfxGetApp() { return g_pApp; }
CWnd* AfxGetMainWnd() { return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleW(nullptr); }
// The module that holds the dialog templates and images: the program itself unless another
// was set (a test program borrows the program's resources this way).
static HINSTANCE s_hInstResource = nullptr;
HINSTANCE AfxGetResourceHandle() { return s_hInstResource != nullptr ? s_hInstResource : ::GetModuleHandleW(nullptr); }
void AfxSetResourceHandle(HINSTANCE hInstResource) { s_hInstResource = hInstResource; }

BOOL AfxRegisterClass(WNDCLASSW* lpWndClass)
{
    WNDCLASSW wndcls;
    // Only name and instance are compared; an existing class keeps its own settings.
    if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &wndcls))
        return TRUE;   // already registered in this process
    return ::RegisterClassW(lpWndClass) != 0;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return -1;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    if (!pApp->InitApplication())
        return pApp->ExitInstance();
    if (!pApp->InitInstance()) {
        // A main window made before InitInstance failed is destroyed before ExitInstance runs.
        if (pApp->m_pMainWnd != nullptr)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}

