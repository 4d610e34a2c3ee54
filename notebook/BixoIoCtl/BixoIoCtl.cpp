// Stand-in for the hotkey driver library: the hotkey switch and the name space live in the
// simulated notebook's state.
#include "BixoIoCtl.h"
#include "NotebookState.h"

namespace {
// Valid indexes run from 0 to 255; both accessors refuse 256.
constexpr int kNameSpaceSize = 256;
}

BIXOIOCTL_API int EnableHotKey(int nEnable)
{
    notebook::LogCall("EnableHotKey(%d)", nEnable);
    // Any nonzero argument is stored as 1.
    notebook::WriteDword(L"HotKey", nEnable ? 1 : 0);
    return TRUE;
}

BIXOIOCTL_API int GetNameSpace(int nIndex, BYTE* pbyValue)
{
    // On refusal the caller's byte is left untouched.
    if (nIndex < 0 || nIndex >= kNameSpaceSize || pbyValue == nullptr) {
        notebook::LogCall("GetNameSpace(%d) failed", nIndex);
        return FALSE;
    }
    BYTE space[kNameSpaceSize];
    notebook::ReadBinary(L"NameSpace", space, sizeof(space));
    *pbyValue = space[nIndex];
    notebook::LogCall("GetNameSpace(%d)=0x%02X", nIndex, space[nIndex]);
    return TRUE;
}

BIXOIOCTL_API int SetNameSpace(int nIndex, BYTE byValue)
{
    // Logged before the range check, so refused writes show up in the log too.
    notebook::LogCall("SetNameSpace(%d,0x%02X)", nIndex, byValue);
    if (nIndex < 0 || nIndex >= kNameSpaceSize)
        return FALSE;
    BYTE space[kNameSpaceSize];
    // The whole block is read and written back so that the other 255 bytes keep their values; with
    // nothing stored they start as 0.
    notebook::ReadBinary(L"NameSpace", space, sizeof(space));
    space[nIndex] = byValue;
    notebook::WriteBinary(L"NameSpace", space, sizeof(space));
    return TRUE;
}
