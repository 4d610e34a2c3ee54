// CWinApp: the application object, its start-up, command-line parsing and message loop.
#pragma once
#include "Wnd.h"

class CCommandLineInfo
{
public:
    virtual ~CCommandLineInfo() = default;
    // Called once per argument after the program name; a flag comes without its '-' or '/'.
    virtual void ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    CString m_strFileName;   // the first argument that is no flag
};

class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;   // the command tail after the program name
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCWSTR m_pszAppName = nullptr;
    CWnd* m_pMainWnd = nullptr;     // destroying it ends the message loop

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL SaveAllModified() { return TRUE; }   // the program keeps no documents

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
BOOL AfxRegisterClass(WNDCLASSW* lpWndClass);
// Splits a whole command line (program name first) and hands each argument to rCmdInfo.
void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, LPCWSTR pszCommandLine);
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
