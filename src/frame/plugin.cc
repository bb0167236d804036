/*
 * Implements the host-facing entry points and the start-up sequence that decides whether the
 * module loads. InitializePlugin opens the console output buffer and detects a pseudo-console from
 * the console window's class name. It then reads the terminal-use setting and either refuses the
 * load or goes on: it reads the host version, copies the terminal's palette into the console
 * table, applies Tinctor.auto and prints the load message. PluginState carries the console handle,
 * window and the pseudo-console and terminal-output flags; ShutdownPlugin closes the handle and
 * clears the flag.
 */
#include "frame/plugin.h"

#include "base/messages.h"
#include "base/module_state.h"
#include "base/text.h"
#include "color/console_ziruroz.h"
#include "color/terminal_ziruroz.h"
#include "commands/help_texts.h"
#include "commands/pickcolor_function.h"
#include "commands/ziruroz_command.h"
#include "commands/ziruroz_function.h"
#include "editor/paledit_cmd.h"
#include "frame/autoload.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host_api.h"
#include "platform/module_entry.h"
#include "platform/system.h"
#include "platform/wide_format.h"
#include "platform/window.h"

// The host is C: an exception must never reach it.
static_assert(noexcept(GetPluginInfo()) && noexcept(InitializePlugin()) && noexcept(ShutdownPlugin(0)) && noexcept(Usage(
    nullptr,
    nullptr)) && noexcept(Help(nullptr)) && noexcept(ziruroz(nullptr)) && noexcept(f_ziruroz(nullptr)) && noexcept(f_pickcolor(nullptr)));
static_assert(noexcept(paledit(nullptr)));

namespace {

// File scope keeps the record alive after GetPluginInfo returns, since the host receives its
// address.
PluginInfoRecord g_info;

// Always returns 1, the failing result of InitializePlugin. It stays silent for transient or piped
// sessions, and the WT_SESSION variable selects which refusal text is printed.
int RefusePseudoConsole() {
  if (IsTransientOrPipe()) return 1;
  char16_t session[kMessageCapacity];
  // The buffer is cleared first so the test below sees empty text when the variable is absent and
  // the call writes nothing.
  session[0] = 0;
  win::GetEnvironmentVariable(u"WT_SESSION", session, kMessageCapacity);
  Qprintf(StandardError(), session[0] != 0 ? u"Windows Terminal is not supported!\r\n"
                                           : u"Pseudoconsoles are not supported!\r\n");
  Qprintf(StandardError(), u"%s plugin not loaded.\r\n", kPluginName);
  return 1;
}

// The console host's table does not hold the terminal's palette until
// something is written to it: the entries the terminal tells go into the
// table (through the console API alone), so that what the module lists and
// edits is what the screen shows. A terminal that does not answer leaves
// the table as it is.
void TakeTerminalPalette() {
  win::ConsoleInfoEx info;
  // Nothing is written when the console table cannot be read or when the terminal reports no
  // entries.
  if (!ReadConsoleZiruroz(&info)) return;
  if (ReadTerminalPalette(info.ColorTable) == 0) return;
  (void)WriteConsoleColorTable(&info);
}

}  // namespace

// AutoLoadZiruroz later uses this handle to find the module's own directory.
void OnProcessAttach(win::Module module) { PluginState.ModuleHandle = module; }

// The fields are reassigned on every call, so the record always holds these values.
PluginInfoRecord* PLAT_STDCALL GetPluginInfo() noexcept {
  g_info.Name = kPluginName;
  g_info.Author = u"The Tinctor developers";
  g_info.Email = u"tinctor@tinctor.invalid";
  g_info.WebPage = u"https://tinctor.invalid/";
  g_info.Description = u"Display or change the console ziruroz.";
  g_info.Implements = u"ziruroz,paledit,@ziruroz,@pickcolor";
  g_info.MajorVersion = kVersionMajor;
  g_info.MinorVersion = kVersionMinor;
  g_info.Build = kVersionBuild;
  return &g_info;
}

