// Drag data: what a drag carries survives the trip within this process, and
// data without this process's token is never taken.
#include <gtest/gtest.h>
#include "icontainer.h"
#include "idragdrop.h"
#include "iframe.h"

TEST(DragData, ItemsTravelWithTheirSourceAndForeignDataIsRefused) {
  IFrameWindow frame(0x4501, nullptr, nullptr, IRectangle(0, 0, 200, 200));
  auto* container = new IContainer(0x4502, &frame, &frame, IRectangle(0, 0, 200, 200));
  auto* icon = new ICnrObj;
  icon->iconText = "Icon";
  container->addObject(icon);

  IDMItem dragged;
  dragged.type = "KLVRec";
  dragged.name = std::string("12\x01") + "5\x01Title: with 3:colons";
  dragged.sourceContainer = container;
  dragged.sourceObject = icon;
  std::string data = IDragData::encode({dragged, IDMItem{}});
  std::vector<IDMItem> back;
  ASSERT_TRUE(IDragData::decode(data, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].type.std(), "KLVRec");
  EXPECT_EQ(back[0].name.std(), dragged.name.std());
  EXPECT_EQ(back[0].sourceContainer, container);
  EXPECT_EQ(back[0].sourceObject, icon);
  EXPECT_EQ(back[1].sourceObject, nullptr);

  // Another process's token, a cut or padded text: nothing is taken.
  std::string foreign = data;
  foreign[3] = foreign[3] == 'a' ? 'b' : 'a';
  for (const std::string& bad : {foreign, data.substr(0, data.size() - 3), data + "x", std::string(), std::string("9999999999:")}) {
    EXPECT_FALSE(IDragData::decode(bad, back));
    EXPECT_TRUE(back.empty());
  }

  // An object its container no longer holds is not handed on.
  container->removeObject(icon);
  ASSERT_TRUE(IDragData::decode(data, back));
  EXPECT_EQ(back[0].sourceObject, nullptr);
  EXPECT_EQ(back[0].sourceContainer, nullptr);
  delete icon;
  delete container;
}
