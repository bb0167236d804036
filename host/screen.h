// The simulated console made visible while the shell runs: the shell's
// output routed into it, and it drawn on the terminal.
#pragma once

#include "host/console_svg.h"
#include "host/terminal/view.h"

namespace host {

// Where the shell's output goes while the console is shown.
struct ScreenSetup {
  bool draw = false;          // draw the console on the terminal of standard output
  bool outToConsole = false;  // standard output is written into the console
  bool errToConsole = false;
  bool outToStream = true;  // ... and (also) to the process's streams
  bool errToStream = true;
  bool echoInput = false;        // lines read at the prompt appear in the console
  bool terminalPalette = false;  // the terminal's palette is the color table
  bool framePerWrite = false;    // a frame after every console write (to compare)
  // The console window drawn over the whole terminal, as a console shows
  // it, instead of its rows flowing inline.
  bool fullWindow = false;
};

// Routes the shell's output as `setup` says and starts drawing.
void StartScreen(const ScreenSetup& setup);
// The console view's size on the terminal (rows, columns), when it is drawn
// there; false otherwise.
bool DrawnViewSize(int& rows, int& columns);
// Draws the whole console view again (after a form covered part of it, or
// the terminal echoed a key).
void RedrawScreen();
// Clears the terminal and draws the view again from its top (Ctrl+L).
void ClearAndRedrawScreen();
// Full-screen work (a form) begins and ends: the terminal shows the console
// window on its alternate screen meanwhile, and gets its lines back as they
// were. Nested calls count.
void EnterFullScreen();
void LeaveFullScreen();

// Leaves the terminal with its cursor below the console's output and its
// colors reset. Nothing when the screen was not started.
void StopScreen();

}  // namespace host
