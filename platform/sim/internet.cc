// Downloads through libcurl, shaped after the system's internet module. A
// request runs on curl's multi interface: opening it waits for the answer's
// first body bytes (or its end), reading pulls more as the caller asks, and
// at most a bounded amount of the body waits in memory.
#include "platform/internet.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "platform/files.h"
#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

// libcurl is loaded on the first download only: linking it would make every
// start of the shell pay for loading it and the many libraries it needs.
struct CurlApi {
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
};

// The library's functions, or null when it cannot be loaded. The process's,
// not the world's: the library is loaded and set up once for the process, as
// the system's internet module is, and no world has a say in it.
const CurlApi* LoadCurl() {
  static const CurlApi* api = []() -> const CurlApi* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static CurlApi loaded;
    bool complete = true;
    auto bind = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      complete = complete && function != nullptr;
    };
    bind(loaded.easy_cleanup, "curl_easy_cleanup");
    bind(loaded.easy_getinfo, "curl_easy_getinfo");
    bind(loaded.easy_init, "curl_easy_init");
    bind(loaded.easy_pause, "curl_easy_pause");
    bind(loaded.easy_setopt, "curl_easy_setopt");
    bind(loaded.global_init, "curl_global_init");
    bind(loaded.multi_add_handle, "curl_multi_add_handle");
    bind(loaded.multi_cleanup, "curl_multi_cleanup");
    bind(loaded.multi_info_read, "curl_multi_info_read");
    bind(loaded.multi_init, "curl_multi_init");
    bind(loaded.multi_perform, "curl_multi_perform");
    bind(loaded.multi_poll, "curl_multi_poll");
    bind(loaded.multi_remove_handle, "curl_multi_remove_handle");
    return complete ? &loaded : nullptr;
  }();
  return api;
}

// Only reached after InternetOpen has loaded the library.
const CurlApi& Curl() { return *LoadCurl(); }

constexpr Dword kErrorInsufficientBuffer = 122;
constexpr Dword kInternetExtendedError = 12003;
constexpr Dword kInternetIncorrectHandleType = 12018;
constexpr Dword kInternetOpenTypeDirect = 1;
constexpr Dword kInternetOpenTypeProxy = 3;
constexpr size_t kMostWaiting = 256 * 1024;

// What an internet handle holds: a session or a request.
struct Record {
  virtual ~Record() = default;
};

struct Session : Record {
  std::string agent;
  Dword accessType = kInternetOpenTypePreconfig;
  std::string proxy;
  std::string bypass;
};

struct Request : Record {
  ~Request() override {
    if (multi != nullptr) {
      Curl().multi_remove_handle(multi, easy);
      Curl().multi_cleanup(multi);
    }
    if (easy != nullptr) Curl().easy_cleanup(easy);
  }

  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  bool http = false;
  std::string waiting;  // body bytes received and not yet read
  size_t taken = 0;     // of `waiting`, already handed out
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;
};

// The internet module's code for a failed transfer.
Dword InternetError(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return kInternetUnrecognizedScheme;
    case CURLE_URL_MALFORMAT: return kInternetInvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return kInternetNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kInternetCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return kInternetTimeout;
    case CURLE_TOO_MANY_REDIRECTS: return kInternetRedirectFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return kHttpInvalidServerResponse;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR: return kInternetConnectionAborted;
    case CURLE_RECV_ERROR: return kInternetConnectionReset;
    case CURLE_LOGIN_DENIED: return kInternetLoginFailure;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE: return kInternetExtendedError;
    case CURLE_PEER_FAILED_VERIFICATION: return kInternetInvalidCa;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER: return kInternetSecFailure;
    case CURLE_OUT_OF_MEMORY: return kErrorNotEnoughMemory;
    case CURLE_ABORTED_BY_CALLBACK: return kInternetOperationCancelled;
    default: return kInternetInternalError;
  }
}

size_t Receive(char* bytes, size_t size, size_t count, void* context) {
  Request& request = *static_cast<Request*>(context);
  if (request.waiting.size() - request.taken >= kMostWaiting) {
    request.paused = true;
    return CURL_WRITEFUNC_PAUSE;  // curl offers the same bytes again later
  }
  request.waiting.erase(0, request.taken);
  request.taken = 0;
  request.waiting.append(bytes, size * count);
  return size * count;
}

