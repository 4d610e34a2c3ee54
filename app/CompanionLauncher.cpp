#include "MainFrame.h"
#include "RegKey.h"
#include "Registry.h"
#include <psapi.h>
#include <shlobj.h>
#include <shellapi.h>

namespace {

// The places where the companion application's installation may be recorded, under
// HKEY_LOCAL_MACHINE, in the order they are tried. The Wow6432Node keys are looked up
// directly under the root, not under SOFTWARE; whether an installer writes them there is
// not known here.
struct CompanionPlace
{
    LPCWSTR pszKey;
    LPCWSTR pszFolderValue;   // NULL: pszFileValue names the whole path
    LPCWSTR pszFileValue;
    LPCWSTR pszTrace;         // NULL: the start is not traced
};

constexpr CompanionPlace kCompanionPlaces[] = {
    {L"SOFTWARE\\Palvo\\Lounge\\", L"INSTALLDIR", L"APPLICATIONNAME", L"launch from registry key\n"},
    {L"Wow6432Node\\SOFTWARE\\Palvo\\Lounge\\", L"INSTALLDIR", L"APPLICATIONNAME", L"launch from registry key\n"},
    {L"SOFTWARE\\PALVO\\", nullptr, L"SetupPath1", nullptr},
    {L"Wow6432Node\\SOFTWARE\\PALVO\\", nullptr, L"SetupPath1", nullptr},
};

constexpr ULONG kValueChars = 256;
constexpr DWORD kNoProcess = static_cast<DWORD>(-1);

BOOL ReadPlaceValue(CRegKey& key, LPCWSTR pszName, WCHAR (&szValue)[kValueChars])
{
    ULONG nChars = kValueChars;
    return key.QueryStringValue(pszName, szValue, &nChars) == ERROR_SUCCESS;
}

void StartPath(LPCWSTR pszPath)
{
    // The shell reports a missing file or program itself; the outcome is left to it.
    ShellExecuteW(nullptr, L"open", pszPath, nullptr, nullptr, SW_SHOWNORMAL);
}

// The path recorded at one place, or FALSE when the key or one of its values is missing or
// not a well-formed text. The key stays open in the holder until the next one opens.
BOOL PathFromPlace(CRegKey& key, const CompanionPlace& place, CString& strPath)
{
    if (key.Open(HKEY_LOCAL_MACHINE, place.pszKey, KEY_READ) != ERROR_SUCCESS)
        return FALSE;
    if (place.pszFolderValue == nullptr) {
        WCHAR szSetupPath[kValueChars];
        if (!ReadPlaceValue(key, place.pszFileValue, szSetupPath))
            return FALSE;
        strPath = szSetupPath;
        return TRUE;
    }
    WCHAR szInstallDir[kValueChars];
    WCHAR szAppName[kValueChars];
    if (!ReadPlaceValue(key, place.pszFolderValue, szInstallDir) || !ReadPlaceValue(key, place.pszFileValue, szAppName))
        return FALSE;
    strPath.Format(L"%s\\%s", szInstallDir, szAppName);
    return TRUE;
}

BOOL GetProgramFilesFolder(WCHAR (&szFolder)[MAX_PATH])
{
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAM_FILES, &pidl)) || pidl == nullptr)
        return FALSE;
    BOOL bFound = SHGetPathFromIDListW(pidl, szFolder);
    CoTaskMemFree(pidl);
    return bFound;
}

} // namespace

void CMainFrame::LaunchCompanionApp()
{
    CRegKey key;
    CString strPath;
    for (const CompanionPlace& place : kCompanionPlaces) {
        if (PathFromPlace(key, place, strPath)) {
            StartPath(strPath);
            if (place.pszTrace)
                Trace(place.pszTrace);
            return;
        }
    }

    // Without a Program Files folder the default path would stand on nothing (or on the
    // current folder), so nothing is started.
    WCHAR szProgramFiles[MAX_PATH] = {};
    if (!GetProgramFilesFolder(szProgramFiles))
        return;
    strPath.Format(L"%s\\Palvo Lounge\\Lounge.exe", szProgramFiles);
    StartPath(strPath);
    Trace(L"launch from default path\n");
}

BOOL CMainFrame::IsTouchpadHelperProcess(DWORD dwProcessId)
{
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, dwProcessId);
    if (hProcess == nullptr)
        return FALSE;
    HMODULE hModule = nullptr;
    DWORD cbNeeded = 0;
    if (!EnumProcessModules(hProcess, &hModule, sizeof hModule, &cbNeeded)) {
        CloseHandle(hProcess);
        return FALSE;
    }
    WCHAR szName[MAX_PATH] = L"unknown";
    GetModuleBaseNameW(hProcess, hModule, szName, MAX_PATH);
    CloseHandle(hProcess);
    return _wcsicmp(szName, L"apoint.exe") == 0;
}

DWORD CMainFrame::FindTouchpadHelperProcess()
{
    DWORD adwProcesses[1024];
    DWORD cbReturned = 0;
    if (!EnumProcesses(adwProcesses, sizeof adwProcesses, &cbReturned))
        return kNoProcess;
    DWORD nProcesses = cbReturned / sizeof(DWORD);
    for (DWORD i = 0; i < nProcesses; ++i)
        if (IsTouchpadHelperProcess(adwProcesses[i]))
            return adwProcesses[i];
    return kNoProcess;
}

void CMainFrame::WaitForTouchpadHelper()
{
    CString strCommand;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenPath(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    reg.ReadString(L"apoint", strCommand);
    reg.Close();
    if (strCommand.IsEmpty())
        return;

    DWORD dwHelper = FindTouchpadHelperProcess();
    for (int nTries = 70;; --nTries) {
        Sleep(100);
        if (nTries == 0)
            return;
        if (dwHelper != kNoProcess) {
            Sleep(3000);
            return;
        }
        dwHelper = FindTouchpadHelperProcess();
    }
}
