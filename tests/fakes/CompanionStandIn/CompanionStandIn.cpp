// Stands in for the notebook vendor's companion application (and, renamed, for the touch-pad
// helper). Each start appends one line to the log file: the full path of its executable, a
// tab and its command line as it received it, in UTF-8. The log file is the one that
// BIXO_STANDIN_LOG names (inherited from whoever started the program), or else
// CompanionStandIn.log beside the executable. With the argument /stay it keeps running for
// up to a minute, so a test can find it among the processes and end it.
#include <windows.h>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int)
{
    WCHAR szModule[MAX_PATH] = {};
    DWORD nModule = GetModuleFileNameW(nullptr, szModule, MAX_PATH);

    WCHAR szLog[MAX_PATH] = {};
    DWORD nLog = GetEnvironmentVariableW(L"BIXO_STANDIN_LOG", szLog, MAX_PATH);
    std::wstring log;
    if (nLog > 0 && nLog < MAX_PATH) {
        log = szLog;
    } else {
        log.assign(szModule, nModule);
        log = log.substr(0, log.find_last_of(L'\\') + 1) + L"CompanionStandIn.log";
    }

    std::wstring entry = std::wstring(szModule, nModule) + L"\t" + GetCommandLineW();
    int nUtf8 = WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), static_cast<int>(entry.size()), nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<size_t>(nUtf8), '\0');
    WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), static_cast<int>(entry.size()), line.data(), nUtf8, nullptr, nullptr);
    line += '\n';

    // Appending writes land whole at the end, also when two starts write at once.
    HANDLE hFile = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(hFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(hFile);
    }

    if (lpCmdLine != nullptr && wcsstr(lpCmdLine, L"/stay") != nullptr)
        Sleep(60000);
    return 0;
}