// Runs the transfer until body bytes wait to be read or it has ended.
void Pump(Request& request) {
  while (!request.done && request.taken == request.waiting.size()) {
    if (sim::BreakRequested()) {
      request.done = true;
      request.result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    Curl().multi_perform(request.multi, &running);
    int left = 0;
    while (CURLMsg* message = Curl().multi_info_read(request.multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      request.done = true;
      request.result = message->data.result;
    }
    if (request.done || request.taken < request.waiting.size()) break;
    Curl().multi_poll(request.multi, nullptr, 0, 100, nullptr);
  }
}

void Configure(Request& request, const Session& session, const std::string& url, Dword flags) {
  const sim::World& world = sim::TheWorld();
  CURL* easy = request.easy;
  Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str());
  Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 100L);
  Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(world.internetConnectTimeoutMs));
  // A silence of that many seconds while receiving ends the transfer.
  Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(world.internetReceiveTimeoutSeconds));
  // The module ends a download that outlasts its deadline, measured by the
  // system's clock; the simulated clock stands still while a transfer runs,
  // so the transfer itself ends there, with the same time-out.
  Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(SourceDeadlineMs()));
  Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, Receive);
  Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  // Preconfigured access takes the proxy from the environment, as curl does
  // by itself.
  if (session.accessType == kInternetOpenTypeDirect) {
    Curl().easy_setopt(easy, CURLOPT_NOPROXY, "*");
  } else if (session.accessType == kInternetOpenTypeProxy) {
    Curl().easy_setopt(easy, CURLOPT_PROXY, session.proxy.c_str());
    Curl().easy_setopt(easy, CURLOPT_NOPROXY, session.bypass.c_str());
  }
  if (!request.http && !(flags & kInternetFlagPassive))
    Curl().easy_setopt(easy, CURLOPT_FTPPORT, "-");
}

bool StartsWith(const std::string& text, const char* prefix) {
  std::string lower = text.substr(0, std::char_traits<char>::length(prefix));
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower == prefix;
}

// The session or request behind a handle; null (with the error set) for
// any other handle.
template <typename Kind>
Kind* Find(Handle handle) {
  sim::HandleEntry* entry = sim::FindHandle(handle);
  Kind* found = entry != nullptr && entry->kind == sim::HandleKind::Internet
                    ? dynamic_cast<Kind*>(static_cast<Record*>(entry->object))
                    : nullptr;
  if (found == nullptr) SetLastError(kErrorInvalidHandle);
  return found;
}

// The length of the body as the server declared it (an ftp server's size of
// the file), or -1 when it declared none.
curl_off_t DeclaredLength(const Request& request) {
  curl_off_t length = -1;
  if (Curl().easy_getinfo(request.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
    return -1;
  return length;
}

Handle NewInternetHandle(Record* record) {
  return sim::NewHandle({sim::HandleKind::Internet, -1, record});
}

}  // namespace

Handle InternetOpen(const char16_t* agent, Dword accessType, const char16_t* proxy,
                    const char16_t* proxyBypass, Dword flags) {
  (void)flags;
  if (sim::CallFails(sim::Call::InternetOpenW)) return nullptr;
  if (LoadCurl() == nullptr) {
    SetLastError(kInternetInternalError);
    return nullptr;
  }
  static const bool initialised = Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) {
    SetLastError(kInternetInternalError);
    return nullptr;
  }
  auto* session = new Session;
  if (agent != nullptr) session->agent = utf::ToUtf8(agent);
  session->accessType = accessType;
  if (proxy != nullptr) session->proxy = utf::ToUtf8(proxy);
  if (proxyBypass != nullptr) session->bypass = utf::ToUtf8(proxyBypass);
  return NewInternetHandle(session);
}

Handle InternetOpenUrl(Handle internet, const char16_t* url, const char16_t* headers,
                       Dword headersLength, Dword flags, uintptr_t context) {
  (void)headers;
  (void)headersLength;
  (void)context;
  sim::Waiting();
  if (sim::CallFails(sim::Call::InternetOpenUrlW)) return nullptr;
  const Session* session = Find<Session>(internet);
  if (session == nullptr) return nullptr;
  if (url == nullptr || url[0] == 0) {
    SetLastError(kInternetInvalidUrl);
    return nullptr;
  }
  std::string address = utf::ToUtf8(url);
  auto* request = new Request;
  request->http = StartsWith(address, "http://") || StartsWith(address, "https://");
  if (!request->http && !StartsWith(address, "ftp://")) {
    delete request;
    SetLastError(kInternetUnrecognizedScheme);
    return nullptr;
  }
  request->easy = Curl().easy_init();
  request->multi = Curl().multi_init();
  if (request->easy == nullptr || request->multi == nullptr) {
    delete request;
    SetLastError(kInternetInternalError);
    return nullptr;
  }
  Configure(*request, *session, address, flags);
  Curl().multi_add_handle(request->multi, request->easy);
  Pump(*request);
  if (request->done && request->result != CURLE_OK && request->waiting.empty()) {
    Dword error = InternetError(request->result);
    delete request;
    SetLastError(error);
    return nullptr;
  }
  return NewInternetHandle(request);
}

