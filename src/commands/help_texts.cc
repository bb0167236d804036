/*
 * Maps a command or variable-function name to its fixed help text by walking a constant table in
 * order. Names are compared without regard to case, the first matching row wins, and a name that
 * matches no row gives null.
 */
#include "commands/help_texts.h"

#include "base/text.h"

namespace {

// One row of the lookup: the name (with a leading @ for variable functions) and its help text.
// Both point at string literals that last for the whole program.
struct CommandHelp {
  const char16_t* name;
  const char16_t* text;
};

// Searched in this order; names compared without regard to case.
const CommandHelp kCommandHelpTable[] = {
    {u"ziruroz",
     u"Display or change the console ziruroz.\n\nZIRUROZ /Cn:color[,color...] /D /F:n /I /Q "
     u"/R:file /S:file /T /V /W \r\n\n\t/Cn:\tredefine a console color; n = 0 to 15\n\t/D\tload "
     u"a built-in set of default colors\n\t/F:\toutput format\n\t/I\tallow incomplete ziruroz "
     u"files\n\t/Q\tquietly\n\t/R:\tread ziruroz from a file\n\t/S:\tsave ziruroz to a "
     u"file\n\t/T\tdisplay a test pattern\n\t/V\tverbose\n\t/W\tno warning if console window is "
     u"not visible\n\nColor values may be given as W3C color names, or three- or six-digit \nRGB "
     u"values with a leading #.  If n is less than 15, you can specify\nmultiple values "
     u"separated by commas.\n"},
    {u"paledit",
     u"Edit the console ziruroz interactively.\n\nPALEDIT /D /I filename \r\n\n\t/D\tload a "
     u"built-in set of default colors\n\t/I\tallow incomplete ziruroz files\n\n"},
    {u"@ziruroz",
     u"@ZIRUROZ[n,fmt] \n\nReturns the value of console color #n.\n\nfmt is the format to "
     u"return:\n\n0\tsix-digit hex RGB  (default)\n1\tthree- or six-digit hex RGB\n2\tW3C color "
     u"name, or six-digit hex RGB\n3\tW3C color name, three- or six-digit RGB\n4\tdecimal "
     u"red,green,blue\n5\tCOLORREF\n"},
    {u"@pickcolor",
     u"@PICKCOLOR[color,fmt,title] \n\nOpens the color picker dialog and returns the \nuser\u2019s "
     u"chosen color, or 0 if the user cancels the \ndialog.  The initial color may be  a W3C "
     u"color\nname, a three- or six-digit hex RGB with a\nleading #, or $n where n is a console "
     u"color\nindex 0-15.\n\nfmt is the format to return:\n\n0\tsix-digit hex RGB  "
     u"(default)\n1\tthree- or six-digit hex RGB\n2\tW3C color name, or six-digit hex RGB\n3\tW3C "
     u"color name, three- or six-digit RGB\n4\tdecimal red,green,blue\n5\tCOLORREF\n"},
};

}  // namespace

// Walks the four rows in table order and returns the text of the first row whose name matches. A
// miss costs four comparisons and falls through to null.
const char16_t* FindCommandHelp(const char16_t* name) {
  for (const CommandHelp& row : kCommandHelpTable)
    if (EqualsIgnoreCase(name, row.name)) return row.text;
  // No row matched, so every caller has to handle a null result.
  return nullptr;
}
