// The application object: start-up, the single-instance rule and the "Close" command.
#pragma once
#include "afxwin.h"

extern LPCWSTR const g_lpszHotKeyClass;   // "TqHotKeyClass": window class and mutex name

class CBixoApp : public CWinApp
{
public:
    CBixoApp();

    BOOL InitInstance() override;
    void OnAppAbout();

    static int ShowErrorMessage(DWORD dwError, LPCWSTR pszCaption, UINT uFlags);
    static BOOL IsHotKeyWindowAbsent();
    static void DeleteRegistryTree(HKEY hRoot, LPCWSTR pszPath);
    // TRUE when the command line asks the running instance to quit: "Close" as the first
    // argument that is no flag, or as the whole command tail; both compared exactly.
    static BOOL IsCloseCommand(const CString& strFileName, LPCWSTR pszCommandTail);

    HANDLE m_hMutex = nullptr;
    ULONG_PTR m_gdiplusToken = 0;

private:
    void RunCloseCommand();

    DECLARE_MESSAGE_MAP()
};

extern CBixoApp theApp;