Bool HttpQueryInfo(Handle request, Dword infoLevel, void* buffer, Dword* bufferLength,
                   Dword* index) {
  (void)index;
  if (sim::CallFails(sim::Call::HttpQueryInfoW)) return 0;
  Request* found = Find<Request>(request);
  if (found == nullptr) return 0;
  Request& open = *found;
  if (!open.http) {
    SetLastError(kInternetIncorrectHandleType);
    return 0;
  }
  Dword level = infoLevel & 0xFFFF;
  if ((level != kHttpQueryStatusCode && level != kHttpQueryContentLength) || buffer == nullptr ||
      bufferLength == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  curl_off_t status = 0;
  if (level == kHttpQueryStatusCode) {
    long code = 0;
    Curl().easy_getinfo(open.easy, CURLINFO_RESPONSE_CODE, &code);
    status = code;
  } else {
    status = DeclaredLength(open);
    if (status < 0) {
      SetLastError(kHttpHeaderNotFound);
      return 0;
    }
  }
  if (infoLevel & kHttpQueryFlagNumber) {
    if (*bufferLength < sizeof(Dword)) {
      *bufferLength = sizeof(Dword);
      SetLastError(kErrorInsufficientBuffer);
      return 0;
    }
    *static_cast<Dword*>(buffer) = static_cast<Dword>(status);
    *bufferLength = sizeof(Dword);
    return 1;
  }
  std::u16string text = utf::FromUtf8(std::to_string(status));
  Dword bytes = static_cast<Dword>((text.size() + 1) * sizeof(char16_t));
  if (*bufferLength < bytes) {
    *bufferLength = bytes;
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::char_traits<char16_t>::copy(static_cast<char16_t*>(buffer), text.c_str(), text.size() + 1);
  *bufferLength = bytes - sizeof(char16_t);
  return 1;
}

Dword FtpGetFileSize(Handle request, Dword* high) {
  if (high != nullptr) *high = 0;
  if (sim::CallFails(sim::Call::FtpGetFileSize)) return kInvalidFileSize;
  Request* found = Find<Request>(request);
  if (found == nullptr) return kInvalidFileSize;
  if (found->http) {
    SetLastError(kInternetIncorrectHandleType);
    return kInvalidFileSize;
  }
  curl_off_t size = DeclaredLength(*found);
  if (size < 0) {
    SetLastError(kInternetExtendedError);
    return kInvalidFileSize;
  }
  if (high != nullptr) *high = static_cast<Dword>(static_cast<uint64_t>(size) >> 32);
  SetLastError(kErrorSuccess);
  return static_cast<Dword>(size);
}

Bool InternetReadFile(Handle request, void* buffer, Dword toRead, Dword* read) {
  if (read != nullptr) *read = 0;
  if (sim::CallFails(sim::Call::InternetReadFile)) return 0;
  Request* found = Find<Request>(request);
  if (found == nullptr) return 0;
  if (buffer == nullptr || read == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Request& open = *found;
  Pump(open);
  size_t available = open.waiting.size() - open.taken;
  if (available == 0) {
    if (open.result == CURLE_OK) return 1;  // the end of the data
    SetLastError(InternetError(open.result));
    return 0;
  }
  size_t n = available < toRead ? available : toRead;
  std::char_traits<char>::copy(static_cast<char*>(buffer), open.waiting.data() + open.taken, n);
  open.taken += n;
  *read = static_cast<Dword>(n);
  if (open.paused && open.waiting.size() - open.taken < kMostWaiting / 2) {
    open.paused = false;
    Curl().easy_pause(open.easy, CURLPAUSE_CONT);
  }
  return 1;
}

Bool InternetCloseHandle(Handle internet) {
  if (sim::CallFails(sim::Call::InternetCloseHandle)) return 0;
  Record* record = Find<Record>(internet);
  if (record == nullptr) return 0;
  delete record;
  sim::RemoveHandle(internet);
  return 1;
}

}  // namespace win
