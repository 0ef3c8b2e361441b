// The message boxes the program asks its questions through (klvprompt.h), in
// place from the moment the library loads, and the window they go over.
#pragma once

class IWindow;

// The window the user works in: the active window of the program, else its
// owner window, else the desktop.
IWindow* GetCurWindow();
