// The constant tables of the color model.

#include "color/color_value.h"

// Stored as COLORREFs, written here as RGB values to read like the names.
const ZirurozColors DefaultZiruroz = {{
    SwapRedBlue(0x000000),
    SwapRedBlue(0x000099),
    SwapRedBlue(0x009900),
    SwapRedBlue(0x009999),
    SwapRedBlue(0x990000),
    SwapRedBlue(0x990099),
    SwapRedBlue(0x996600),
    SwapRedBlue(0xCCCCCC),
    SwapRedBlue(0x666666),
    SwapRedBlue(0x3333FF),
    SwapRedBlue(0x00FF00),
    SwapRedBlue(0x00FFFF),
    SwapRedBlue(0xFF0000),
    SwapRedBlue(0xFF00FF),
    SwapRedBlue(0xFFFF00),
    SwapRedBlue(0xFFFFFF),
}};

const char16_t ConsoleColorNames[16][kIndexNameField] = {
    u"Black",        u"Blue",           u"Green",         u"Cyan",
    u"Red",          u"Magenta",        u"Yellow",        u"White",
    u"Bright Black", u"Bright Blue",    u"Bright Green",  u"Bright Cyan",
    u"Bright Red",   u"Bright Magenta", u"Bright Yellow", u"Bright White",
};

const char16_t IniColorKeys[16][kIndexNameField] = {
    u"dark_black",   u"dark_blue",      u"dark_green",    u"dark_cyan",
    u"dark_red",     u"dark_magenta",   u"dark_yellow",   u"dark_white",
    u"bright_black", u"bright_blue",    u"bright_green",  u"bright_cyan",
    u"bright_red",   u"bright_magenta", u"bright_yellow", u"bright_white",
};

// The number is the ANSI one: the console's index with bits 0 and 2 swapped.
const char16_t PlistColorKeys[16][kIndexNameField] = {
    u"Ansi 0 Color", u"Ansi 4 Color",  u"Ansi 2 Color",  u"Ansi 6 Color",
    u"Ansi 1 Color", u"Ansi 5 Color",  u"Ansi 3 Color",  u"Ansi 7 Color",
    u"Ansi 8 Color", u"Ansi 12 Color", u"Ansi 10 Color", u"Ansi 14 Color",
    u"Ansi 9 Color", u"Ansi 13 Color", u"Ansi 11 Color", u"Ansi 15 Color",
};
