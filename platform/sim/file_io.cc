// Reading, writing and mapping files, file information and temporary files.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

constexpr Dword kErrorFileInvalid = 1006;
constexpr Dword kErrorOperationAborted = 995;
constexpr Dword kErrorMappedAlignment = 1132;
constexpr Dword kErrorHandleEof = 38;
constexpr uint64_t kLargestMapping = uint64_t{1} << 30;
constexpr uint64_t kAllocationGranularity = 0x10000;
constexpr char kCtrlZ = 0x1A;

// The entry of a handle that can be read, written or mapped (one with a
// descriptor); null, with the error set, for any other.
sim::HandleEntry* FileEntryOf(Handle handle) {
  sim::HandleEntry* entry = sim::FindHandle(handle);
  if (entry == nullptr || entry->fd < 0 ||
      (entry->kind != sim::HandleKind::File && entry->kind != sim::HandleKind::StdStream)) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  return entry;
}

// The descriptor behind a handle that can be read, written or mapped.
int DescriptorOf(Handle handle) {
  const sim::HandleEntry* entry = FileEntryOf(handle);
  return entry == nullptr ? -1 : entry->fd;
}

// The status of the file behind `entry`: kept from the open while nothing
// can change it, else asked now. False, with the error set, when it fails.
bool StatusOf(const sim::HandleEntry& entry, struct stat* status) {
  if (entry.frozen) {
    *status = entry.status;
    return true;
  }
  if (fstat(entry.fd, status) == 0) return true;
  SetLastError(sim::ErrorFromErrno(errno));
  return false;
}

bool Fails(long result) {
  if (result >= 0) return false;
  SetLastError(sim::ErrorFromErrno(errno));
  return true;
}

ssize_t ReadRetrying(int fd, void* buffer, size_t bytes) {
  ssize_t n;
  do n = read(fd, buffer, bytes);
  while (n < 0 && errno == EINTR && !sim::BreakRequested());
  return n;
}

// Process-wide, not the world's: the signal handler sets it, and a handler
// may touch nothing but a flag of this type.
volatile sig_atomic_t g_interrupted = 0;

void NoteInterrupt(int) { g_interrupted = 1; }

// Catches Ctrl+C for as long as it lives, as the system's console ends a
// read with it instead of the process. SIGINT stays blocked except inside
// ppoll, so that it cannot come between a test of the flag and the wait.
class CatchInterrupt {
 public:
  CatchInterrupt() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &previousMask_);
    struct sigaction note {};
    note.sa_handler = NoteInterrupt;
    sigemptyset(&note.sa_mask);
    sigaction(SIGINT, &note, &previousAction_);
    g_interrupted = 0;
  }

  ~CatchInterrupt() {
    // Unblocked while still caught: a Ctrl+C pending now only sets the flag.
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    sigaction(SIGINT, &previousAction_, nullptr);
  }

  // Waits until a line can be read; false when Ctrl+C came first.
  bool WaitForLine(int fd) {
    sigset_t waiting = previousMask_;
    sigdelset(&waiting, SIGINT);
    pollfd input{fd, POLLIN, 0};
    int ready;
    do ready = ppoll(&input, 1, nullptr, &waiting);
    while (ready < 0 && errno == EINTR && g_interrupted == 0);
    return g_interrupted == 0;
  }

 private:
  sigset_t previousMask_;
  struct sigaction previousAction_ {};
};

// A console reads one line at a time. The terminal's suspend key is off
// while the line is read, so that Ctrl+Z arrives as a character; a line that
// begins with it reads as nothing, like the end of the input (unless the
// console is to behave as Wine's, which hands over the line's bytes). Ctrl+C ends
// the read as it does on the system: nothing read, the operation aborted.
ssize_t ReadConsoleLine(int fd, void* buffer, size_t bytes, bool* aborted) {
  CatchInterrupt interrupt;  // before the suspend key goes off, which says "reading"
  termios saved{};
  bool restore = tcgetattr(fd, &saved) == 0;
  if (restore) {
    termios reading = saved;
    reading.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(fd, TCSANOW, &reading);
  }
  *aborted = !interrupt.WaitForLine(fd);
  ssize_t n = *aborted ? 0 : ReadRetrying(fd, buffer, bytes);
  int readError = errno;
  if (restore) tcsetattr(fd, TCSANOW, &saved);
  if (n > 0 && sim::TheWorld().typedAtTerminal)
    sim::TheWorld().typedAtTerminal(std::string_view(static_cast<const char*>(buffer), n));
  errno = readError;
  if (n > 0 && static_cast<const char*>(buffer)[0] == kCtrlZ &&
      !sim::TheWorld().console.ctrlZAsText)
    n = 0;
  return n;
}

