// IHelpWindow: the program's help window. A help library is an HTML file; the
// pages it links lie beside it. A help table (HELPTABLE statement of a resource
// library) names the panels and says where each one is:
//
//   HELPTABLE id
//   BEGIN
//     PANEL number "name" "page[#anchor]"   (number 0: a panel known by name only;
//                                            an empty page is the library file itself)
//     WINDOW windowId panelNumber           (a window's own help: general help while
//                                            that window, or a window in it, is active)
//     GENERAL panelNumber                   (general help for any other window)
//     INDEX panelNumber
//     CONTENTS panelNumber
//     KEYS panelNumber
//     USING panelNumber                     (help on using help)
//   END
//
// Pages are looked for beside each library in the order the libraries were added.
#pragma once
#include <map>
#include <vector>
#include "iresid.h"
#include "iwindow.h"

class IHelpWindow : public IWindow {
public:
  // The kinds of help a window asks for; the values are those callers pass.
  enum HelpType { index = 0, general = 1, contents = 2, keys = 3, usingHelp = 4 };

  // A hidden help window on the help table; IAccessError when the library has no
  // such table. With an associated window the help window is destroyed with it.
  explicit IHelpWindow(const IResourceId& helpTable, IWindow* associatedWindow = nullptr);
  ~IHelpWindow() override;

  // Adds libraries: file names separated by blanks, each optionally in double
  // quotes. IAccessError (and nothing added) when one of them cannot be read.
  IHelpWindow& addLibraries(const IString& names);
  const std::vector<IString>& libraries() const { return libraries_; }

  IHelpWindow& setTitle(const IString& title);
  IString title() const;
  // The associated window, or null (none given, or gone).
  IWindow* associatedWindow() const;

  // Show a kind of help, or a panel by number or by name. False (and nothing
  // shown) when the table names no such panel or no library holds its page.
  bool showHelp(HelpType kind);
  bool showPanel(unsigned long panelId);
  bool showPanel(const IString& panelName);

  // The page shown last, as the file's path with "#anchor" when it has one;
  // empty before anything was shown.
  IString shownPage() const;

private:
  struct Panel {
    IString name;
    IString page;
  };
  bool showPage(const IString& page);
  unsigned long panelOfActiveWindow() const;

  std::map<unsigned long, Panel> panels_;
  std::vector<Panel> namedPanels_;
  std::map<unsigned long, unsigned long> windowPanels_;
  std::map<HelpType, unsigned long> kindPanels_;
  std::vector<IString> libraries_;
  unsigned long associatedHandle_ = 0;
  IString shown_;
};
