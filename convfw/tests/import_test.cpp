// The import of a Fernwick directory into a new database: the fixture's
// records as items, checked through a table; the Fernwick directory never
// written and its copy gone however the run ends; attachment names that must
// copy nothing; the refused runs.
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include "import_fixture.h"
#include "iexcept.h"
#include "ireslib.h"
#include "klvfwdataset.h"
#include "klvfwimport.h"
#include "klvlink.h"

using namespace FwImportTest;
using namespace FwFixture;

namespace {

long IntField(KLVRec* rec, unsigned long n) {
  if (!rec) return -1;
  auto* v = static_cast<KLVInt*>(rec->fieldData(n));
  return v ? v->value : -1;
}
std::string TextField(KLVRec* rec, unsigned long n) {
  if (!rec) return "<none>";
  auto* v = static_cast<KLVString*>(rec->fieldData(n));
  return v ? v->std() : "<none>";
}
KLVRecArray* Array(KLVRec* rec, unsigned long n) { return static_cast<KLVRecArray*>(rec->fieldData(n)); }

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
  return out;
}

// The contact 9 of the set: code page 850 texts, the numbers outside the
// tables, frequencies 0, 3 and 12, an action without a user, two attached files.
Individual Mueller() {
  Individual m{"C009", "", "J\x81rgen", "", "M\x81ller", "", "", {}, "", "", "", ""};
  m.a.addresses = {{2, 1, "Domplatz 1", "K\x94ln", "", "50667", ""}};
  m.a.phones = {{6, "555-6", ""}, {11, "555-11", "pager"}, {0, "555-0", ""}};
  m.a.codes = {{77, "unknown"}, {4, "deleted"}};
  m.a.files = {{2, "cont9.001", "Plan", kDay2}, {12, "C:\\DOCS\\PLAN.TXT", "Docs", kDay3}};
  m.a.actions = {{3, 2, 0, kDay1, 600, "", "Open", ""},
                 {0, 99, 3, kDay2, 700, "dora", "Unknown type", ""},
                 {0, 4, 12, kDay3, 800, "ann", "Write", "to the bank"}};
  return m;
}

void WriteImportSet(const std::string& dir) {
  writeStandardSet(dir);
  std::vector<Contact> contacts = standardContacts();
  contacts.push_back({0, 1, body(Mueller())});
  writeContacts(dir, contacts);
  writeFixed(dir + "/link.db", 116,
             {link(0, 1, 3, "customer", "supplier"), link(0, 3, 1, "friend", "friend"), link(0, 5, 5, "self", "self"),
              link(0, 2, -1, "owner", "owned"), link(0, 8, 9, "sister", "brother"), link(0, 9, 5, "x", "y"),
              link(0, 9, 99, "x", "y"), link(0, 0, 9, "x", "y"), link(0, 9, 8, "again", "again")});
  writeOptions(dir, {{"Letter", "/usr/bin/lowriter"}, {"Contract", ""}, {"<Not Set>", ""}, {"<not set>", ""},
                     {"<Not Set>", ""}, {"<Not Set>", ""}, {"<Not Set>", ""}, {"<Not Set>", ""}, {"<Not Set>", ""},
                     {"<Not Set>", ""}});
  writeFile(dir + "/NOTES/Cont9.NTE", Out().raw({'G', 'r', 0x81, 0xE1, 'e', 0x1A, 0x1A}).b);
  std::filesystem::rename(dir + "/FILES/Cont1.001", dir + "/files.tmp");
  std::filesystem::rename(dir + "/FILES", dir + "/Files");
  std::filesystem::rename(dir + "/files.tmp", dir + "/Files/Cont1.001");
  writeFile(dir + "/Files/CONT9.001", Out().text("plan text").b);
}

