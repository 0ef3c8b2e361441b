// The mouse pointer shown over every window of the program, and the pointer
// of one window. Pointers are named by small handles (0: the default arrow).
// set, current and restore are callable from any thread; the window's pointer
// only on the main thread.
#pragma once

class IWindow;

class IPointer {
public:
  enum : unsigned long {
    arrow = 0, wait = 1, text = 2, move = 3,
    sizeNWSE = 4,   // diagonal, north-west to south-east
    sizeNESW = 5,   // diagonal, north-east to south-west
    sizeWE = 6,     // horizontal
    sizeNS = 7,     // vertical
  };
  static unsigned long current();
  static void set(unsigned long pointer);
  static void showWait() { set(wait); }
  static void restore(unsigned long saved) { set(saved); }
  // The pointer shown while it is over the window (arrow: the window's default).
  static void setFor(IWindow* window, unsigned long pointer);
  static unsigned long shownFor(const IWindow* window);
};
