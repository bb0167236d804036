// The system's headers for the Win32 backend. They define many function
// names as macros (CreateFile -> CreateFileW); those would rename our own
// wrappers, so they are removed here.
#pragma once

#include <windows.h>

#undef CreateFile
#undef MessageBox
#undef GetEnvironmentVariable
#undef LoadLibrary
#undef GetFullPathName
#undef GetFileAttributes
#undef RealGetWindowClass
#undef CharUpper
#undef GetModuleFileName
#undef GetWindowText
#undef SetWindowText
#undef ReadConsoleOutputCharacter
#undef WriteConsoleOutputCharacter
#undef FillConsoleOutputCharacter
#undef GetTempPath
#undef GetTempFileName
#undef DeleteFile
#undef MoveFileEx
#undef ReplaceFile
#undef GetFinalPathNameByHandle
#undef CreateFileMapping
#undef FormatMessage
#undef InternetOpen
#undef InternetOpenUrl
#undef HttpQueryInfo
#undef ChooseColor
#undef GetOpenFileName
#undef GetSaveFileName
#undef RegOpenKeyEx
#undef RegCreateKeyEx
#undef RegQueryValueEx
#undef RegSetValueEx
#undef SystemParametersInfo
#undef DialogBoxIndirectParam
#undef SetConsoleTitle
#undef GetConsoleTitle
#undef WriteConsole
#undef ReadConsoleInput
#undef ReadConsole
#undef GetStringTypeEx
#undef EnumChildWindows
#undef DialogBoxParam
#undef GetDlgItemText
#undef SetDlgItemText
#undef PostMessage
#undef SendMessage