class Import : public ImportTest {
protected:
  // The item of the contact with that Fernwick id (field 1), or null.
  std::unique_ptr<KLVItem> contact(const std::string& id) {
    for (const char* t : {"Individual", "Business"})
      for (unsigned long n : itemsOfType(type(t), first))
        if (auto i = item(n); TextField(i.get(), 1) == id) return i;
    return nullptr;
  }
  // The items linked from an item whose type is typeName, in link order.
  std::vector<std::unique_ptr<KLVItem>> linked(KLVItem* from, const char* typeName) {
    std::vector<std::unique_ptr<KLVItem>> out;
    for (int i = 1; from && i <= from->linkList.numItems; ++i) {
      auto* l = static_cast<KLVLinkSubItem*>(from->linkList.item(i));
      if (auto to = item(static_cast<unsigned long>(l->linkedRecNum.value)); to && to->recType() == type(typeName))
        out.push_back(std::move(to));
    }
    return out;
  }
  // The contacts an item links to: "<id of the other>:<relationship>".
  std::string contactLinks(const std::string& id) {
    auto from = contact(id);
    std::vector<std::string> out;
    for (int i = 1; from && i <= from->linkList.numItems; ++i) {
      auto* l = static_cast<KLVLinkSubItem*>(from->linkList.item(i));
      auto to = item(static_cast<unsigned long>(l->linkedRecNum.value));
      if (to && (to->recType() == type("Individual") || to->recType() == type("Business")))
        out.push_back(TextField(to.get(), 1) + ":" + l->relationship.std());
    }
    return Join(out);
  }
  // What each live link of the item reaches, in link order: the linked item's
  // type name, or "none" for a number that names no item.
  std::string linkKinds(const std::string& id) {
    auto from = contact(id);
    std::vector<std::string> out;
    for (int i = 1; from && i <= from->linkList.numItems; ++i) {
      auto* l = static_cast<KLVLinkSubItem*>(from->linkList.item(i));
      if (l->flags & RECFLAG_DELETED) continue;
      auto to = item(static_cast<uint32_t>(l->linkedRecNum.value));
      std::string kind = "none";
      for (const char* t : {"Action", "File", "Individual", "Business"})
        if (to && to->recType() == type(t)) kind = t;
      out.push_back(kind);
    }
    return Join(out);
  }
  // A field of each linked item of a type, as text through show.
  std::string eachLinked(const std::string& id, const char* typeName, const std::function<std::string(KLVItem*)>& show) {
    std::vector<std::string> out;
    for (auto& i : linked(contact(id).get(), typeName)) out.push_back(show(i.get()));
    return Join(out);
  }
  std::string nameOf(unsigned long recNum) { return recNum ? TextField(item(recNum).get(), 1) : "0"; }
  std::string names(const char* typeName) {
    std::vector<std::string> out;
    for (unsigned long n : itemsOfType(type(typeName), first)) out.push_back(TextField(item(n).get(), 1));
    return Join(out);
  }
  std::string subs(const std::string& id, unsigned long field, const std::function<std::string(KLVRec*)>& show) {
    auto c = contact(id);
    std::vector<std::string> out;
    KLVRecArray* a = c ? Array(c.get(), field) : nullptr;
    for (int i = 1; a && i <= a->numItems; ++i) out.push_back(show(a->item(i)));
    return Join(out);
  }
  std::string dataFile(const std::string& name) {
    const Bytes b = readFile(scratch.file("db/FILES/" + name));
    return std::string(b.begin(), b.end());
  }

  unsigned long first = 0;
};