FileTime ToFileTime(const timespec& time) {
  constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
  uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
                   static_cast<uint64_t>(time.tv_nsec) / 100;
  return FileTime{static_cast<Dword>(ticks), static_cast<Dword>(ticks >> 32)};
}

// Every view, for unmapping, by address: its size, and the mapping's bytes
// it shows, or none when it is a copy of its own.
std::map<const void*, sim::MappedView>& Views() { return sim::TheWorld().files.views; }

// The largest block of a mapping's bytes that is kept for the next mapping.
constexpr size_t kLargestSpareBytes = 1 << 20;

// A block of at least `size` bytes for a mapping's copy of a file: the
// spare one when nothing else holds it and it has room, else a new one
// (then kept as the spare when small). Bytes and count in one block, not
// cleared: every byte is read into it.
std::shared_ptr<uint8_t[]> MappingBlock(uint64_t size) {
  sim::Files& files = sim::TheWorld().files;
  if (files.spareBytes != nullptr && files.spareBytes.use_count() == 1 && size <= files.spareSize)
    return files.spareBytes;
  std::shared_ptr<uint8_t[]> block = std::make_shared_for_overwrite<uint8_t[]>(size);
  if (size <= kLargestSpareBytes) {
    files.spareBytes = block;
    files.spareSize = size;
  }
  return block;
}

// Reads the whole file at `fd` (of `size` bytes) into `*bytes`, a buffer of
// its own that nothing fills first. A file cut short meanwhile fails with
// ERROR_HANDLE_EOF: its mapping would show bytes it no longer has.
bool ReadWhole(int fd, uint64_t size, std::shared_ptr<const uint8_t[]>* bytes) {
  std::shared_ptr<uint8_t[]> buffer = MappingBlock(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, buffer.get() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(sim::ErrorFromErrno(errno));
      return false;
    }
    if (n == 0) {
      SetLastError(kErrorHandleEof);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  *bytes = std::move(buffer);
  return true;
}

bool EndsWithSeparator(const std::u16string& path) {
  return !path.empty() && (path.back() == u'/' || path.back() == u'\\');
}

std::u16string Hex4(unsigned value) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

}  // namespace

Bool ReadFile(Handle file, void* buffer, Dword toRead, Dword* read) {
  sim::Waiting();
  if (read != nullptr) *read = 0;
  if (sim::CallFails(sim::Call::ReadFile)) return 0;
  sim::HandleEntry* entry = FileEntryOf(file);
  if (entry == nullptr) return 0;
  int fd = entry->fd;
  bool console = entry->kind == sim::HandleKind::StdStream && isatty(fd) == 1;
  bool aborted = false;
  ssize_t n =
      console ? ReadConsoleLine(fd, buffer, toRead, &aborted) : ReadRetrying(fd, buffer, toRead);
  if (n < 0 && errno == EINTR) {  // the break ended the wait
    SetLastError(kErrorOperationAborted);
    return 0;
  }
  if (Fails(n)) return 0;
  if (aborted) SetLastError(kErrorOperationAborted);
  // Nothing read: from a pipe, the writer closed its end.
  struct stat st {};
  if (n == 0 && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    SetLastError(kErrorBrokenPipe);
    return 0;
  }
  if (read != nullptr) *read = static_cast<Dword>(n);
  return 1;
}

Bool WriteFile(Handle file, const void* buffer, Dword toWrite, Dword* written) {
  if (written != nullptr) *written = 0;
  if (sim::CallFails(sim::Call::WriteFile)) return 0;
  int fd = DescriptorOf(file);
  if (fd < 0) return 0;
  // Windows has no such signal: a write to a pipe whose reader has gone
  // fails with "the pipe is being closed". Set once, for the process.
  static const bool kNoPipeSignal = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)kNoPipeSignal;
  const char* bytes = static_cast<const char*>(buffer);
  sim::HandleEntry* entry = sim::FindHandle(file);
  if (entry != nullptr && entry->kind == sim::HandleKind::StdStream &&
      sim::TheWorld().writeToConsole &&
      sim::TheWorld().writeToConsole(fd, std::string_view(bytes, toWrite))) {
    if (written != nullptr) *written = toWrite;
    return 1;
  }
  Dword done = 0;
  while (done < toWrite) {
    ssize_t n = write(fd, bytes + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) {
      SetLastError(kErrorNoData);
      return 0;
    }
    if (Fails(n)) return 0;
    done += static_cast<Dword>(n);
    if (written != nullptr) *written = done;
  }
  return 1;
}

