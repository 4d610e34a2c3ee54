// The application framework: one include for the program's own classes.
#pragma once
#include "String.h"
#include "Object.h"
#include "CmdTarget.h"
#include "Wnd.h"
#include "WinApp.h"
#include "FrameWnd.h"
#include "Dialog.h"
#include "Thread.h"
#include "Trace.h"