TEST_F(Import, TheFixtureBecomesTheItemsOfTheTable) {
  WriteImportSet(fw);
  first = count() + 1;
  ASSERT_EQ(ConvertFwData(module.get(), (fw + "/").c_str()), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{});

  auto jo = contact("C001"), mueller = contact("C009");
  ASSERT_TRUE(jo && mueller);
  auto str = [](long v) { return std::to_string(v); };
  auto code = [&](KLVRec* s) { return nameOf(static_cast<unsigned long>(IntField(s, 1))); };
  auto phoneType = [&](KLVRec* s) { return str(IntField(s, 1)); };
  auto actionType = [&](KLVItem* a) { return nameOf(static_cast<unsigned long>(IntField(a, 1))); };
  auto fileOf = [&](KLVItem* f) {
    return TextField(f, 2) + "," + nameOf(static_cast<unsigned long>(IntField(f, 1))) + "," + TextField(f, 3);
  };
  auto inactive = [&](const char* name) {
    for (unsigned long n : itemsOfType(type("Code Type"), first))
      if (auto i = item(n); TextField(i.get(), 1) == name) return str((i->flags & RECFLAG_INACTIVE) != 0);
    return std::string("<none>");
  };
  const std::string joItem = std::to_string(jo->recNum), muellerItem = std::to_string(mueller->recNum);
  struct Row {
    const char* what;
    std::string got, want;
  } rows[] = {
      {"codes, the deleted one left out", names("Code Type"), "Client|client list|Vendor|Dormant|c*x"},
      {"an inactive code stays inactive", inactive("Dormant") + inactive("Client"), "10"},
      {"action types", names("Action Type"), "Call|call back|Meeting|Letter|Visit"},
      {"file types: only \"<Not Set>\" makes none", names("File Type"), "Letter|Contract|<not set>"},
      {"a file type's program", TextField(item(itemsOfType(type("File Type"), first).at(0)).get(), 2),
       "/usr/bin/lowriter"},
      {"codes of a contact", subs("C001", 14, code), "Client|Vendor"},
      {"a deleted or unknown code is 0", subs("C009", 14, code), "0|0"},
      {"a business's codes", subs("B001", 6, code), "Vendor"},
      {"phone types 1, 10, 2", subs("C001", 13, phoneType), "1|11|2"},
      {"phone types 2 and 5 (fax)", subs("B001", 5, phoneType), "2|6"},
      {"phone types 6, 11 and 0", subs("C009", 13, phoneType), "8|5|11"},
      {"the default address", str(Array(jo.get(), 12)->defaultPos) + subs("C001", 12, [](KLVRec* s) { return TextField(s, 4); }),
       "2Springfield|Shelbyville"},
      {"code page 850 texts", TextField(mueller.get(), 3) + " " + TextField(mueller.get(), 5) + ", " +
                                  subs("C009", 12, [](KLVRec* s) { return TextField(s, 4); }),
       "J\u00fcrgen M\u00fcller, K\u00f6ln"},
      {"an individual's business name and description", TextField(jo.get(), 8) + "/" + TextField(jo.get(), 11),
       "Acme Tools/Tools for all"},
      {"a business", TextField(contact("B001").get(), 2) + "/" + TextField(contact("B001").get(), 3),
       "Acme Tools/Hardware"},
      {"kind 3 and the deleted contact make no item", str(contact("X005") != nullptr) + str(contact("C004") != nullptr),
       "00"},
      {"action types of the actions", eachLinked("C001", "Action", actionType), "Call|Meeting|Visit"},
      {"an action type outside the table is 0", eachLinked("C009", "Action", actionType), "call back|0|Letter"},
      {"completed: the whole byte", eachLinked("C009", "Action", [&](KLVItem* a) { return str(IntField(a, 2)); }),
       "3|0|0"},
      {"frequencies 0, 3, 12", eachLinked("C009", "Action", [&](KLVItem* a) { return str(IntField(a, 5)); }),
       "0|4|1"},
      {"frequencies 1, 2, 1", eachLinked("C001", "Action", [&](KLVItem* a) { return str(IntField(a, 5)); }),
       "2|3|2"},
      {"users: none is 0, a new name one person",
       eachLinked("C009", "Action", [&](KLVItem* a) { return nameOf(static_cast<unsigned long>(IntField(a, 6))); }),
       "0|dora|ann"},
      {"one person a name", names("Person"), "ann|bob|carl|dora"},
      {"an action's summary and note", eachLinked("C009", "Action", [](KLVItem* a) { return TextField(a, 7) + "/" + TextField(a, 8); }),
       "Open/|Unknown type/|Write/to the bank"},
      {"a note loses its end-of-file bytes", TextField(mueller.get(), 15), "Gr\u00fc\u00dfe"},
      {"a contact without a note file", TextField(contact("C003").get(), 15), ""},
      {"attached files", eachLinked("C009", "File", fileOf),
       "Item" + muellerItem + ".001,Contract,Plan|C:\\DOCS\\PLAN.TXT,0,Docs"},
      {"an attached file copied", eachLinked("C001", "File", fileOf) + "=" + dataFile("Item" + joItem + ".001"),
       "Item" + joItem + ".001,Contract,Contract=" + std::string("contract text", 14)},
      {"the copy of cont9.001", dataFile("Item" + muellerItem + ".001"), std::string("plan text", 10)},
      {"one link record, a link in each item", contactLinks("C001") + " " + contactLinks("C003"),
       "C003:supplier C001:customer"},
      {"links to nothing converted are dropped", contactLinks("C009") + " " + contactLinks("C008"),
       "C008:sister C009:brother"},
      {"a link to -1 is dropped", contactLinks("B001"), ""},
      {"an item's links: actions, contacts, files", linkKinds("C001") + " " + linkKinds("C009"),
       "Action|Action|Action|Individual|File Action|Action|Action|Individual|File|File"},
      // C001 and C008 linked to later contacts first; C009's link to 99 went.
      {"the later contacts' links", linkKinds("C003") + " " + linkKinds("C008"), "Action|Individual Individual"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;

  // The action and file items link back to their contact.
  for (auto& a : linked(mueller.get(), "Action")) EXPECT_TRUE(a->linkList.findLink(mueller->recNum));
  for (auto& f : linked(mueller.get(), "File")) EXPECT_TRUE(f->linkList.findLink(mueller->recNum));
}

}  // namespace

namespace {

// The Fernwick directory is only read: names, sizes, times and bytes stay; the
// private copy is gone and the current directory unchanged, also when no
// code, action or link file and no index or options file is there.
TEST_F(Import, TheFernwickDirectoryIsNeverWritten) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* said;   // the start of the one message, or null for none
    // The individuals, code types, action types and file types it brings.
    std::vector<size_t> brought;
  } cases[] = {
      {"the whole set", [&] { WriteImportSet(fw); }, nullptr, {6, 5, 5, 3}},
      // Without Fernwick's FILES the attached file cannot be copied.
      // Contacts only, under names in other cases.
      {"contacts only",
       [&] {
         writeContacts(fw, standardContacts());
         fs::rename(fw + "/contact.db", fw + "/CONTACT.DB");
         fs::rename(fw + "/contact.dbv", fw + "/Contact.Dbv");
       },
       "Unable to find or copy Contact File 'Cont1.001' for Contact #1 (converted #",
       // Without code, action and link files: contacts, but no codes, types or
       // links; no options file: every file type "<Not Set>".
       {5, 0, 0, 0}},
      // A code file that is a link to another file is not followed.
      {"a linked code file",
       [&] {
         writeStandardSet(fw);
         fs::rename(fw + "/code.db", scratch.file("code.db"));
         fs::create_symlink(scratch.file("code.db"), fw + "/code.db");
       },
       nullptr,
       {5, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database each time: a second import of the same contacts skips them.
    module.reset();
    dir.reset();
    fs::remove_all(scratch.file("db"));
    fs::copy(TemplateDatabase(), scratch.file("db"), fs::copy_options::recursive);
    openDatabase();
    fs::remove_all(fw);
    fs::create_directories(fw);
    c.make();
    const auto before = snapshot(fw);
    const fs::path cwd = fs::current_path();
    ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
    EXPECT_EQ(snapshot(fw), before);
    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_EQ(tmpEntries(), std::vector<std::string>{});
    const std::vector<std::string> said = messages();
    if (c.said) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0].rfind(c.said, 0), 0u) << said[0];
    } else {
      EXPECT_EQ(said, std::vector<std::string>{});
    }
    std::vector<size_t> made;
    for (const char* name : {"Individual", "Code Type", "Action Type", "File Type"})
      made.push_back(itemsOfType(type(name), 1).size());
    EXPECT_EQ(made, c.brought);
  }
}

