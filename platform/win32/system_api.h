// The system's own declarations, for the files of this backend only. The
// system header names many calls by macro (GetWindowText for
// GetWindowTextW, ...); those macros would rename our functions of the same
// names, so they are removed here and the wide calls are named directly.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateFile
#undef FillConsoleOutputCharacter
#undef GetEnvironmentVariable
#undef GetModuleFileName
#undef GetWindowText
#undef LoadLibrary
#undef MessageBox
#undef ReadConsoleOutputCharacter
#undef RealGetWindowClass
#undef SetWindowText
#undef WriteConsoleOutputCharacter
