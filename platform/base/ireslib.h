// Resource libraries: strings, menus, accelerator tables, dialog templates and
// bitmaps by number, kept as a resource script (our own small text format) inside
// a shared library that exports KLVResourceScript.
//
// Script format: one statement a line; '#' starts a comment line. Tokens are bare
// words, numbers, or "quoted texts" (with \" \\ \n \t escapes). A statement may be
// followed by a BEGIN ... END block of child statements, nested as deep as needed.
// Texts shown to the user mark their mnemonic with '~'.
//
//   STRING id "text"
//
//   DIALOG id "title" x y cx cy [SIZEBORDER] [MINBUTTON] [MAXBUTTON] [NOTITLE]
//   BEGIN
//     CONTROL id class "text" x y cx cy [style words]
//   END
//     Dialog units: x and cx in quarters of the average character width, y and cy
//     in eighths of the character height; a control's x y is its lower left
//     corner from the lower left of the dialog's client area, the dialog's from
//     its parent's (the desktop's). Classes: STATIC, GROUPBOX, BUTTON, CHECKBOX,
//     RADIOBUTTON, ENTRYFIELD, MLE, COMBOBOX (cy includes the drop-down list),
//     LISTBOX, SPINBUTTON, CANVAS, BITMAP and ICON (text: the picture's id); the
//     window layer may register more. Style words: TABSTOP, GROUP (starts a group
//     of radio buttons or of arrow-key moves), DISABLED, HIDDEN; DEFAULT (the
//     default push button), NOCURSORSELECT; LEFT, CENTER, RIGHT, TOP, VCENTER,
//     BOTTOM, WORDBREAK, BORDER (texts); READONLY, UNREADABLE (entry fields);
//     DROPDOWN, DROPDOWNLIST (combination boxes).
//
//   MENU id
//   BEGIN
//     ITEM "~Save\tCtrl+S" command [DISABLED] [CHECKED]
//     SEPARATOR
//     SUBMENU "~File" id [DISABLED]
//     BEGIN ... END
//   END
//
//   ACCELTABLE id
//   BEGIN
//     KEY "s" command CHAR CONTROL        (a character, compared with its case)
//     KEY F1 command VIRTUALKEY [SHIFT] [CONTROL] [ALT]
//   END
//     Flags: CHAR, VIRTUALKEY, SCANCODE, SHIFT, CONTROL, ALT, LONEKEY, SYSCOMMAND,
//     HELP. Virtual keys: BACKSPACE TAB BACKTAB NEWLINE ESC SPACE PAGEUP PAGEDOWN
//     END HOME LEFT UP RIGHT DOWN INSERT DELETE ENTER F1 ... F12.
//
//   BITMAP id width height            (ICON id width height: the same form)
//   BEGIN
//     COLOR c RRGGBB                   (or NONE: transparent)
//     ROW "...."                       (one character a pixel, top row first)
//   END
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "istring.h"

struct IResourceNode {
  std::vector<std::string> tokens;       // keyword first
  std::vector<IResourceNode> children;   // the BEGIN ... END block
  int line = 0;
  const std::string& keyword() const { static const std::string none; return tokens.empty() ? none : tokens[0]; }
  long number(size_t i, long fallback = 0) const;   // token i as a number
  std::string text(size_t i) const;                  // token i or empty
};

class IResourceScript {
public:
  // Parses script text; statements with syntax faults are skipped and counted.
  explicit IResourceScript(const std::string& text);
  const std::vector<IResourceNode>& statements() const { return statements_; }
  // The statement with the keyword and the id in token 1, or null.
  const IResourceNode* find(const std::string& keyword, unsigned long id) const;
  bool hasString(unsigned long id) const { return strings_.count(id) != 0; }
  IString string(unsigned long id) const;
  int errorCount() const { return errors_; }
private:
  std::vector<IResourceNode> statements_;
  std::map<unsigned long, std::string> strings_;
  std::map<std::pair<std::string, unsigned long>, size_t> index_;
  int errors_ = 0;
};

class IResourceLibrary {
public:
  // Loads the resource library by name (lib<NAME>.so in the program's library directory).
  explicit IResourceLibrary(const IString& name);
  // A library over script text directly (tests, and modules without a file).
  static std::unique_ptr<IResourceLibrary> fromText(const std::string& text);
  ~IResourceLibrary();

  bool isLoaded() const { return script_ != nullptr; }
  const IString& name() const { return name_; }
  IString loadString(unsigned long id) const;   // empty text when missing
  bool hasString(unsigned long id) const;
  const IResourceScript* script() const { return script_.get(); }

  // The application's user resource library, named once by the main program
  // (KLVOOR01); loaded on first use.
  static void setUserResourceLibrary(const IString& name);
  static IResourceLibrary& user();

private:
  IResourceLibrary() = default;
  IString name_;
  std::unique_ptr<IResourceScript> script_;
};
