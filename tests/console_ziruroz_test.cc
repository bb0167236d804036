/*
 * Tests the console color code on the simulated world: reading and writing the console's color
 * record without moving its window, merging a partial color set over the console's, and the
 * repaint that follows. With a host major of 27 or 0, only the console window is repainted. On
 * newer hosts with a GUI, the repaint sends the host COLOR, HWND and HVIEW in that order. It
 * repaints the view's parent when that is a usable window below the GUI, and otherwise searches
 * the GUI's children for a window showing a temporary console title. When the view's repaint
 * fails, the visible cells are overwritten and then put back.
 */
#include "color/console_ziruroz.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/module_state.h"
#include "frame/plugin.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "tests/test_support.h"

namespace {

using win::SmallRect;

// Field-wise equality, so that rectangles can be compared inside EXPECT_TRUE.
bool operator==(const SmallRect& a, const SmallRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Each test starts from a fresh world with the module initialized, on a host reporting major 28,
// which takes the newer repaint path.
class ConsoleZirurozTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(InitializeModule(), 0);
    ASSERT_EQ(PluginState.HostMajor, 28u);
  }

  sim::World& world = sim::TheWorld();
  sim::Console& console = world.console;
  // The console window's entry, found by the handle the world records for it; WindowAt uses at(),
  // so an unknown handle throws.
  sim::Window& ConsoleWindow() { return world.windows[world.consoleWindow]; }
  sim::Window& WindowAt(uint64_t handle) { return world.windows.at(handle); }

  // Where the console view is placed: below the main window, below a container under it, as its
  // own parent, or with no parent.
  enum class ViewParent { Main, Container, Self, None };
  struct Gui {
    uint64_t main = 0, container = 0, view = 0;
  };
  // A host GUI whose view of the console takes on the console's title
  // `lagMs` after it changes.
  Gui AddGui(ViewParent parent, uint64_t lagMs = 40) {
    Gui gui;
    gui.main = sim::AddWindow(u"GUI", u"VantorMainWindow");
    uint64_t viewParent = gui.main;
    if (parent == ViewParent::Container)
      viewParent = gui.container = sim::AddWindow(u"", u"VantorTabs", gui.main);
    if (parent == ViewParent::None) viewParent = 0;
    // The view starts with the console's current title and, through mirrorsTitleOf, follows later
    // changes titleLagMs late.
    gui.view = sim::AddWindow(ConsoleWindow().title, u"VantorConsoleView", viewParent);
    sim::Window& view = WindowAt(gui.view);
    // A window that is its own parent never leads up to the GUI's main window.
    if (parent == ViewParent::Self) view.parent = gui.view;
    view.mirrorsTitleOf = world.consoleWindow;
    view.titleLagMs = lagMs;
    // The host state tells the code under test that a GUI runs and which windows are its main
    // window and its view.
    host::State& state = host::TheState();
    state.gui = true;
    state.guiWindow = gui.main;
    state.guiView = gui.view;
    return gui;
  }

  // How often one kind of system call was recorded in world.calls.
  int Count(sim::Call call) const {
    return static_cast<int>(std::count(world.calls.begin(), world.calls.end(), call));
  }
  // The requests sent to the host, in order, as UTF-8.
  std::vector<std::string> Requests() const {
    std::vector<std::string> requests;
    for (const auto& request : host::TheState().ipcRequests)
      requests.push_back(utf::ToUtf8(request));
    return requests;
  }
};

// The host's reply names a window by its decimal number; anything else, or a
// number no window can have, names none.
TEST(WindowInReplyTest, TakesTheLeadingNumber) {
  const std::pair<const char16_t*, uint64_t> cases[] = {
      {u"1234", 1234},
      {u"1234 and more", 1234},
      {u"18446744073709551615", UINT64_MAX},
      {u"18446744073709551616", 0},  // one more than any number
      {u"0", 0},
      {u"none", 0},
      {u"", 0},
      {u" 12", 0},
      {u"-12", 0},
  };
  for (const auto& [reply, window] : cases)
    EXPECT_EQ(win::WindowToNumber(WindowInReply(reply)), window) << utf::ToUtf8(reply);
  // A null reply names no window.
  EXPECT_EQ(WindowInReply(nullptr), nullptr);
}

