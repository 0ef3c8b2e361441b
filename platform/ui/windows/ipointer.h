// The mouse pointer shown over every window of the program. Pointers are named
// by small handles (0: the default arrow). Callable from any thread.
#pragma once

class IPointer {
public:
  enum : unsigned long { arrow = 0, wait = 1, text = 2, move = 3 };
  static unsigned long current();
  static void set(unsigned long pointer);
  static void showWait() { set(wait); }
  static void restore(unsigned long saved) { set(saved); }
};
