// The notice shown when the notebook was started in flight mode: what that means and how to
// leave it, in the user's language, black on a white band. OK, Enter, Esc and the close box
// hide it; the main window shows it at most once and destroys it with itself.
#pragma once
#include "afxwin.h"
#include "Brush.h"
#include "resource.h"

class CFlightmode : public CDialog
{
    DECLARE_DYNAMIC(CFlightmode)
public:
    explicit CFlightmode(CWnd* pParent = nullptr);
    ~CFlightmode() override;

    BOOL OnInitDialog() override;

    HICON m_hIcon = nullptr;   // shared by the platform: never destroyed here
    CBrush m_brush;            // the white behind the static controls

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()
};