// The loaded colors go over the console's; the absent ones keep the console's.
TEST(MergeColorsTest, KeepsTheConsolesColorsWhereNoneIsGiven) {
  // Color i of the console starts as the value i, so any kept entry can be recognized.
  win::ConsoleInfoEx record{};
  for (int i = 0; i < 16; ++i) record.ColorTable[i] = static_cast<win::ColorRef>(i);
  // AbsentColors marks every entry as given no color; only entries set to a real value, here 0 and
  // 15, replace the console's.
  ZirurozColors colors = AbsentColors();
  colors[0] = 0xFFFFFF;
  colors[15] = 0;
  colors[3] = 0x1000000;  // no color: kept
  MergeColors(record, colors);
  ZirurozColors merged = ColorsOf(record);
  EXPECT_EQ(merged[0], 0xFFFFFFu);
  EXPECT_EQ(merged[15], 0u);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(merged[i], static_cast<win::ColorRef>(i)) << i;
}

// Read and write repeat 100 times for each buffer shape. The shapes include a buffer no taller
// than its window, one scrolled to its last rows and one whose window is offset both ways; a shift
// of even one cell per round would add up and show.
TEST_F(ConsoleZirurozTest, ReadThenWriteKeepsTheWindowHowEverOften) {
  struct Case {
    int16_t width, height;
    SmallRect window;
  } cases[] = {{80, 300, {0, 0, 79, 24}},
               {120, 3000, {0, 2970, 119, 2999}},
               {80, 25, {0, 0, 79, 24}},
               {200, 300, {40, 10, 119, 59}}};
  for (const Case& c : cases) {
    console.width = c.width;
    console.height = c.height;
    console.cells.assign(static_cast<size_t>(c.width) * c.height, sim::Cell{});
    console.window = c.window;
    for (int i = 0; i < 100; ++i) {
      win::ConsoleInfoEx info;
      ASSERT_TRUE(ReadConsoleZiruroz(&info));
      ASSERT_TRUE(WriteConsoleZiruroz(&info));
    }
    EXPECT_TRUE(console.window == c.window) << c.width << "x" << c.height;
    EXPECT_EQ(console.width, c.width);
    EXPECT_EQ(console.height, c.height);
  }
}

TEST_F(ConsoleZirurozTest, AConsoleThatTakesTheWindowAsReadGetsItAsRead) {
  // Such a console refuses the corrected rectangle (error 87) where the
  // window is as wide or as tall as the buffer; the write then passes the
  // rectangle as read. Where the corrected one is accepted nothing changes:
  // such a console grows the window by a column and a row.
  console.windowAsRead = true;
  // writes counts SetConsoleScreenBufferInfoEx calls. In the first three cases the window is as
  // wide or as tall as the buffer, so the corrected rectangle is refused and a second write
  // follows. In the last case the buffer is larger both ways, the first write is accepted, and
  // right and bottom become 80 and 25.
  struct Case {
    int16_t width, height;
    SmallRect window, after;
    int writes;
  } cases[] = {
      {80, 300, {0, 0, 79, 24}, {0, 0, 79, 24}, 2},
      {120, 25, {0, 0, 79, 24}, {0, 0, 79, 24}, 2},
      {80, 25, {0, 0, 79, 24}, {0, 0, 79, 24}, 2},
      {120, 300, {0, 0, 79, 24}, {0, 0, 80, 25}, 1},
  };
  for (const Case& c : cases) {
    console.width = c.width;
    console.height = c.height;
    console.cells.assign(static_cast<size_t>(c.width) * c.height, sim::Cell{});
    console.window = c.window;
    // Cleared for each case so that Count sees only this case's writes.
    world.calls.clear();
    win::ConsoleInfoEx info;
    ASSERT_TRUE(ReadConsoleZiruroz(&info));
    info.ColorTable[4] = 0x0000FF;
    EXPECT_TRUE(WriteConsoleZiruroz(&info)) << c.width << "x" << c.height;
    EXPECT_EQ(Count(sim::Call::SetConsoleScreenBufferInfoEx), c.writes)
        << c.width << "x" << c.height;
    EXPECT_TRUE(console.window == c.after) << c.width << "x" << c.height;
    EXPECT_EQ(console.colors[4], 0x0000FFu);
  }
}

