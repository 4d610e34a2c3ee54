#include "PolicyLoader.h"
#include "LibraryPath.h"

CPolicyLoader::CPolicyLoader()
{
    // The maker may have installed it beside the program, in a system folder, in the Windows
    // folder or in a folder on PATH; a library of that name in the current directory is never
    // picked up.
    m_hModule = LoadLibraryFromSearchPath(L"TqBXPolicy.dll");
    if (m_hModule != nullptr)
        m_pfnGetPolicy = reinterpret_cast<int (*)(BYTE*)>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, "GetBXPolicy")));
    else
        m_dwLastError = ::GetLastError();
}

CPolicyLoader::~CPolicyLoader()
{
    if (m_hModule != nullptr)
        ::FreeLibrary(m_hModule);
}

int CPolicyLoader::GetPolicy()
{
    if (m_hModule == nullptr || m_pfnGetPolicy == nullptr)
        return 0;
    return m_pfnGetPolicy(m_byPolicy);
}
