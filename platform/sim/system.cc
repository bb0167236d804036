/*
 * Simulates process-wide system services: the last error, message texts, the clock and sleeping,
 * the heap, the environment, module loading, errno translation and upper-casing. Their state lives
 * in the world from sim::TheWorld, so the last error, clock, process id and environment are the
 * simulation's, not the host process's. Most calls first let sim::CallFails force their failure
 * value. Module calls go to dlopen, dladdr and dlsym, and ErrorFromErrno yields the codes that the
 * other files' failure paths store, each nonzero one having a text in SystemTexts.
 */
#include "platform/system.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace win {

namespace {

// The system's texts for the codes the module can meet. Like the real
// message table, each text ends with CR LF, which callers trim.
const std::map<Dword, const char16_t*>& SystemTexts() {
  // The CR LF is appended when a message is formatted, not stored here. Because lookups go by
  // code, the order of the entries does not matter.
  static const std::map<Dword, const char16_t*> texts = {
      {1, u"Incorrect function."},
      {2, u"The system cannot find the file specified."},
      {3, u"The system cannot find the path specified."},
      {4, u"The system cannot open the file."},
      {5, u"Access is denied."},
      {6, u"The handle is invalid."},
      {8, u"Not enough memory resources are available to process this command."},
      {13, u"The data is invalid."},
      {14, u"Not enough memory resources are available to complete this operation."},
      {29, u"The system cannot write to the specified device."},
      {30, u"The system cannot read from the specified device."},
      {31, u"A device attached to the system is not functioning."},
      {32, u"The process cannot access the file because it is being used by another process."},
      {38, u"Reached the end of the file."},
      {50, u"The request is not supported."},
      {80, u"The file exists."},
      {82, u"The directory or file cannot be created."},
      {87, u"The parameter is incorrect."},
      {109, u"The pipe has been ended."},
      {112, u"There is not enough space on the disk."},
      {123, u"The filename, directory name, or volume label syntax is incorrect."},
      {145, u"The directory is not empty."},
      {170, u"The requested resource is in use."},
      {126, u"The specified module could not be found."},
      {183, u"Cannot create a file when that file already exists."},
      {206, u"The filename or extension is too long."},
      {223, u"The file size exceeds the limit allowed and cannot be saved."},
      {232, u"The pipe is being closed."},
      {233, u"No process is on the other end of the pipe."},
      {995,
       u"The I/O operation has been aborted because of either a thread exit or an "
       u"application request."},
      {203, u"The system could not find the environment option that was entered."},
      {267, u"The directory name is invalid."},
      {487, u"Attempt to access invalid address."},
      {1006,
       u"The volume for a file has been externally altered so that the opened file is no "
       u"longer valid."},
      {1132,
       u"The base address or the file offset specified does not have the proper "
       u"alignment."},
      {131, u"An attempt was made to move the file pointer before the beginning of the file."},
      {1418, u"Thread does not have a clipboard open."},
      {1816, u"Not enough quota is available to process this command."},
      {1921, u"The name of the file cannot be resolved by the system."},
  };
  return texts;
}

// The internet module's own message table.
const std::map<Dword, const char16_t*>& InternetTexts() {
  // Consulted only when the caller asks for internet texts and the system table has no entry.
  static const std::map<Dword, const char16_t*> texts = {
      {12002, u"The operation timed out"},
      {12003,
       u"An extended error was returned from the server. This is typically a string or "
       u"buffer containing a verbose error message. Call InternetGetLastResponseInfo to "
       u"retrieve the error text."},
      {12004, u"An internal error occurred."},
      {12005, u"The URL is invalid."},
      {12006, u"The URL does not use a recognized protocol"},
      {12007, u"The server name or address could not be resolved"},
      {12008, u"A protocol with the required capabilities was not found."},
      {12015, u"The request to connect and log on to an FTP server failed."},
      {12017,
       u"The operation was canceled, usually because the handle on which the request was "
       u"operating was closed before the operation completed."},
      {12018, u"The type of handle supplied is incorrect for this operation."},
      {12019,
       u"The requested operation cannot be carried out because the handle supplied is "
       u"not in the correct state."},
      {12029, u"A connection with the server could not be established"},
      {12030, u"The connection with the server was terminated abnormally"},
      {12031, u"The connection with the server was reset"},
      {12037, u"The date in the certificate is invalid or has expired"},
      {12038, u"The host name in the certificate is invalid or does not match"},
      {12045, u"The certificate authority is invalid or incorrect"},
      {12110,
       u"The requested operation cannot be made on the FTP session handle because an "
       u"operation is already in progress."},
      {12152, u"The server returned an invalid or unrecognized response"},
      {12156, u"The HTTP redirect request failed"},
      {12157, u"An error occurred in the secure channel support"},
  };
  return texts;
}

}  // namespace