// Only the color table of a read record is changed. The cursor and attributes set beforehand must
// come through both writes unchanged, and the console's other colors keep their values.
TEST_F(ConsoleZirurozTest, WriteChangesTheColorsAndNothingElse) {
  console.cursor = {7, 3};
  console.attributes = 0x1E;
  win::ConsoleInfoEx info;
  ASSERT_TRUE(ReadConsoleZiruroz(&info));
  EXPECT_EQ(info.cbSize, 96u);
  EXPECT_EQ(info.ColorTable[1], 0xDA3700u);
  info.ColorTable[1] = 0x123456;
  // The caller's record stays as read: writing it twice keeps the window.
  ASSERT_TRUE(WriteConsoleZiruroz(&info));
  ASSERT_TRUE(WriteConsoleZiruroz(&info));
  EXPECT_TRUE((info.srWindow == SmallRect{0, 0, 79, 24}));
  EXPECT_TRUE((console.window == SmallRect{0, 0, 79, 24}));
  EXPECT_EQ(console.colors[1], 0x123456u);
  EXPECT_EQ(console.colors[0], 0x0C0C0Cu);
  EXPECT_EQ(console.cursor.X, 7);
  EXPECT_EQ(console.cursor.Y, 3);
  EXPECT_EQ(console.attributes, 0x1E);
}

TEST_F(ConsoleZirurozTest, FailuresCarryTheSystemsErrorCode) {
  win::ConsoleInfoEx info;
  // The last value of a failure entry is the error code the failing call leaves; the middle one
  // counts the failing calls, so the next read succeeds again.
  world.failures[sim::Call::GetConsoleScreenBufferInfoEx] = {0, 1, 6};
  EXPECT_FALSE(ReadConsoleZiruroz(&info));
  EXPECT_EQ(win::GetLastError(), 6u);
  ASSERT_TRUE(ReadConsoleZiruroz(&info));
  info.ColorTable[0] = 0xFFFFFF;
  world.failures[sim::Call::SetConsoleScreenBufferInfoEx] = {0, 1, 5};
  EXPECT_FALSE(WriteConsoleZiruroz(&info));
  EXPECT_EQ(win::GetLastError(), 5u);
  // A failed write leaves the console's colors as they were.
  EXPECT_EQ(console.colors[0], 0x0C0C0Cu);
  world.failures[sim::Call::SetConsoleScreenBufferInfoEx] = {0, 2, 87};  // the second try as well
  EXPECT_FALSE(WriteConsoleZiruroz(&info));
  EXPECT_EQ(win::GetLastError(), 87u);
  EXPECT_EQ(console.colors[0], 0x0C0C0Cu);
  // Null records are refused.
  EXPECT_FALSE(ReadConsoleZiruroz(nullptr));
  EXPECT_FALSE(WriteConsoleZiruroz(nullptr));

  // A record whose cursor lies outside the buffer is refused, not obeyed.
  for (win::Coord cursor : {win::Coord{80, 0}, win::Coord{0, 300}, win::Coord{-1, 0}}) {
    // Each position lies one past the buffer's edge or at a negative column; the write is refused
    // with 87 and the colors stay.
    info.dwCursorPosition = cursor;
    EXPECT_FALSE(WriteConsoleZiruroz(&info)) << cursor.X << "," << cursor.Y;
    EXPECT_EQ(win::GetLastError(), 87u);
    EXPECT_EQ(console.colors[0], 0x0C0C0Cu);
  }
}