// An exception inside the conversion leaves no copy behind; one inside the
// entry ends it silently with the core resources the user resources again.
TEST_F(Import, AnExceptionLeavesNoCopyAndTheCoreResources) {
  WriteImportSet(fw);
  fs::remove(fw + "/NOTES/Cont9.NTE");
  fs::create_directory(fw + "/NOTES/Cont9.NTE");   // a note that cannot be read: its message throws
  ITesting::setMessageResponder([](const ITesting::ShownMessage& m) -> IMessageBox::Response {
    if (m.text.std() == "Unable to open or load note file for Contact 9.  This contact's notes will not be printed.")
      throw IException("stop");
    return ITesting::answerDefault(m);
  });
  EXPECT_THROW(ConvertFwData(module.get(), fw.c_str()), IException);
  EXPECT_EQ(tmpEntries(), std::vector<std::string>{});
  EXPECT_TRUE(FwData().copyDir.empty());
  // The contacts before the failing note were converted.
  EXPECT_EQ(itemsOfType(type("Individual"), 1).size(), 5u);

  // A library without the dialog: its template cannot be found.
  IResourceLibrary::setUserResourceLibrary("KLVOOR01");
  KLVModule other(&dir->program, nullptr, "KLVOOP01");
  EXPECT_EQ(ConvertData(&other), 0);
  EXPECT_EQ(IResourceLibrary::user().name(), "KLVOOR01");
}