Bool FlushFileBuffers(Handle file) {
  if (sim::CallFails(sim::Call::FlushFileBuffers)) return 0;
  int fd = DescriptorOf(file);
  return fd >= 0 && !Fails(fsync(fd));
}

Dword SetFilePointer(Handle file, int32_t distance, int32_t* high, Dword method) {
  if (sim::CallFails(sim::Call::SetFilePointer)) return kInvalidSetFilePointer;
  int fd = DescriptorOf(file);
  if (fd < 0) return kInvalidSetFilePointer;
  int64_t offset =
      high != nullptr
          ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                 static_cast<uint32_t>(distance))
          : distance;
  int whence = method == kFileBegin ? SEEK_SET : method == kFileCurrent ? SEEK_CUR : SEEK_END;
  off_t position = lseek(fd, offset, whence);
  if (position < 0) {
    SetLastError(errno == EINVAL ? 131 : sim::ErrorFromErrno(errno));  // ERROR_NEGATIVE_SEEK
    return kInvalidSetFilePointer;
  }
  if (high != nullptr) *high = static_cast<int32_t>(static_cast<uint64_t>(position) >> 32);
  SetLastError(kErrorSuccess);
  return static_cast<Dword>(position);
}

Bool GetFileInformationByHandle(Handle file, FileInformation* information) {
  if (sim::CallFails(sim::Call::GetFileInformationByHandle)) return 0;
  const sim::HandleEntry* entry = FileEntryOf(file);
  if (entry == nullptr || information == nullptr) return 0;
  struct stat st {};
  if (!StatusOf(*entry, &st)) return 0;
  *information = FileInformation{};
  information->nNumberOfLinks = static_cast<Dword>(st.st_nlink);
  // Pipes, terminals and other devices have no times and no size.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return 1;
  information->dwFileAttributes =
      S_ISDIR(st.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
  information->ftCreationTime = ToFileTime(st.st_ctim);
  information->ftLastAccessTime = ToFileTime(st.st_atim);
  information->ftLastWriteTime = ToFileTime(st.st_mtim);
  information->dwVolumeSerialNumber = static_cast<Dword>(st.st_dev);
  uint64_t size = static_cast<uint64_t>(st.st_size);
  information->nFileSizeHigh = static_cast<Dword>(size >> 32);
  information->nFileSizeLow = static_cast<Dword>(size);
  information->nFileIndexHigh = static_cast<Dword>(static_cast<uint64_t>(st.st_ino) >> 32);
  information->nFileIndexLow = static_cast<Dword>(st.st_ino);
  return 1;
}

Handle CreateFileMapping(Handle file, Dword protect, Dword sizeHigh, Dword sizeLow) {
  if (sim::CallFails(sim::Call::CreateFileMappingW)) return nullptr;
  const sim::HandleEntry* source = FileEntryOf(file);
  if (source == nullptr) return nullptr;
  const int fd = source->fd;
  if (protect != kPageReadOnly) {  // only read-only mappings are simulated
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  struct stat st {};
  if (!StatusOf(*source, &st)) return nullptr;
  uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  if (size == 0) size = fileSize;
  if (size == 0) {
    SetLastError(kErrorFileInvalid);
    return nullptr;
  }
  // A read-only mapping cannot grow the file, and no process of 32 bits has
  // room for a mapping of gigabytes.
  if (size > fileSize || size > kLargestMapping) {
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  // The mapping holds a copy of the file's bytes, taken now. On the system a
  // mapped file cannot be cut short; here it could be, and a mapping of the
  // file itself would then fault where the system's never does. Sources are
  // small (files.h), so the copy costs little.
  sim::HandleEntry entry{sim::HandleKind::Mapping, -1};
  entry.size = size;
  if (!ReadWhole(fd, size, &entry.bytes)) return nullptr;
  return sim::NewHandle(std::move(entry));
}

const void* MapViewOfFile(Handle mapping, Dword access, Dword offsetHigh, Dword offsetLow,
                          size_t bytes) {
  if (sim::CallFails(sim::Call::MapViewOfFile)) return nullptr;
  sim::HandleEntry* entry = sim::FindHandle(mapping);
  if (entry == nullptr || entry->kind != sim::HandleKind::Mapping) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  if (access != kFileMapRead || offset >= entry->size) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  if (offset % kAllocationGranularity != 0) {
    SetLastError(kErrorMappedAlignment);
    return nullptr;
  }
  if (bytes == 0) bytes = static_cast<size_t>(entry->size - offset);
  if (bytes > entry->size - offset) {
    SetLastError(kErrorAccessDenied);
    return nullptr;
  }
  // The view shows the mapping's bytes, which it keeps alive; a second view
  // of the same bytes gets a copy, so that each view has an address of its own.
  const uint8_t* shown = entry->bytes.get() + offset;
  auto place = Views().lower_bound(shown);
  if (place == Views().end() || place->first != shown) {
    sim::TheWorld().files.spareViews.Insert(Views(), place, shown,
                                            sim::MappedView{bytes, entry->bytes});
    return shown;
  }
  auto* copy = new uint8_t[bytes];
  std::memcpy(copy, shown, bytes);
  Views()[copy] = sim::MappedView{bytes, nullptr};
  return copy;
}

Bool UnmapViewOfFile(const void* view) {
  if (sim::CallFails(sim::Call::UnmapViewOfFile)) return 0;
  auto it = Views().find(view);
  if (it == Views().end()) {
    SetLastError(487);  // ERROR_INVALID_ADDRESS
    return 0;
  }
  if (it->second.shown == nullptr) delete[] static_cast<const uint8_t*>(view);
  sim::TheWorld().files.spareViews.Erase(Views(), it);
  return 1;
}

Dword GetTempPath(Dword capacity, char16_t* buffer) {
  if (sim::CallFails(sim::Call::GetTempPathW)) return 0;
  std::u16string path = u"/tmp/";
  const auto& env = sim::TheWorld().environment;
  if (auto tmp = env.find(u"TMPDIR"); tmp != env.end() && !tmp->second.empty()) path = tmp->second;
  if (!EndsWithSeparator(path)) path += u'/';
  if (buffer == nullptr || path.size() + 1 > capacity) return static_cast<Dword>(path.size() + 1);
  std::char_traits<char16_t>::copy(buffer, path.data(), path.size());
  buffer[path.size()] = 0;
  return static_cast<Dword>(path.size());
}

unsigned GetTempFileName(const char16_t* directory, const char16_t* prefix, unsigned unique,
                         char16_t* buffer) {
  if (sim::CallFails(sim::Call::GetTempFileNameW)) return 0;
  if (directory == nullptr || buffer == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::u16string base = directory;
  if (!EndsWithSeparator(base)) base += u'/';
  if (prefix != nullptr) base += std::u16string(prefix).substr(0, 3);
  auto finish = [&](const std::u16string& path, unsigned number) {
    std::char_traits<char16_t>::copy(buffer, path.data(), path.size());
    buffer[path.size()] = 0;
    return number;
  };
  if (unique != 0) return finish(base + Hex4(unique & 0xFFFF) + u".TMP", unique & 0xFFFF);
  // Like the system: count up from a changing start until a name is free,
  // creating the file so that the name stays ours.
  unsigned& counter = sim::TheWorld().files.temporaryCounter;
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    unsigned number = ++counter & 0xFFFF;
    if (number == 0) number = ++counter & 0xFFFF;
    std::u16string path = base + Hex4(number) + u".TMP";
    int fd = open(utf::ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return finish(path, number);
    }
    if (errno != EEXIST) {
      SetLastError(sim::ErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(kErrorFileExists);
  return 0;
}

Bool DeleteFile(const char16_t* path) {
  if (sim::CallFails(sim::Call::DeleteFileW)) return 0;
  if (path == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return !Fails(unlink(sim::LinuxPath(path).c_str()));
}

}  // namespace win

namespace win {

uint64_t LargestSourceSize() {
  uint64_t largest = sim::TheWorld().largestSource;
  return largest < kLargestSourceSize ? largest : kLargestSourceSize;
}

Dword SourceDeadlineMs() {
  Dword deadline = sim::TheWorld().sourceDeadlineMs;
  return deadline < kSourceDeadlineMs ? deadline : kSourceDeadlineMs;
}

}  // namespace win