// With HostMajor 0 or 27, the repaint touches only the console window, only when it is visible,
// and sends the host no request. The UI log gets one redraw line per visible case, two in all.
TEST_F(ConsoleZirurozTest, OlderHostsOnlyRepaintTheConsoleWindow) {
  AddGui(ViewParent::Container);
  struct Case {
    uint32_t major;
    bool visible;
    int redraws;
  } cases[] = {{0, true, 1}, {27, true, 1}, {27, false, 0}, {0, false, 0}};
  for (const Case& c : cases) {
    PluginState.HostMajor = c.major;
    ConsoleWindow().visible = c.visible;
    ConsoleWindow().redrawCount = 0;
    RefreshConsole();
    EXPECT_EQ(ConsoleWindow().redrawCount, c.redraws) << c.major;
    EXPECT_TRUE(Requests().empty()) << c.major;
  }
  EXPECT_EQ(std::count(world.uiLog.begin(), world.uiLog.end(), "redraw Vantor flags 385"), 2);
}

// None of these replies names a window: empty, a word, 0, "0x20" whose leading number is 0, and a
// number too large for 64 bits. In the last case the GUI's own answer names the main window, but
// it is hidden. Either way the exchange ends after HWND, neither the container nor the view is
// repainted, and no title is set.
TEST_F(ConsoleZirurozTest, NoUsableMainWindowEndsAfterTheColorNotice) {
  Gui gui = AddGui(ViewParent::Container);
  struct Case {
    const char16_t* reply;  // null: the GUI's own answer
    bool hidden;
  } cases[] = {{u"", false},
               {u"none", false},
               {u"0", false},
               {u"0x20", false},
               {u"99999999999999999999999", false},
               {nullptr, true}};
  for (const Case& c : cases) {
    // Cleared for each case so that each case checks only its own requests.
    host::TheState().ipcRequests.clear();
    if (c.reply)
      host::TheState().ipcReplies[u"HWND"] = c.reply;
    else
      host::TheState().ipcReplies.clear();
    WindowAt(gui.main).visible = !c.hidden;
    RefreshConsole();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"COLOR", "HWND"}))
        << (c.reply ? utf::ToUtf8(c.reply) : "hidden");
    EXPECT_EQ(WindowAt(gui.container).redrawCount + WindowAt(gui.view).redrawCount, 0);
  }
  EXPECT_EQ(Count(sim::Call::SetWindowTextW), 0);
}

// When HVIEW names a view whose parent lies below the main window, that parent is repainted
// directly along with the console window. No title is set and the clock does not advance, so no
// search ran.
TEST_F(ConsoleZirurozTest, TheViewsOwnParentIsRepaintedWithoutATitleSearch) {
  Gui gui = AddGui(ViewParent::Container);
  RefreshConsole();
  EXPECT_EQ(Requests(), (std::vector<std::string>{"COLOR", "HWND", "HVIEW"}));
  EXPECT_EQ(WindowAt(gui.container).redrawCount, 1);
  EXPECT_EQ(ConsoleWindow().redrawCount, 1);
  EXPECT_EQ(Count(sim::Call::SetWindowTextW), 0);
  EXPECT_EQ(world.clockMs, 0u);

  // A hidden target is left alone.
  WindowAt(gui.container).visible = false;
  // A second repaint with the container hidden leaves its redraw count at 1.
  RefreshConsole();
  EXPECT_EQ(WindowAt(gui.container).redrawCount, 1);
}

