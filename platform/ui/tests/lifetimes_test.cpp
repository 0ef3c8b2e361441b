// Lifetimes: a container never frees an object while a callback of it runs,
// and a guard of an object or a window reads null once it has gone.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "icontainer.h"
#include "iframe.h"
#include "iguard.h"
#include "testing.h"

namespace {

// A row that counts its end and reads itself after its callback's work.
struct Row : ICnrObj {
  Row(const std::string& name, int& ended) : name(name), ended(ended) { iconText = name.c_str(); }
  ~Row() override { ++ended; }
  std::string name;
  int& ended;
};

struct Frame {
  IFrameWindow frame{0x4601, nullptr, nullptr, IRectangle(0, 0, 300, 200)};
};

}  // namespace

// Enter on a row whose open reloads the container: the row lives until the
// open ends, its guard is empty at once, and it is freed then.
TEST(ContainerLifetimes, AnObjectOutlivesTheCallbackThatReloadsItsContainer) {
  for (bool rowsView : {true, false}) {
    {
      SCOPED_TRACE(rowsView ? "rows" : "list");
      Frame f;
      f.frame.show();
      auto* container = new IContainer(0x4602, &f.frame, &f.frame, IRectangle(0, 0, 300, 200),
                                       IWindow::visible | IWindow::tabStop, rowsView);
      int ended = 0;
      auto* first = new Row("first", ended);
      auto* child = new Row("child", ended);
      container->addObject(first);
      container->addObject(child, first, false);
      bool ran = false;
      std::string readAfter;
      int endedInside = -1;
      container->opened = [&](ICnrObj* obj) {
        auto* row = static_cast<Row*>(obj);
        IGuard<ICnrObj> self(row);
        container->deleteAllObjects();
        container->addObject(new Row("second", ended));
        ran = true;
        EXPECT_EQ(self.get(), nullptr);
        endedInside = ended;
        readAfter = row->name;   // the row is still there to read
      };
      container->setCursor(first);
      container->setFocus();
      ITesting::pressKey(*container, IKeyboardEvent::enter);
      ASSERT_TRUE(ran);
      EXPECT_EQ(endedInside, 0);
      EXPECT_EQ(readAfter, "first");
      EXPECT_EQ(ended, 2);   // the row and the one under it, once the open ended
      ASSERT_EQ(container->objectCount(), 1u);
      EXPECT_EQ(static_cast<Row*>(container->objectAt(0))->name, "second");
      delete container;
      EXPECT_EQ(ended, 3);
    }
  }
}

// Outside a callback a deleted object goes at once; inside a keeper of the
// caller's own it waits for the keeper, also when the container itself was
// destroyed meanwhile.
TEST(ContainerLifetimes, AKeeperHoldsDeletionsUntilItEnds) {
  Frame f;
  auto* container = new IContainer(0x4603, &f.frame, &f.frame, IRectangle(0, 0, 300, 200));
  int ended = 0;
  auto* a = new Row("a", ended);
  auto* b = new Row("b", ended);
  container->addObject(a);
  container->addObject(b);
  container->deleteObject(a);
  EXPECT_EQ(ended, 1);
  {
    IContainer::KeepObjects keep(*container);
    IGuard<ICnrObj> guard(b);
    container->deleteObject(b);
    EXPECT_EQ(guard.get(), nullptr);
    EXPECT_FALSE(container->holds(b));
    EXPECT_EQ(b->name, "b");
    EXPECT_EQ(ended, 1);
    container->addObject(new Row("c", ended));
    delete container;
    EXPECT_EQ(ended, 1);
  }
  EXPECT_EQ(ended, 3);
}

namespace {

// A window that remembers an icon of another window's container and the
// window it was opened from, as folder windows do.
class Remembering : public IFrameWindow {
public:
  Remembering(ICnrObj* icon, IFrameWindow* parent)
      : IFrameWindow(0x4610, nullptr, nullptr, IRectangle(0, 0, 100, 100)), icon(icon), parent(parent) {}
  // What closing does: the icon forgets the window.
  void forget() {
    if (auto* row = static_cast<Row*>(icon.get())) row->name = "closed";
  }
  IGuard<ICnrObj> icon;
  IGuard<IFrameWindow> parent;
};

}  // namespace

TEST(ContainerLifetimes, AWindowsRememberedIconAndParentReadNullOnceGone) {
  int ended = 0;
  auto* parent = new IFrameWindow(0x4611, nullptr, nullptr, IRectangle(0, 0, 300, 200));
  auto* container = new IContainer(0x4612, parent, parent, IRectangle(0, 0, 300, 200));
  auto* icon = new Row("icon", ended);
  container->addObject(icon);
  Remembering child(icon, parent);
  EXPECT_EQ(child.icon.get(), icon);
  EXPECT_EQ(child.parent.get(), parent);

  // The parent closes first (its container frees the icon), then the child.
  parent->close();
  ITesting::processEventsFor(50);
  EXPECT_FALSE(parent->isValid());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(child.icon.get(), nullptr);
  EXPECT_EQ(child.parent.get(), nullptr);
  child.forget();
  // Their objects outlived the platform windows.
  delete container;
  delete parent;

  // A guard of a window whose object is deleted outright.
  auto* other = new IFrameWindow(0x4613, nullptr, nullptr, IRectangle(0, 0, 50, 50));
  IGuard<IFrameWindow> guard(other);
  EXPECT_EQ(guard.get(), other);
  delete other;
  EXPECT_EQ(guard.get(), nullptr);
}
