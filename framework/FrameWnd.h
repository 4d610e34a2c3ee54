// CFrameWnd: a top-level frame window created from a resource id (icon, menu, title).
#pragma once
#include "Wnd.h"

#define FWS_ADDTOTITLE  0x00008000L
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS  0x00080000L

struct CCreateContext;

class CFrameWnd : public CWnd
{
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd() = default;

    static const RECT rectDefault;

    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;   // frames live on the heap: the object goes with its window
    BOOL OnCmdMsg(UINT nID, UINT nCode, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnQueryEndSession();
    void OnClose();

    CString m_strTitle;

    DECLARE_MESSAGE_MAP()
};