// Each case starts from sim::Reset with the default 40 ms lag. With 10 ms between looks after a 30
// ms wait, the view shows the new title at the fifth look. A self-parented view is never accepted,
// so the search runs all 200 looks and nothing is repainted. The console's title is put back
// either way.
TEST_F(ConsoleZirurozTest, AnUnsuitableViewLeavesTheChoiceToTheTitleSearch) {
  struct Case {
    ViewParent parent;
    const char16_t* reply;  // null: the GUI's own answer
    int looks;              // the title searches until the view is found
    const char* what;
  } cases[] = {{ViewParent::Main, nullptr, 5, "parent is the main window"},
               {ViewParent::Container, u"none", 5, "no view"},
               {ViewParent::Container, u"0", 5, "view 0"},
               {ViewParent::Self, nullptr, 200, "parent is the view itself: not below the GUI"}};
  for (const Case& c : cases) {
    sim::Reset();
    host::TheState().ipcReplies.clear();
    if (c.reply) host::TheState().ipcReplies[u"HVIEW"] = c.reply;
    Gui gui = AddGui(c.parent);
    RefreshConsole();
    // The search finds the view once it shows the console's new title.
    EXPECT_EQ(Count(sim::Call::EnumChildWindows), c.looks) << c.what;
    EXPECT_EQ(WindowAt(gui.view).redrawCount, c.looks < 200 ? 1 : 0) << c.what;
    EXPECT_EQ(ConsoleWindow().title, u"Vantor") << c.what;
  }
}

TEST_F(ConsoleZirurozTest, TitleSearchFindsTheViewAndRestoresTheTitle) {
  // The view follows the console's title 40 ms late.
  Gui gui = AddGui(ViewParent::Main, 40);
  ConsoleWindow().title = u"My console";
  world.processId = 0x1F3C;
  EXPECT_EQ(FindViewWindow(win::WindowFromNumber(gui.main)), win::WindowFromNumber(gui.view));
  EXPECT_EQ(ConsoleWindow().title, u"My console");
  // 30 ms before the title changes; the view shows it 40 ms later, at the
  // fifth look.
  EXPECT_EQ(world.clockMs, 70u);
  EXPECT_EQ(Count(sim::Call::EnumChildWindows), 5);
  // Two title changes are logged: the temporary title, then the restored one.
  ASSERT_EQ(world.uiLog.size(), 2u);
  // "title ‹PPPPPPPP-RRRR›": the process id, then rand() of 0 to 32767.
  const std::string& title = world.uiLog[0];
  const std::string head =
                        "title \u2039"
                        "00001F3C-",
                    tail = "\u203A";
  ASSERT_EQ(title.size(), head.size() + 4 + tail.size()) << title;
  EXPECT_EQ(title.substr(0, head.size()), head);
  EXPECT_EQ(title.substr(head.size() + 4), tail);
  // rand() is at most 0x7FFF, so the first of the four uppercase hex digits lies from 0 to 7.
  std::string digits = title.substr(head.size(), 4);
  EXPECT_TRUE(digits[0] >= '0' && digits[0] <= '7') << title;
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << title;
  EXPECT_EQ(world.uiLog[1], "title My console");
}

// With a view that never takes the title, the search stops after 200 looks at 10 ms each,
// following the first 30 ms. It returns null and still restores the title.
TEST_F(ConsoleZirurozTest, TitleSearchGivesUpAfterTwoHundredLooks) {
  Gui gui = AddGui(ViewParent::Main, sim::kNeverMs);
  ConsoleWindow().title = u"My console";
  EXPECT_EQ(FindViewWindow(win::WindowFromNumber(gui.main)), nullptr);
  EXPECT_EQ(Count(sim::Call::EnumChildWindows), 200);
  EXPECT_EQ(world.clockMs, 30u + 200u * 10u);
  EXPECT_EQ(ConsoleWindow().title, u"My console");

  // Through the repaint: nothing else is touched.
  world.calls.clear();
  world.clockMs = 0;
  RefreshConsole();
  EXPECT_EQ(Count(sim::Call::EnumChildWindows), 200);
  EXPECT_EQ(WindowAt(gui.view).redrawCount, 0);
  EXPECT_EQ(ConsoleWindow().title, u"My console");
  EXPECT_EQ(Count(sim::Call::WriteConsoleOutputAttribute), 0);
}