int PLAT_STDCALL InitializePlugin() noexcept {
  // Cleared first, so only what happens during this start-up can make it true for the palette step
  // below.
  PluginState.TerminalOutput = false;
  // "conout$" names the console's active screen buffer even when the standard handles are
  // redirected.
  PluginState.ConsoleOutput = win::CreateFile(u"conout$", win::kGenericRead | win::kGenericWrite,
                                              win::kFileShareWrite, win::kOpenExisting, 0);
  // On failure the handle is stored as null so ShutdownPlugin skips closing it; transient or piped
  // sessions fail silently.
  if (!win::IsUsableHandle(PluginState.ConsoleOutput)) {
    PluginState.ConsoleOutput = nullptr;
    if (IsTransientOrPipe()) return 1;
    PrintErrorPrefix();
    Qprintf(StandardError(), u"Can\u2019t open the console buffer!\r\n");
    Qprintf(StandardError(), u"%s plugin not loaded.\r\n", kPluginName);
    return 1;
  }
  PluginState.ConsoleWindow = win::GetConsoleWindow();
  char16_t className[kMessageCapacity];
  win::RealGetWindowClass(PluginState.ConsoleWindow, className, kMessageCapacity);
  // A window class beginning with "Pseudo", in any case, marks a pseudo-console.
  PluginState.PseudoConsole = StartsWithIgnoreCase(className, u"Pseudo");
  TerminalUse use = ReadTerminalUse();
  // The console's color table never reaches a pseudo-console's terminal;
  // the module loads there only when it can write to the terminal itself.
  if (PluginState.PseudoConsole && (use == TerminalUse::kNever || !EnableTerminalOutput()))
    return RefusePseudoConsole();
  // With kAlways, terminal output is attempted even outside a pseudo-console, and a failure does
  // not stop the load.
  if (use == TerminalUse::kAlways) (void)EnableTerminalOutput();
  ReadHostVersion();
  // The palette is copied only when the terminal path is chosen and terminal output is on.
  if (OnTerminalPath(use) && PluginState.TerminalOutput) TakeTerminalPalette();
  // The result is ignored because no autoload file is not an error; the call prints nothing.
  AutoLoadZiruroz();
  char16_t flags[kMessageCapacity];
  ExpandHostVariables(flags, u"%[_transient]%[_pipe]%[noloadmsg]");
  // The message appears only when the three expansions together give exactly "00"; any other
  // combined text suppresses it.
  if (std::u16string_view(flags) == u"00")
    Printf(u"%s v%u.%u.%u loaded.\r\n", kPluginName, kVersionMajor, kVersionMinor, kVersionBuild);
  return 0;
}

int PLAT_STDCALL ShutdownPlugin(int flag) noexcept {
  (void)flag;
  // The handle is closed at most once, since it is set to null afterwards.
  if (PluginState.ConsoleOutput != nullptr) win::CloseHandle(PluginState.ConsoleOutput);
  PluginState.ConsoleOutput = nullptr;
  PluginState.TerminalOutput = false;
  return 0;
}

int PLAT_STDCALL Usage(const char16_t* name, char16_t* buffer) noexcept {
  // Names beginning with "@" or "_" get no usage line, and neither does a name without help text.
  if (name == nullptr || buffer == nullptr || name[0] == u'@' || name[0] == u'_') return 0;
  const char16_t* text = FindCommandHelp(name);
  if (text == nullptr) return 0;
  while (*text != 0 && *text != u'\n') ++text;
  while (*text == u'\n') ++text;
  BoundedFormat(buffer, kMessageCapacity, u"%s", text);
  return 1;
}

int PLAT_STDCALL Help(const char16_t* name) noexcept {
  char16_t caption[kMessageCapacity];
  BoundedFormat(caption, kMessageCapacity, u"%s Plugin Help", kPluginName);
  const char16_t* text = FindCommandHelp(name);
  if (text == nullptr) return 0;
  // The full help text is shown in a message box owned by the foreground window; 0 means there was
  // no help.
  win::MessageBox(win::GetForegroundWindow(), text, caption, win::kMbOk);
  return 1;
}
