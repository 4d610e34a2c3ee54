// Data exchange between a dialog and the objects that stand for its controls.
#pragma once
#include "Wnd.h"

// Attaches the dialog's control nIDC to rControl (once: a control already attached stays).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
