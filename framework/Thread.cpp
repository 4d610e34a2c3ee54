/*
 * Starts worker threads and ends them together with their CWinThread objects. AfxBeginThread
 * creates the object and a suspended thread, then resumes it; ThreadEntry records the object in
 * t_pThread, runs the procedure and passes its result to AfxEndThread. That deletes an
 * auto-deleting object before the thread exits.
 */
#include "Thread.h"
#include <new>
#include <process.h>

namespace {
thread_local CWinThread* t_pThread = nullptr;
}

CWinThread::~CWinThread()
{
    // Closing the handle does not stop the thread, so a running thread can delete its own object.
    if (m_hThread != nullptr)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // Through the C runtime, so the runtime's per-thread data is set up and released.
    unsigned id = 0;
    uintptr_t h = ::_beginthreadex(lpSecurityAttrs, nStackSize, &ThreadEntry, this,
                                   dwCreateFlags & CREATE_SUSPENDED, &id);
    if (h == 0)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    return TRUE;
}

unsigned __stdcall CWinThread::ThreadEntry(void* pThis)
{
    CWinThread* pThread = static_cast<CWinThread*>(pThis);
    t_pThread = pThread;
    AfxEndThread(pThread->m_pfnThreadProc(pThread->m_pThreadParams), TRUE);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CWinThread* pThread = new (std::nothrow) CWinThread(pfnThreadProc, pParam);
    if (pThread == nullptr)
        return nullptr;
    // Created suspended so that the object is complete before the thread can end and delete it.
    if (!pThread->CreateThread(CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    // Set while the thread is suspended, so it runs at this priority from its first instruction.
    pThread->SetThreadPriority(nPriority);
    if ((dwCreateFlags & CREATE_SUSPENDED) == 0)
        pThread->ResumeThread();
    // A resumed thread may already have deleted the object. A caller that needs it later starts
    // the thread suspended and clears m_bAutoDelete before resuming.
    return pThread;
}

// Destructors of locals still on the thread's stack do not run.
void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    CWinThread* pThread = t_pThread;
    t_pThread = nullptr;
    if (pThread != nullptr && bDelete && pThread->m_bAutoDelete)
        delete pThread;
    ::_endthreadex(nExitCode);
    __builtin_unreachable();   // _endthreadex does not return
}

CWinThread* AfxGetThread()
{
    return t_pThread;
}
