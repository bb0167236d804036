// Downloads over http, https and ftp, shaped after the system's internet
// module: a session handle, a request handle per address, the HTTP status and
// the body read in blocks. Errors are the internet module's codes (12001 to
// 12199) or system codes, through GetLastError.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace win {

constexpr Dword kInternetOpenTypePreconfig = 0;  // the system's proxy settings
constexpr Dword kInternetFlagReload = 0x80000000u;
constexpr Dword kInternetFlagNoCacheWrite = 0x04000000u;
constexpr Dword kInternetFlagPassive = 0x08000000u;
constexpr Dword kHttpQueryContentLength = 5;
constexpr Dword kHttpQueryStatusCode = 19;
constexpr Dword kHttpQueryFlagNumber = 0x20000000u;

// InternetOpenW, for synchronous use. Null on failure.
Handle InternetOpen(const char16_t* agent, Dword accessType, const char16_t* proxy,
                    const char16_t* proxyBypass, Dword flags);
// InternetOpenUrlW: connects and, for http, sends the request and waits for
// the answer's headers (redirects are followed). A status of 400 or more is
// no failure here. Null on failure.
Handle InternetOpenUrl(Handle internet, const char16_t* url, const char16_t* headers,
                       Dword headersLength, Dword flags, uintptr_t context);
// HttpQueryInfoW; with kHttpQueryFlagNumber the value is a 4-byte number,
// otherwise text (`*bufferLength` in bytes). A header the answer does not
// have fails with kHttpHeaderNotFound.
constexpr Dword kHttpHeaderNotFound = 12150;
Bool HttpQueryInfo(Handle request, Dword infoLevel, void* buffer, Dword* bufferLength,
                   Dword* index);
constexpr Dword kInvalidFileSize = 0xFFFFFFFFu;
// FtpGetFileSize on the request of an ftp URL: the low 32 bits of the size
// the server gave for the file, the high ones in `*high`; kInvalidFileSize
// with the error code set when it gave none (a size whose low bits are all
// ones comes with the error code 0).
Dword FtpGetFileSize(Handle request, Dword* high);
// InternetReadFile: `*read` 0 with success is the end of the data.
Bool InternetReadFile(Handle request, void* buffer, Dword toRead, Dword* read);
Bool InternetCloseHandle(Handle internet);

}  // namespace win
