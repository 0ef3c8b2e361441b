// The contacts module's windows as a user sees them, from the stored views.
#include <gtest/gtest.h>
#include "contacts_fixture.h"
#include "storedview_fixture.h"

namespace {

using namespace impexptest;

TEST_F(Contacts, TheWindowsOpenFromTheStoredViews) {
  ASSERT_EQ(build(), 0);
  struct Window {
    int view, def;
    const char* picture;
    std::vector<int> specials;   // special control ids the window finds
  };
  const Window windows[] = {
      {21, 16, "contacts-individual.png", {}},
      {20, 16, "contacts-name-information.png", {46}},
      {5, 4, "contacts-address.png", {16, 17, 18, 19, 26, 31, 32, 33, 34}},
      {11, 10, "contacts-phone.png", {12}},
      {42, 37, "contacts-business.png", {}},
      {54, 53, "contacts-contents.png", {42, 43}},
      {35, 34, "contacts-individual-listing.png", {10, 43}},
      {31, 30, "contacts-print-label.png", {10, 15, 20, 21}},
      {51, 50, "contacts-business-listing-window.png", {10, 43}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picture);
    // Addresses and phones are sub-record types: their definitions are no item definitions.
    KLVRecDef* def = dir->anyDef(static_cast<unsigned long>(n + w.def));
    // An address or phone is shown as a new sub-record of an individual.
    std::unique_ptr<KLVItem> owner(dir->def(static_cast<unsigned long>(n + 16))->getItem(newItem, nullptr, nullptr, 0, 0));
    std::unique_ptr<KLVRec> rec(w.def == 4 || w.def == 10
                                    ? owner->findRecArray(static_cast<unsigned long>(n + w.def))
                                          ->getItem(newItem, static_cast<KLVSearch*>(nullptr))
                                    : dir->def(static_cast<unsigned long>(n + w.def))->getItem(newItem, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(rec);
    ShowStoredView(static_cast<unsigned long>(n + w.view), def, rec.get(), w.specials, w.picture);
  }
  messages();
}

}  // namespace
