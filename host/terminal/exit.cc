/*
 * Keeps the terminal modes and two byte texts, each with its descriptor, in static storage so a
 * handler for SIGHUP, SIGINT, SIGQUIT and SIGTERM can write the texts, restore the modes and
 * re-raise the signal with its default action. While SetInterruptIsBreak is on, SIGINT only
 * requests a break.
 */
#include "host/terminal/exit.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/sim/world.h"

namespace host {

namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr size_t kSlotCapacity = 8192;

// Read by the handler, so plain storage and nothing it would have to free.
struct Slot {
  int fd = -1;
  size_t length = 0;
  char bytes[kSlotCapacity];
};
Slot g_slots[static_cast<int>(ExitSlot::kCount)];
termios g_modes;
bool g_haveModes = false;
bool g_installed = false;
volatile sig_atomic_t g_interruptIsBreak = 0;

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    // A failed or zero write drops the rest of the text rather than retrying.
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise.
void OnSignal(int signal) {
  if (signal == SIGINT && g_interruptIsBreak) {
    sim::RequestBreak();
    return;
  }
  for (const Slot& slot : g_slots)
    if (slot.fd >= 0) WriteAll(slot.fd, slot.bytes, slot.length);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // With the default action back in place, the re-raised signal ends the process as that signal,
  // not as a normal exit.
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

void InstallTerminalExit() {
  if (g_installed) return;
  g_installed = true;
  g_haveModes = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &g_modes) == 0;
  for (int signal : kSignals) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // as nohup left it
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // All four signals are blocked while the handler runs, so a second one cannot interrupt it
    // mid-write.
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

void SetInterruptIsBreak(bool on) { g_interruptIsBreak = on ? 1 : 0; }

void SetTerminalExitBytes(ExitSlot slot, int fd, std::string_view bytes) {
  // The handler must never see a slot half written.
  sigset_t all, before;
  sigemptyset(&all);
  for (int signal : kSignals) sigaddset(&all, signal);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  Slot& target = g_slots[static_cast<int>(slot)];
  // Texts are cut to kSlotCapacity bytes. An empty text sets fd to -1, which makes the handler
  // skip the slot.
  target.length = std::min(bytes.size(), kSlotCapacity);
  if (target.length > 0) std::memcpy(target.bytes, bytes.data(), target.length);
  target.fd = bytes.empty() ? -1 : fd;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace host
