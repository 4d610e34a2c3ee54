// The About box.
#pragma once
#include "afxwin.h"
#include "resource.h"

class CAboutDlg : public CDialog
{
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

protected:
    // No control is bound to a member, so nothing is exchanged.
    void DoDataExchange(CDataExchange*) override {}
};
