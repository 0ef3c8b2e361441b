// Dialog templates of the resource script (DIALOG statements) and the control
// classes a template may name. Positions and sizes are dialog units: a quarter
// of the average character width across, an eighth of the character height up,
// from the lower left corner of the dialog's client area.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "iresid.h"

class QWidget;
class IWindow;

struct IControlTemplate {
  unsigned long id = 0;
  std::string className;       // STATIC, BUTTON, ENTRYFIELD ...
  std::string text;
  long x = 0, y = 0, cx = 0, cy = 0;
  std::vector<std::string> styles;
  int line = 0;
  bool has(const char* word) const;
};

struct IDialogTemplate {
  unsigned long id = 0;
  std::string title;
  long x = 0, y = 0, cx = 0, cy = 0;
  std::vector<std::string> styles;
  std::vector<IControlTemplate> controls;
  bool has(const char* word) const;
  // The DIALOG resource; IAccessError when missing or malformed.
  static IDialogTemplate load(const IResourceId& id);
  static IDialogTemplate parse(const IResourceNode& statement);
};

// A control class: makes the widget of a template control (placed afterwards)
// and optionally the framework object that wraps such a widget on demand.
struct IControlClass {
  std::function<QWidget*(const IControlTemplate&, QWidget* parent)> create;
  std::function<IWindow*(QWidget*)> wrap;
  bool takesFocus = true;       // reachable by Tab when the template says TABSTOP
};
// Registers (or replaces) the class of that name.
void IRegisterControlClass(const std::string& name, IControlClass cls);
const IControlClass* IFindControlClass(const std::string& name);
