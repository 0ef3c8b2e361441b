// The file launcher: a program named by a record started on a file, or the
// file opened with the desktop's default application for it.
#pragma once
#include "klvstring.h"

class IWindow;

// A text naming a directory (with a slash or a backslash) stands as given; a
// bare name is the file of that name in FILES/ below the data directory (the
// current directory).
KLVString LauncherFilePath(const KLVString& fileText);

// Starts program with the file as its one argument, or, for an empty program,
// the desktop's default application for the file (xdg-open). Program and file
// travel as an argument vector, never through a shell. With confirm the user is
// asked first (a program named by stored data). 0; 10015 when the user said
// No; 110014 after message 1115 when nothing could start.
int LaunchFile(const KLVString& program, const KLVString& file, IWindow* owner, int confirm);
