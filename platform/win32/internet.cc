// Downloads: the system's internet module.
#include "platform/internet.h"

#include <windows.h>
#include <wininet.h>

#undef HttpQueryInfo
#undef InternetOpen
#undef InternetOpenUrl

namespace win {

namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

Handle InternetOpen(const char16_t* agent, Dword accessType, const char16_t* proxy,
                    const char16_t* proxyBypass, Dword flags) {
  // Null proxy texts stay null pointers through the cast.
  return ::InternetOpenW(Wide(agent), accessType, Wide(proxy), Wide(proxyBypass), flags);
}

Handle InternetOpenUrl(Handle internet, const char16_t* url, const char16_t* headers,
                       Dword headersLength, Dword flags, uintptr_t context) {
  return ::InternetOpenUrlW(internet, Wide(url), Wide(headers), headersLength, flags, context);
}

Bool HttpQueryInfo(Handle request, Dword infoLevel, void* buffer, Dword* bufferLength,
                   Dword* index) {
  // Length and index are in-out: when the buffer is too small, the length comes back as the bytes
  // needed, and the index moves on so repeated headers can be walked.
  DWORD length = bufferLength != nullptr ? *bufferLength : 0;
  DWORD at = index != nullptr ? *index : 0;
  BOOL ok = ::HttpQueryInfoW(request, infoLevel, buffer, &length, index != nullptr ? &at : nullptr);
  if (bufferLength != nullptr) *bufferLength = length;
  if (index != nullptr) *index = at;
  return ok;
}

Dword FtpGetFileSize(Handle request, Dword* high) {
  DWORD highPart = 0;
  // Returns the low 32 bits; the high part starts at 0 and is handed back only when asked for.
  DWORD low = ::FtpGetFileSize(request, &highPart);
  if (high != nullptr) *high = highPart;
  return low;
}

Bool InternetReadFile(Handle request, void* buffer, Dword toRead, Dword* read) {
  // A successful read with a count of 0 marks the end of the data.
  DWORD count = 0;
  BOOL ok = ::InternetReadFile(request, buffer, toRead, &count);
  if (read != nullptr) *read = count;
  return ok;
}

Bool InternetCloseHandle(Handle internet) { return ::InternetCloseHandle(internet); }

}  // namespace win
