// The program's online help: the help window that the library's start-up makes.
#pragma once

class IHelpWindow;

// Help table of the user resource library that the help window works from.
constexpr unsigned long KLV_HELP_TABLE_ID = 60;

// Makes the help window (written to helpWindow) on help table 60 with the help
// library beside the program: the program path with the extension ".HLP",
// looked for along PATH when the path is a bare name. 11003 when the library is
// not found (the window then has none); when the window cannot be made,
// helpWindow is null and the result is 0.
int InitHelp(IHelpWindow*& helpWindow);
