// Finding a window a function would otherwise open a second time.
#include <string>
#include "function.h"
#include "iexcept.h"
#include "iframe.h"
#include "recedit.h"

namespace {
constexpr const char* kShowWindowTitle = "Show Window";
constexpr const char* kShowCalendarTitle = "Show Calendar";

// The object part of a title "object - view".
std::string ObjectPart(const std::string& title) {
  size_t at = title.find(" - ");
  return at == std::string::npos ? title : title.substr(0, at);
}
}  // namespace

IWindow* GetWindowIfOpen(KLVFunctionOptions* options, KLVString title) {
  const int id = options ? options->functionId.value : 0;
  if (options && id != showDialogFunction && id != showCalendarFunction) return nullptr;
  for (IWindow* window : IWindow::topLevelWindows()) {
    try {
      if (!window->isValid() || !window->isVisible()) continue;
      const std::string text = window->text().std();
      if (!options) {
        if (text == title.std()) return window;
        continue;
      }
      const std::string object = ObjectPart(text);
      if (id == showCalendarFunction) {
        if (object == kShowCalendarTitle) return window;
        continue;
      }
      if (object != kShowWindowTitle) continue;
      auto* browse = dynamic_cast<KLVRecBrowse*>(window);
      if (browse && browse->curRec && browse->curRec->recType() == static_cast<unsigned long>(options->itemType.value))
        return window;
    } catch (const IException&) {
      // A window that goes while it is looked at is passed over.
    }
  }
  return nullptr;
}