// The last error is a single value in the world, shared by every simulated call.
Dword GetLastError() { return sim::TheWorld().lastError; }
void SetLastError(Dword code) { sim::TheWorld().lastError = code; }

Dword FormatSystemMessage(Dword code, char16_t* buffer, Dword capacity, bool includeInternet) {
  // Without room for even a terminator nothing is written. Otherwise the buffer is emptied first,
  // so every failure below leaves an empty string.
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = 0;
  if (sim::CallFails(sim::Call::FormatMessageW)) return 0;
  const char16_t* text = nullptr;
  auto it = SystemTexts().find(code);
  if (it != SystemTexts().end()) text = it->second;
  // The system table is checked first. Its codes stop at 1921 and the internet codes start at
  // 12002, so the two never overlap.
  if (text == nullptr && includeInternet) {
    auto net = InternetTexts().find(code);
    if (net != InternetTexts().end()) text = net->second;
  }
  if (text == nullptr) {
    SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
    return 0;
  }
  std::u16string full = std::u16string(text) + u"\r\n";
  // A message that does not fit with its terminator fails and leaves the buffer empty. "Access is
  // denied." plus CR LF is 19 units, so it needs capacity 20 and returns 19.
  if (full.size() + 1 > capacity) {
    SetLastError(122);  // ERROR_INSUFFICIENT_BUFFER: the system never cuts a message
    return 0;
  }
  std::char_traits<char16_t>::copy(buffer, full.data(), full.size());
  buffer[full.size()] = 0;
  return static_cast<Dword>(full.size());
}

unsigned GetAnsiCodePage() { return sim::TheWorld().ansiCodePage; }

