#include "LibraryPath.h"
#include <string>
#include <vector>

namespace {

// Path names are at most this long on every Windows, whatever the buffer.
constexpr DWORD kLongestPath = 32768;

std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::wstring();
        if (n < path.size()) {   // a cut-off name fills the buffer, on XP without its NUL
            path.resize(n);
            break;
        }
        if (path.size() >= kLongestPath)
            return std::wstring();
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A folder that GetSystemDirectoryW or GetSystemWindowsDirectoryW names, or empty.
std::wstring FolderOf(UINT(WINAPI* pfnGetFolder)(LPWSTR, UINT))
{
    UINT n = pfnGetFolder(nullptr, 0);
    if (n == 0)
        return std::wstring();
    std::wstring path(n, L'\0');
    n = pfnGetFolder(path.data(), n);
    if (n == 0 || n >= path.size())
        return std::wstring();
    path.resize(n);
    return path;
}

std::wstring SystemFolder()
{
    return FolderOf(::GetSystemDirectoryW);
}

std::wstring EnvironmentVariable(LPCWSTR pszName)
{
    DWORD n = ::GetEnvironmentVariableW(pszName, nullptr, 0);
    if (n == 0)
        return std::wstring();
    std::wstring value(n, L'\0');
    n = ::GetEnvironmentVariableW(pszName, value.data(), n);
    if (n >= value.size())   // it grew in between: taken as absent
        return std::wstring();
    value.resize(n);
    return value;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// A folder named on PATH counts only when it names the same place whatever the current
// directory: a drive with its root ("C:\dir") or a share ("\\server\share"). A relative entry
// ("." or "bin"), a drive-relative one ("C:dir") and a rooted one without a drive ("\dir",
// on the current directory's drive) all depend on the current directory.
bool IsAbsoluteFolder(const std::wstring& folder)
{
    if (folder.size() >= 3 && IsDriveLetter(folder[0]) && folder[1] == L':' && IsSeparator(folder[2]))
        return true;
    return folder.size() > 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]) && !IsSeparator(folder[2]);
}

// The folders of the search, in order. An entry of PATH may be quoted, which lets it hold a ';'.
std::vector<std::wstring> SearchFolders()
{
    std::vector<std::wstring> folders = { ProgramFolder(), SystemFolder() };
    // The shared Windows folder, which the loader searches; on a Terminal Server
    // GetWindowsDirectoryW names a folder of the user's own instead.
    std::wstring windows = FolderOf(::GetSystemWindowsDirectoryW);
    if (!windows.empty()) {
        folders.push_back(windows + (IsSeparator(windows.back()) ? L"System" : L"\\System"));
        folders.push_back(windows);
    }
    std::wstring entry;
    bool quoted = false;
    for (wchar_t c : EnvironmentVariable(L"PATH") + L';') {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L';' && !quoted) {
            if (IsAbsoluteFolder(entry))
                folders.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    return folders;
}

std::wstring PathIn(const std::wstring& folder, LPCWSTR pszFileName)
{
    return IsSeparator(folder.back()) ? folder + pszFileName : folder + L'\\' + pszFileName;
}

bool IsFile(const std::wstring& path)
{
    DWORD dwAttributes = ::GetFileAttributesW(path.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

HMODULE LoadLibraryFromSearchPath(LPCWSTR pszFileName)
{
    for (const std::wstring& folder : SearchFolders()) {
        if (folder.empty())
            continue;
        // The first copy found is the one, as in the platform's own search: one that cannot be
        // loaded reports its own error (a library of its own that is missing included), and no
        // later copy stands in for it. A folder that is missing or cannot be read only holds
        // no copy, whatever error a load from it would give.
        std::wstring path = PathIn(folder, pszFileName);
        if (IsFile(path))
            return ::LoadLibraryW(path.c_str());
    }
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadSystemLibrary(LPCWSTR pszFileName)
{
    std::wstring folder = SystemFolder();
    if (folder.empty()) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return ::LoadLibraryW(PathIn(folder, pszFileName).c_str());
}
