// The contacts module built in the module order (Person, Event Details and
// Notes first) over the module fixture, with stand-ins for the modules after
// it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "item.h"
#include "klvmodules.h"
#include "modules_fixture.h"

namespace impexptest {

class Contacts : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    SetAutoLinkAndScaling("OFF");
    // The module order up to this module.
    personType = static_cast<int32_t>(count() + 1);
    BuildModule(g, PersonTable());
    BuildEventDetails(g, personType);
    BuildNotesModule(g, 0);
    before = iconLists();
    n = static_cast<int32_t>(count());
  }
  int build() { return BuildContactsModule(g, &actionType, &fileType); }

  // Stand-ins for the records of the modules that follow, up to "Action":
  // "File" and "Action" where the to-do and document-tracking modules put
  // them, with the Action's eight fields.
  void addLaterModules() {
    for (int32_t k = 72; k <= 136; ++k) {
      SetNewDef(g, k == 124 ? "File" : k == 136 ? "Action" : "Later", I(0), "", I(0), I(0));
      for (int f = 0; k == 136 && f < 8; ++f) AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "");
      ASSERT_EQ(SaveRec(g, ""), static_cast<unsigned long>(n + k));
    }
  }

  // A stored individual (n+16) or business (n+37): fields by number, one
  // address line per address, links to other records; its number.
  unsigned long addContact(int k, std::vector<std::pair<int, const char*>> fields,
                           std::vector<const char*> addresses = {}, std::vector<unsigned long> links = {}) {
    std::unique_ptr<KLVItem> rec(
        dir->def(static_cast<unsigned long>(n + k))->getItem(newItem, nullptr, nullptr, 0, 0));
    EXPECT_TRUE(rec);
    if (!rec) return 0;
    for (auto& [f, text] : fields) {
      KLVString t(text);
      rec->setFieldFromString(static_cast<unsigned long>(f), t);
    }
    for (const char* line : addresses) {
      KLVRec* address = rec->findRecArray(static_cast<unsigned long>(n + 4))->getItem(newItem, static_cast<KLVSearch*>(nullptr));
      KLVString t(line), city("Springfield");
      address->setFieldFromString(3, t);
      address->setFieldFromString(4, city);
      EXPECT_EQ(address->save(), RC_OK);
    }
    for (unsigned long l : links) rec->addLink(l, 0, "", 0);
    EXPECT_EQ(rec->save(), RC_OK);
    return rec->recNum;
  }

  std::map<unsigned long, std::vector<Icon>> iconLists() {
    std::map<unsigned long, std::vector<Icon>> out;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) out[f] = icons(f);
    return out;
  }
  // The icons the module added to each folder.
  std::map<unsigned long, std::vector<Icon>> added() {
    std::map<unsigned long, std::vector<Icon>> out;
    for (auto& [folder, list] : iconLists())
      if (list.size() > before[folder].size())
        out[folder].assign(list.begin() + static_cast<long>(before[folder].size()), list.end());
    return out;
  }
  template <class T>
  std::unique_ptr<T> at(int k) {
    return read<T>(static_cast<unsigned long>(n + k));
  }
  std::string nameAt(int k) {
    std::unique_ptr<KLVItem> rec(at<KLVItem>(k));
    if (auto* d = dynamic_cast<AItemDefItem*>(rec.get())) return d->name.std();
    if (auto* v = dynamic_cast<AItemViewItem*>(rec.get())) return v->name.std();
    if (auto* x = dynamic_cast<AIndexItem*>(rec.get())) return x->name.std();
    return "";
  }

  int32_t personType = 0, n = 0, actionType = 0, fileType = 0;
  std::map<unsigned long, std::vector<Icon>> before;
};

}  // namespace impexptest
