// The program's keyboard-hook holder and policy holder, for unit tests that link the
// program's own code without its application object.
#include "KBHook.h"
#include "PolicyLoader.h"

CKBHook g_KBHook;
CPolicyLoader g_PolicyLoader;