// MatchWindowTitle compares the whole title, case-sensitively. It returns 0 on a match, which
// stops a window enumeration, and 1 to go on, and it sets found only on a match.
TEST_F(ConsoleZirurozTest, MatchWindowTitleWantsTheExactTitle) {
  uint64_t window = sim::AddWindow(
      u"\u2039"
      u"00001F3C-0A1B\u203A",
      u"X");
  struct Case {
    const char16_t* title;
    bool match;
  } cases[] = {{u"\u2039"
                u"00001F3C-0A1B\u203A",
                true},
               {u"\u2039"
                u"00001f3c-0a1b\u203A",
                false},
               {u"\u2039"
                u"00001F3C-0A1B",
                false},
               {u"\u2039"
                u"00001F3C-0A1B\u203A ",
                false}};
  for (const Case& c : cases) {
    TitleMatch match{c.title, nullptr};
    EXPECT_EQ(MatchWindowTitle(win::WindowFromNumber(window), &match), c.match ? 0 : 1);
    EXPECT_EQ(match.found, c.match ? win::WindowFromNumber(window) : nullptr);
  }
}

TEST_F(ConsoleZirurozTest, AFailedViewRepaintRewritesTheVisibleCells) {
  // The fill attribute comes from the console's: the foreground takes the background's color, a
  // background of 0 gives 0x01, and the high byte is dropped. So 0xE4 gives 0xEE and 0x8007 gives
  // 0x01.
  struct Case {
    win::Word attributes;
    win::Word fill;
  } cases[] = {{0x07, 0x01}, {0x0F, 0x01}, {0x1F, 0x11}, {0xE4, 0xEE}, {0x8007, 0x01}};
  for (const Case& c : cases) {
    sim::Reset();
    Gui gui = AddGui(ViewParent::Container);
    WindowAt(gui.container).redrawFails = true;
    // A buffer wider than its window, scrolled down: the rewrite covers the
    // window's rows across the whole width.
    console.width = 100;
    console.height = 300;
    console.cells.assign(100 * 300, sim::Cell{u'x', 0x2A});
    console.window = {0, 50, 79, 74};
    console.attributes = c.attributes;
    std::vector<std::vector<sim::Cell>> seen;
    // Every change to the cells is kept as a snapshot. Four are expected: the attribute fill, the
    // character fill, and two more after which every cell is as it was.
    console.onChange = [&] { seen.push_back(console.cells); };

    RefreshConsole();
    ASSERT_EQ(seen.size(), 4u);
    // After the attributes, then the characters are filled.
    for (int y = 49; y <= 75; ++y) {
      for (int x = 0; x < 100; ++x) {
        const sim::Cell& filled = seen[1][static_cast<size_t>(y) * 100 + x];
        bool inside = y >= 50 && y <= 74;
        EXPECT_EQ(filled.ch, inside ? u'\u00B7' : u'x');
        EXPECT_EQ(filled.attr, inside ? c.fill : 0x2A) << std::hex << c.attributes;
      }
    }
    EXPECT_EQ(seen[0][50 * 100].ch, u'x');  // attributes first
    EXPECT_EQ(seen[0][50 * 100].attr, c.fill);
    // The fill and the restore together take 75 ms on the simulated clock.
    EXPECT_EQ(world.clockMs, 75u);
    for (const sim::Cell& cell : console.cells) {
      ASSERT_EQ(cell.ch, u'x');
      ASSERT_EQ(cell.attr, 0x2A);
    }
  }
}

// If reading the screen info, the characters or the attributes fails, or allocating the copy
// fails, the rewrite changes no cell and spends no time, so nothing is overwritten that it could
// not put back.
TEST_F(ConsoleZirurozTest, TheRewriteStopsWhenTheConsoleCannotBeRead) {
  const sim::Call calls[] = {sim::Call::GetConsoleScreenBufferInfo,
                             sim::Call::ReadConsoleOutputCharacterW,
                             sim::Call::ReadConsoleOutputAttribute, sim::Call::HeapAlloc};
  for (sim::Call call : calls) {
    sim::Reset();
    // An entry for a call in failures makes that call fail.
    world.failures[call] = {};
    int changes = 0;
    console.onChange = [&] { ++changes; };
    RewriteVisibleCells();
    EXPECT_EQ(changes, 0) << sim::CallName(call);
    EXPECT_EQ(world.clockMs, 0u) << sim::CallName(call);
  }
}

}  // namespace
