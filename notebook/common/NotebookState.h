// The simulated notebook's state, shared by the three stand-in libraries and by whoever
// drives them (a test, or a person with `tools/wine-run reg`): the registry key
//   HKEY_CURRENT_USER\Software\BixoNotebook
// holds
//   HotKey        REG_DWORD   the hotkey function: 1 on, 0 off (absent: never switched)
//   NameSpace     REG_BINARY  the driver's name space, 256 bytes (absent bytes read 0)
//   Volume, Mute  REG_DWORD   the simulated master volume (0..100, default 50) and mute (0/1)
//   Policy        REG_BINARY  up to 80 bytes handed out by GetBXPolicy (default all zero)
//   PolicyResult  REG_DWORD   what GetBXPolicy returns (default 1)
//   CallLog       REG_SZ      a file; when set, every call is appended to it as one line
#pragma once
#include <windows.h>

namespace notebook {

inline constexpr const wchar_t* kStateKey = L"Software\\BixoNotebook";

DWORD ReadDword(const wchar_t* name, DWORD fallback);
void WriteDword(const wchar_t* name, DWORD value);
// Reads up to cb bytes of a binary value into buffer; bytes past the stored data read 0.
void ReadBinary(const wchar_t* name, BYTE* buffer, DWORD cb);
void WriteBinary(const wchar_t* name, const BYTE* data, DWORD cb);
// Appends one formatted line to the call log, when one is set.
void LogCall(const char* format, ...);

} // namespace notebook
