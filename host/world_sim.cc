// Sets up the simulated world from the shell's options.
#include <fstream>

#include "host/host.h"
#include "host/world_options.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace host {

namespace {

// CALL[:SKIP[:TIMES]][=ERROR]
void AddFailure(const std::string& text) {
  std::string spec = text;
  sim::Failure failure;
  size_t equals = spec.find('=');
  if (equals != std::string::npos) {
    failure.error = static_cast<win::Dword>(std::stoul(spec.substr(equals + 1)));
    spec.resize(equals);
  }
  size_t colon = spec.find(':');
  std::string name = spec.substr(0, colon);
  if (colon != std::string::npos) {
    std::string counts = spec.substr(colon + 1);
    size_t second = counts.find(':');
    failure.skip = std::stoi(counts.substr(0, second));
    if (second != std::string::npos) failure.times = std::stoi(counts.substr(second + 1));
  }
  sim::TheWorld().failures[name] = failure;
}

}  // namespace

std::u16string ModuleFileName() { return u"libTinctor.so"; }

void ApplyWorldOptions(const ShellOptions& options) {
  sim::World& world = sim::TheWorld();
  sim::Window& console = world.windows[world.consoleWindow];
  if (!options.pseudoClass.empty()) console.className = utf::FromUtf8(options.pseudoClass);
  if (!options.wtSession.empty()) world.environment[u"WT_SESSION"] = utf::FromUtf8(options.wtSession);
  else world.environment[u"WT_SESSION"] = u"";
  if (options.consoleWindow == "hidden") console.visible = false;
  if (options.consoleWindow == "minimized") console.minimized = true;
  if (options.noConsole) world.console.exists = false;
  if (options.ansiCodePage > 0) world.ansiCodePage = static_cast<unsigned>(options.ansiCodePage);
  if (options.clipboardSet) {
    world.clipboard.hasText = true;
    world.clipboard.text = utf::FromUtf8(options.clipboard);
  } else {
    world.clipboard.useDesktop = true;  // a person running vantor sees their own clipboard
  }
  if (!options.log.empty()) sim::SetLogFile(options.log);
  if (!options.answers.empty()) {
    std::ifstream file(options.answers);
    std::string line;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      world.answers.push_back(line);
    }
  }
  for (const std::string& failure : options.failures) AddFailure(failure);
  if (options.gui) {
    State& state = TheState();
    state.guiWindow = sim::AddWindow(u"Vantor GUI", u"VantorMainWindow");
    uint64_t parent = state.guiWindow;
    if (options.guiViewParent == "other") parent = sim::AddWindow(u"", u"VantorTabs", state.guiWindow);
    if (options.guiViewParent == "none") parent = 0;
    state.guiView = sim::AddWindow(u"Vantor", u"VantorConsoleView", parent);
    if (options.guiViewParent == "self") world.windows[state.guiView].parent = state.guiView;
  }
  world.showMessage = [](const std::u16string& caption, const std::u16string& text) {
    WriteErr(u"[" + caption + u"]\r\n" + text + u"\r\n");
  };
}

void FinishShellOptions(const ShellOptions& options) { (void)options; }

}  // namespace host
