#include "MainFrame.h"

void CMainFrame::LaunchCompanionApp()
{
}

BOOL CMainFrame::IsTouchpadHelperProcess(DWORD)
{
    return FALSE;
}

DWORD CMainFrame::FindTouchpadHelperProcess()
{
    return static_cast<DWORD>(-1);
}

void CMainFrame::WaitForTouchpadHelper()
{
}