// Only a plain name beginning with "Cont" of a regular file right in
// Fernwick's FILES is copied, and never over a file of the data directory.
TEST_F(Import, AttachedFilesCopyOnlyPlainNamesOfRegularFiles) {
  writeFile(scratch.file("outside"), Out().text("secret").b);
  fs::create_directories(fw + "/FILES");
  fs::create_directories(fw + "/elsewhere");
  writeFile(fw + "/FILES/Cont1.001", Out().text("one").b);
  writeFile(fw + "/elsewhere/x", Out().text("x").b);
  fs::create_symlink(scratch.file("outside"), fw + "/FILES/Cont7.001");
  fs::create_directory_symlink(fw + "/elsewhere", fw + "/FILES/Cont8");
  Individual p{"C001", "", "Pat", "", "Doe", "", "", {}, "", "", "", ""};
  p.a.files = {{1, "Cont/../../x", "", kDay1}, {1, "Cont1.001\\..\\x", "", kDay1}, {1, "Cont7.001", "", kDay1},
               {1, "Cont8/x", "", kDay1},      {1, "Cont1.001", "", kDay1},        {1, "Cont1.001", "", kDay1}};
  writeContacts(fw, {{0, 1, body(p)}});
  first = count() + 1;
  // The contact's item follows its six "File" items; the name of its second copy is taken.
  const unsigned long itemNum = count() + 1 + p.a.files.size();
  const std::string taken = "Item" + std::to_string(itemNum) + ".002";
  fs::create_directories(scratch.file("db/FILES"));
  writeFile(scratch.file("db/FILES/" + taken), Out().text("mine").b);

  ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
  auto c = contact("C001");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->recNum, itemNum);
  const std::string n = std::to_string(itemNum);
  EXPECT_EQ(eachLinked("C001", "File", [](KLVItem* f) { return TextField(f, 2); }),
            "Cont/../../x|Cont1.001\\..\\x|Cont7.001|Cont8/x|Item" + n + ".003|Item" + n + ".004");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Unable to find or copy Contact File 'Cont7.001' for Contact #1 "
                                                  "(converted #" + n + ").  The file will not be copied."}));
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(scratch.file("db/FILES"))) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{taken, "Item" + n + ".003", "Item" + n + ".004"}));
  EXPECT_EQ(dataFile(taken), std::string("mine", 5));
  EXPECT_EQ(dataFile("Item" + n + ".003"), std::string("one", 4));
  EXPECT_EQ(readFile(scratch.file("outside")), Out().text("secret").b);
}

TEST_F(Import, TheDataDirectorysFilesFolderIsMadeWhenMissing) {
  WriteImportSet(fw);
  ASSERT_FALSE(fs::exists(scratch.file("db/FILES")));
  ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.file("db/FILES")), fs::directory_iterator()), 2);
}

}  // namespace

// Imports after the first of the same data: what an earlier import brought (a
// contact the data holds twice, twice) is recognised and skipped, codes and
// types are taken as they are; a contact added to the data since is brought,
// its codes pointing at the items of the first import.
TEST_F(Import, AnotherImportOfTheSameDataBringsOnlyWhatIsNew) {
  WriteImportSet(fw);
  std::vector<Contact> contacts = standardContacts();
  contacts.push_back(contacts[7]);   // Joan Smith twice
  writeContacts(fw, contacts);
  const char* const types[] = {"Individual", "Business", "Code Type", "Action Type", "File Type", "Action", "File"};
  auto counts = [&] {
    std::vector<size_t> out;
    for (const char* name : types) out.push_back(itemsOfType(type(name), 1).size());
    return out;
  };
  ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
  EXPECT_EQ(FwData().SkippedContacts, 0u);
  const std::vector<size_t> first = counts();
  EXPECT_EQ(first[0], 6u);
  messages();
  const unsigned long stored = count();
  ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
  EXPECT_EQ(FwData().SkippedContacts, 7u);
  EXPECT_EQ(counts(), first);
  EXPECT_EQ(count(), stored);
  EXPECT_EQ(messages(), std::vector<std::string>{});

  Individual added{"C010", "", "Ada", "", "Added", "", "", {}, "", "", "", ""};
  added.a.codes = {{3, "new since"}};
  contacts.push_back({0, 1, body(added)});
  writeContacts(fw, contacts);
  ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
  EXPECT_EQ(FwData().SkippedContacts, 7u);
  std::vector<size_t> third = first;
  ++third[0];
  EXPECT_EQ(counts(), third);
  const auto individuals = itemsOfType(type("Individual"), stored + 1);
  ASSERT_EQ(individuals.size(), 1u);
  auto ada = item(individuals[0]);
  EXPECT_EQ(ada->getField(5, 1, 0).std(), "Added");
  auto* codes = static_cast<KLVRecArray*>(ada->fieldData(14));
  ASSERT_EQ(codes->numItems, 1);
  const unsigned long vendor = static_cast<unsigned long>(static_cast<KLVInt*>(codes->item(1)->fieldData(1))->value);
  EXPECT_LE(vendor, stored) << "the code of the first import";
  EXPECT_EQ(item(vendor)->getField(1, 1, 0).std(), "Vendor");
}
