// The program's objects with static storage, in the order in which they must be built:
// the application object, the keyboard-hook holder, the policy library (loaded at once).
// They are destroyed in the reverse order, so the policy library is released first.
#include "BixoApp.h"
#include "KBHook.h"
#include "PolicyLoader.h"

CBixoApp theApp;
CKBHook g_KBHook;
CPolicyLoader g_PolicyLoader;
