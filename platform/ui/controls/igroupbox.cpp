#include "igroupbox.h"

#include <QGroupBox>
#include "iprivate.h"

using namespace IPrivate;

IGroupBox::IGroupBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* g = new QGroupBox(containerOf(parent));
  // A group box only frames its siblings; it never takes the focus, and the
  // mouse reaches what lies beneath it.
  g->setFocusPolicy(Qt::NoFocus);
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
  createControl(g, id, parent, owner, rect, style);
}
