#include "LibraryPath.h"
#include <string>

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

std::wstring SystemFolder()
{
    UINT n = ::GetSystemDirectoryW(nullptr, 0);
    if (n == 0)
        return std::wstring();
    std::wstring path(n, L'\0');
    n = ::GetSystemDirectoryW(path.data(), n);
    if (n == 0 || n >= path.size())
        return std::wstring();
    path.resize(n);
    return path;
}

HMODULE LoadFromFolder(const std::wstring& folder, LPCWSTR pszFileName)
{
    if (folder.empty()) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::wstring path = folder;
    if (path.back() != L'\\')
        path += L'\\';
    path += pszFileName;
    return ::LoadLibraryW(path.c_str());
}

} // namespace

HMODULE LoadLibraryBesideProgram(LPCWSTR pszFileName)
{
    HMODULE hModule = LoadFromFolder(ProgramFolder(), pszFileName);
    // A library that is there but cannot be loaded reports its own error, as the standard
    // search would; only a missing one sends the search on to the system folder.
    if (hModule != nullptr || ::GetLastError() != ERROR_MOD_NOT_FOUND)
        return hModule;
    return LoadSystemLibrary(pszFileName);
}

HMODULE LoadSystemLibrary(LPCWSTR pszFileName)
{
    return LoadFromFolder(SystemFolder(), pszFileName);
}
