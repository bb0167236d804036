// Types and constants of the platform layer, shaped after the Windows calls
// the module makes. Our own declarations: no system header is included here,
// so the module's code compiles the same against both backends.
#pragma once

#include <cstdint>

// Calling convention and export marker of the plug-in and host interfaces.
#if defined(_WIN32)
#define PLAT_STDCALL __stdcall
#define PLAT_CDECL __cdecl
#define PLAT_EXPORT
#else
#define PLAT_STDCALL
#define PLAT_CDECL
#define PLAT_EXPORT __attribute__((visibility("default")))
#endif

namespace win {

using Handle = void*;
using Hwnd = void*;
using Module = void*;
using ColorRef = uint32_t;
using Dword = uint32_t;
using Word = uint16_t;
using Bool = int;

// The value the system uses for "no handle" from CreateFile-style calls.
inline Handle InvalidHandle() { return reinterpret_cast<Handle>(static_cast<intptr_t>(-1)); }
inline bool IsUsableHandle(Handle h) { return h != nullptr && h != InvalidHandle(); }

// Standard handle numbers, as the system numbers them.
constexpr Dword kStdInput = static_cast<Dword>(-10);
constexpr Dword kStdOutput = static_cast<Dword>(-11);
constexpr Dword kStdError = static_cast<Dword>(-12);

struct Coord {
  int16_t X;
  int16_t Y;
};

struct SmallRect {
  int16_t Left;
  int16_t Top;
  int16_t Right;
  int16_t Bottom;
};

struct ConsoleInfo {
  Coord dwSize;
  Coord dwCursorPosition;
  Word wAttributes;
  SmallRect srWindow;
  Coord dwMaximumWindowSize;
};

// Extended screen-buffer information; cbSize is 96 on the system.
struct ConsoleInfoEx {
  uint32_t cbSize;
  Coord dwSize;
  Coord dwCursorPosition;
  Word wAttributes;
  SmallRect srWindow;
  Coord dwMaximumWindowSize;
  Word wPopupAttributes;
  Bool bFullscreenSupported;
  ColorRef ColorTable[16];
};
constexpr uint32_t kConsoleInfoExSize = 96;

// One event of the console input (INPUT_RECORD); only key events are read.
constexpr Word kKeyEvent = 0x0001;
struct KeyEventRecord {
  Bool bKeyDown;
  Word wRepeatCount;
  Word wVirtualKeyCode;
  Word wVirtualScanCode;
  char16_t UnicodeChar;
  Dword dwControlKeyState;
};
struct InputRecord {
  Word EventType;
  union {
    KeyEventRecord KeyEvent;
    uint8_t other[16];  // the events of the mouse, the window size, menus and focus
  } Event;
};

// System error codes the module meets or produces.
enum ErrorCode : Dword {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorInvalidData = 13,
  kErrorOutOfMemory = 14,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorHandleEof = 38,
  kErrorNotSupported = 50,
  kErrorFileExists = 80,
  kErrorCannotMake = 82,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorDiskFull = 112,
  kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145,
  kErrorBusy = 170,
  kErrorAlreadyExists = 183,
  kErrorFileTooLarge = 223,
  kErrorNoData = 232,
  kErrorDirectory = 267,
  kErrorNotEnoughQuota = 1816,
  // WinINet range.
  kInternetTimeout = 12002,
  kInternetInternalError = 12004,
  kInternetInvalidUrl = 12005,
  kInternetUnrecognizedScheme = 12006,
  kInternetNameNotResolved = 12007,
  kInternetProtocolNotFound = 12008,
  kInternetLoginFailure = 12015,
  kInternetOperationCancelled = 12017,
  kInternetIncorrectHandleState = 12019,
  kInternetConnectionAborted = 12030,
  kInternetConnectionReset = 12031,
  kInternetCannotConnect = 12029,
  kInternetSecFailure = 12157,
  kInternetInvalidCa = 12045,
  kInternetSecCertCnInvalid = 12038,
  kInternetSecCertDateInvalid = 12037,
  kInternetRedirectFailed = 12156,
  kHttpInvalidServerResponse = 12152,
  kFtpTransferInProgress = 12110,
};

}  // namespace win
