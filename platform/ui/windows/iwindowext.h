// Window services the controls and record windows need beyond IWindow: the
// frame that holds a window, font measures, and the order of a set canvas.
#pragma once
#include "iwindow.h"

class IFrameWindow;

// The nearest frame (a top-level frame or a frame inside another window) that
// holds the window, the window itself when it is a frame; null when none.
IFrameWindow* INearestFrame(const IWindow* window);
// The average character width of the window's font, in pixels.
long IAverageCharWidth(const IWindow& window);
// The window's font at this point size (the family stays).
void ISetFontPointSize(IWindow& window, int points);
// Moves a window of a set canvas in the canvas's row to just behind another
// window of that row (to the front when behind is null).
void IMoveBehind(IWindow& window, IWindow* behind);
// The pending layout of the window (and of the frame that holds it) done now,
// so that positions can be read.
void IUpdateLayout(IWindow& window);
// The window's child windows, those it has and those to come, stand exactly
// at the rectangles they are given, whatever their font: a one-line text lower
// than a line of its font is not grown to the line, nor an entry field's frame
// laid around its rectangle (for a design surface, whose boxes the user draws).
void IKeepChildrenAsDesigned(IWindow& parent);
// A push button that paints its face (icon) only; its text still carries the
// mnemonic and is what text() answers.
void IShowFaceOnly(IWindow& button);
