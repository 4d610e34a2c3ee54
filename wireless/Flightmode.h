// The notice shown when the notebook was started in flight mode.
#pragma once
#include "afxwin.h"
#include "resource.h"

#ifndef IDD_FLIGHTMODE
#define IDD_FLIGHTMODE 302
#endif

class CFlightmode : public CDialog
{
public:
    explicit CFlightmode(CWnd* pParent = nullptr) : CDialog(IDD_FLIGHTMODE, pParent) {}
};
