#include "BixoApp.h"
#include "AboutDlg.h"
#include "BixoIoCtl.h"
#include "MainFrame.h"
#include "PolicyLoader.h"
#include "Registry.h"
#include "resource.h"
#include <commctrl.h>
#include <gdiplus.h>

LPCWSTR const g_lpszHotKeyClass = L"TqHotKeyClass";

BEGIN_MESSAGE_MAP(CBixoApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CBixoApp::CBixoApp() : CWinApp(nullptr)
{
    // Take the current directory out of the library search before any library is loaded at
    // run time (the policy library is loaded while the static objects are built). The rest of
    // the standard search stays as it is, for the COM servers, shell handlers and input
    // methods that load their own libraries in this process.
    ::SetDllDirectoryW(L"");
}

BOOL CBixoApp::IsCloseCommand(const CString& strFileName, LPCWSTR pszCommandTail)
{
    return strFileName == L"Close" || (pszCommandTail != nullptr && wcscmp(pszCommandTail, L"Close") == 0);
}

BOOL CBixoApp::InitInstance()
{
    Gdiplus::GdiplusStartupInput gdiplusStartupInput;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusStartupInput, nullptr);

    INITCOMMONCONTROLSEX icc = { sizeof(INITCOMMONCONTROLSEX), 0xFF };
    ::InitCommonControlsEx(&icc);

    CWinApp::InitInstance();

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (IsCloseCommand(cmdInfo.m_strFileName, m_lpCmdLine)) {
        RunCloseCommand();
        return FALSE;
    }

    m_hMutex = ::CreateMutexW(nullptr, TRUE, g_lpszHotKeyClass);
    DWORD dwError = ::GetLastError();
    if (m_hMutex == nullptr || dwError == ERROR_ALREADY_EXISTS) {
        Trace(L"CreateMutex FAIL return\n");
        if (m_hMutex != nullptr) {
            ::CloseHandle(m_hMutex);
            m_hMutex = nullptr;
        }
        return FALSE;
    }
    Trace(L"CreateMutex OK\n");

    if (g_PolicyLoader.m_hModule == nullptr) {
        ShowErrorMessage(g_PolicyLoader.m_dwLastError, L"BIXO Utility", MB_TOPMOST | MB_ICONERROR);
        return FALSE;
    }
    if (g_PolicyLoader.GetPolicy() == 0) {
        ::MessageBoxW(nullptr, L"The policy of NoteBook load fail.", L"KAMVERO HotKey Utility", MB_TOPMOST | MB_ICONWARNING);
        return FALSE;
    }

    EnableHotKey(1);

    if (!IsHotKeyWindowAbsent())
        return FALSE;

    WNDCLASSW wndcls = {};
    wndcls.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wndcls.lpfnWndProc = ::DefWindowProcW;
    wndcls.hInstance = AfxGetInstanceHandle();
    wndcls.hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    wndcls.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));   // IDC_ARROW
    wndcls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wndcls.lpszClassName = g_lpszHotKeyClass;
    if (!AfxRegisterClass(&wndcls))
        return FALSE;

    CMainFrame* pFrame = new (std::nothrow) CMainFrame;
    if (pFrame == nullptr)
        return FALSE;
    // A frame whose window existed is deleted by the framework when that window goes, even
    // when its creation failed; only a frame whose window never existed is still ours.
    AfxNcDestroyWatch watch(pFrame);
    if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        if (!watch.WindowDestroyed())
            delete pFrame;
        return FALSE;
    }
    m_pMainWnd = pFrame;
    pFrame->SetWindowPos(nullptr, -100, -100, 0, 0, SWP_NOACTIVATE | SWP_FRAMECHANGED);
    pFrame->ShowWindow(SW_HIDE);
    return TRUE;
}

void CBixoApp::RunCloseCommand()
{
    HWND hWnd = ::FindWindowW(g_lpszHotKeyClass, nullptr);
    if (hWnd != nullptr)
        ::SendMessageW(hWnd, WM_HOTKEY_APP_CLOSE, 0, 0);   // returns once the instance has quit
    DeleteRegistryTree(HKEY_CURRENT_USER, L"SOFTWARE\\TALQOR\\BIXO");
    EnableHotKey(0);
    Trace(L"APP Close");
}

void CBixoApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

int CBixoApp::ShowErrorMessage(DWORD dwError, LPCWSTR pszCaption, UINT uFlags)
{
    LPWSTR pszText = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                     nullptr, dwError, 0x0400, reinterpret_cast<LPWSTR>(&pszText), 0, nullptr);
    CString strText;
    if (pszText != nullptr)
        strText = pszText;
    else
        strText.Format(L"Error %lu.", dwError);   // the platform holds no text for this code
    int nResult = ::MessageBoxW(nullptr, strText, pszCaption, uFlags);
    if (pszText != nullptr)
        ::LocalFree(pszText);
    return nResult;
}

BOOL CBixoApp::IsHotKeyWindowAbsent()
{
    return ::FindWindowW(g_lpszHotKeyClass, nullptr) == nullptr;
}

void CBixoApp::DeleteRegistryTree(HKEY hRoot, LPCWSTR pszPath)
{
    // The registry deletes only keys without sub-keys, so each level first removes its
    // children, leaf first, each opened anew through the root and its full path.
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.Open(hRoot, pszPath)) {
        CString strName;
        CString strPrevious;
        // Index 0 every time: each deleted child brings the next one to the front. The same
        // child at the front again means it is still there, whatever the delete said.
        while (reg.EnumKey(strName, 0) && !(strName == strPrevious)) {
            CString strChild = CString(pszPath) + L"\\" + strName;
            DeleteRegistryTree(hRoot, strChild);
            // The child's own call has normally deleted it already; finding it gone is success.
            if (!reg.DeleteSubKey(hRoot, strChild) && reg.m_lLastError != ERROR_FILE_NOT_FOUND)
                break;
            strPrevious = strName;
        }
    }
    reg.DeleteSubKey(hRoot, pszPath);
    reg.Close();
}