// Characters up to U+00FF are never reported here, so ASCII and Latin-1 spaces must be tested
// separately.
bool IsSystemSpace(char16_t c) {
  // The Unicode White_Space characters above U+00FF.
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

void Sleep(Dword ms) {
  sim::Waiting();
  sim::World& world = sim::TheWorld();
  // The world clock advances by the full amount whether or not real sleeping is set, so simulated
  // time does not depend on the host.
  world.clockMs += ms;
  // A person at the terminal waits in real time, and the waiting editor
  // leaves the processor alone.
  if (world.realSleep) world.realSleep(ms);
}
// The world clock cut to 32 bits, so the count wraps after 2^32 ms.
Dword GetTickCount() { return static_cast<Dword>(sim::TheWorld().clockMs); }

Dword GetCurrentProcessId() { return sim::TheWorld().processId; }

void* HeapAlloc(size_t bytes) {
  if (sim::CallFails(sim::Call::HeapAlloc)) return nullptr;
  // A zero-byte request still gets a real block, because malloc(0) may return null, which would
  // read as failure.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void HeapFree(void* block) { std::free(block); }

Dword GetEnvironmentVariable(const char16_t* name, char16_t* buffer, Dword capacity) {
  if (sim::CallFails(sim::Call::GetEnvironmentVariableW)) return 0;
  // Only the world's own environment: what the process running the
  // simulation was given is no part of the simulated system.
  const auto& env = sim::TheWorld().environment;
  // A null name is treated as not found.
  auto it = name == nullptr ? env.end() : env.find(name);
  if (it == env.end()) {
    SetLastError(203);  // ERROR_ENVVAR_NOT_FOUND
    return 0;
  }
  const std::u16string& value = it->second;
  // A buffer that is too small yields the size needed with the terminator, so a 5-unit value in
  // capacity 5 returns 6, while success returns the length without it.
  if (buffer == nullptr || value.size() + 1 > capacity) return static_cast<Dword>(value.size() + 1);
  std::char_traits<char16_t>::copy(buffer, value.data(), value.size());
  buffer[value.size()] = 0;
  return static_cast<Dword>(value.size());
}

Dword GetModuleFileName(Module module, char16_t* buffer, Dword capacity) {
  // A buffer with no room yields 0 without setting an error.
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = 0;
  if (sim::CallFails(sim::Call::GetModuleFileNameW)) return 0;
  // The module handle is an address inside the module (see module_entry.cc).
  Dl_info info{};
  std::string path;
  // dladdr names the shared object holding the address. When it cannot, the executable's path from
  // /proc is used instead.
  if (module != nullptr && dladdr(module, &info) != 0 && info.dli_fname != nullptr) {
    path = info.dli_fname;
  } else {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 0;
    path.assign(self, static_cast<size_t>(n));
  }
  char resolved[4096];
  // Links and relative parts are resolved; if that fails, the unresolved path is kept.
  if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  std::u16string wide = utf::FromUtf8(path);
  if (wide.size() + 1 > capacity) {
    // The system cuts the name and says so by filling the whole buffer.
    wide.resize(capacity - 1);
    std::char_traits<char16_t>::copy(buffer, wide.data(), wide.size());
    buffer[wide.size()] = 0;
    SetLastError(122);  // ERROR_INSUFFICIENT_BUFFER
    // The result is capacity itself: a 30-unit path in capacity 10 copies 9 units, adds a
    // terminator and returns 10.
    return capacity;
  }
  std::char_traits<char16_t>::copy(buffer, wide.data(), wide.size());
  buffer[wide.size()] = 0;
  return static_cast<Dword>(wide.size());
}

Module LoadLibrary(const char16_t* path) {
  if (sim::CallFails(sim::Call::LoadLibraryW)) return nullptr;
  if (path == nullptr) return nullptr;
  // Binds every symbol at load and keeps them out of the global namespace. Any dlopen failure is
  // reported as module not found.
  void* handle = dlopen(utf::ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) SetLastError(126);  // ERROR_MOD_NOT_FOUND
  return handle;
}

void* GetProcAddress(Module module, const char* name) {
  if (sim::CallFails(sim::Call::GetProcAddress)) return nullptr;
  return module == nullptr ? nullptr : dlsym(module, name);
}

void FreeLibrary(Module module) {
  if (module != nullptr) dlclose(module);
}

}  // namespace win

namespace sim {

// Errors without a closer match become code 31. EISDIR counts as access denied, like EACCES.
win::Dword ErrorFromErrno(int error) {
  switch (error) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EBUSY: return 170;
    case EEXIST: return 80;
    case EINVAL: return 87;
    case EPIPE: return 109;
    case ENOSPC: return 112;
    case ENAMETOOLONG: return 206;
    case EISDIR: return 5;
    case EFBIG: return 223;
    case EDQUOT: return 1816;
    case ENOTEMPTY: return 145;
    case EIO: return 30;
    case ELOOP: return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    case ENXIO: return 233;   // a named pipe with nobody at its other end
    default: return 31;       // ERROR_GEN_FAILURE
  }
}

}  // namespace sim

namespace win {

// Upper-cases one UTF-16 unit without regard to locale, covering ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic; every other unit comes back unchanged.
char16_t CharUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c < 0xB5) return c;
  // The micro sign maps to the Greek capital mu, outside Latin-1.
  if (c == 0xB5) return 0x39C;
  // Latin-1 small letters sit 32 above their capitals, except the division sign 0xF7.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  // The y with diaeresis maps to its capital at 0x178.
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A alternates capital and small, with a shift at 0x139-0x148 and 0x179-0x17E.
    bool oddSmall = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Dotless i, kra, the apostrophe n and long s have no single capital in this block and stay as
    // they are.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // 0x101 is odd outside the shifted runs and becomes 0x100, while 0x13A is even inside one and
    // becomes 0x139.
    if (oddSmall ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c - 1);
    return c;
  }
  // Greek alpha to omega move 32 down, except final sigma 0x3C2, which stays as it is.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  // The Cyrillic letters at 0x450-0x45F have their capitals 80 below, at 0x400-0x40F.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

}  // namespace win
