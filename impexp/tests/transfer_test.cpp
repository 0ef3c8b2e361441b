// Transfer between item databases: a definition with its view and records
// exported to a new database and imported back, the files an export makes, and
// the files an import refuses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "folder.h"
#include "impexp_fixture.h"
#include "klvfile.h"
#include "klvrecmap.h"
#include "klvtransfer.h"
#include "viewitem.h"

namespace {

using namespace impexptest;
namespace fs = std::filesystem;

class Transfer : public ScriptRun {
protected:
  void SetUp() override {
    ScriptRun::SetUp();
    AItemViewItem::disableAutoLink = 1;
    // The required database: the 56 records every item database begins with.
    while (dir->db->numRecs() < 56) addReserved();
    fs::create_directory("system");
    for (const char* ext : {"db", "dbv", "dbi"})
      fs::copy_file(std::string("item.") + ext, std::string("system/required.") + ext,
                    fs::copy_options::overwrite_existing);
    // Records of this database only, so that the numbers differ between the two.
    for (int i = 0; i < 4; ++i) addReserved();
  }
  void TearDown() override {
    AItemViewItem::disableAutoLink = 0;
    ScriptRun::TearDown();
  }
  void addReserved() { addReservedTo(*dir); }
  // The data directory the exports came from closed: the cases open theirs.
  void closeSource() {
    g = nullptr;
    globals.reset();
    dir.reset();
  }
  static void addReservedTo(DataDir& to) {
    std::unique_ptr<KLVItem> rec(to.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    rec->save();
  }
  // A view of the type with a button that opens record target in it.
  unsigned long addView(unsigned long type, unsigned long target) {
    SetNewView(g, "Person Form", I(300), I(200), I(static_cast<long>(type)), "", I(0));
    AddControlDef(g, I(10), "Open", I(1), I(1), I(10), I(10), I(0), "", I(0), I(0), I(0), I(0), I(0), I(0), I(0), I(0),
                  "", "", I(0));
    SetControlFunctionOptions(g, 1, static_cast<int>(type), 0, static_cast<int>(target), 0, 0, 0, 0);
    return SaveRec(g, "");
  }
  // A new folder for a receiving data directory: with the files of the export
  // as its item database when it is to be opened itself.
  static std::string ReceivingDir(const fs::path& exported, bool openTheExport) {
    std::string where = (fs::temp_directory_path() / "klvtransfer-to-XXXXXX").string();
    const std::string path = mkdtemp(where.data());
    if (openTheExport)
      for (const char* ext : {".db", ".dbv", ".dbi"})
        if (fs::exists(fs::path(exported).replace_extension(ext)))
          fs::copy_file(fs::path(exported).replace_extension(ext), path + "/item" + ext);
    return path;
  }
  // The required records, then count records of the directory's own.
  static void AddLocalRecords(DataDir& to, int count) {
    while (to.db->numRecs() < 56) addReservedTo(to);
    for (int i = 0; i < count; ++i) addReservedTo(to);
  }
  static unsigned long TypeIn(KLVItemDef* def, unsigned long n) {
    unsigned long t = 0;
    dynamic_cast<KLVVDb*>(def->db)->getTypeWithoutLoading(n, t);
    return t;
  }
  static const KLVFunctionOptions& Button(KLVItem* view) {
    return static_cast<AControlDefSubItem*>(static_cast<AItemViewItem*>(view)->controls.item(1))->functionOptions;
  }
};

TEST_F(Transfer, ADefinitionWithItsViewAndRecordsGoesOutAndComesBack) {
  const unsigned long type = definePerson();
  const unsigned long ames = addPerson("Ames", "Ann"), bell = addPerson("Bell", "Bo");
  const unsigned long view = addView(type, ames);
  const unsigned long before = dir->db->numRecs();

  ASSERT_EQ(ExportToDbFile(dir->module, "out", static_cast<int>(type), 1, 1, 1), 0);
  for (const char* f : {"out.db", "out.dbv", "out.dbi"}) EXPECT_TRUE(fs::exists(f)) << f;
  for (const auto& m : messages()) ADD_FAILURE() << m;
  {
    // Read back as the import does: definition, then records, then the view.
    auto* out = ConstructFolderItemDef(dir->module, 0, nullptr, "", "out.db");
    ASSERT_EQ(out->numRecs(), 56u + 5u);
    // In walk order: Phone, which Person's array uses (57), Person (58), the
    // two records, the view.
    EXPECT_EQ(TypeIn(out, 57), ITEMDEF_ITEM_TYPE);
    EXPECT_EQ(TypeIn(out, 58), ITEMDEF_ITEM_TYPE);
    EXPECT_EQ(TypeIn(out, 59), 58u);
    EXPECT_EQ(TypeIn(out, 60), 58u);
    // Links of the Ames copy, as a file of elsewhere may hold them: to a
    // required record, to the Bell copy, and to a record the file does not hold.
    // (Read and written as a record of this database's Person, then given back its type there.)
    auto* table = dynamic_cast<KLVVDb*>(out->db);
    ASSERT_EQ(table->saveTypeOnly(59, type), RC_OK);
    std::unique_ptr<KLVItem> copy(LoadRecThrough(dir->def(type), out->db, 59));
    ASSERT_TRUE(copy);
    for (unsigned long n : {30ul, 60ul, 62ul}) ASSERT_EQ(copy->addLink(n, 0, "", 0), 0);
    ASSERT_EQ(SaveRecToDb(out, copy.get(), 0), 59u);
    ASSERT_EQ(table->saveTypeOnly(59, 58), RC_OK);
    DeleteFolderItemDef(out);
  }

  unsigned long dropped = 0;
  ASSERT_EQ(ImportFromDbFile(dir->module, "out.db", 0, 1, 1, 1, 1, &dropped), 0);
  for (const auto& m : messages()) ADD_FAILURE() << m;
  // The definition is this database's own Person: only the two records and the
  // view come, the records of that type.
  ASSERT_EQ(dir->db->numRecs(), before + 3);
  std::unique_ptr<KLVItem> rec(load(before + 1));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->recType(), type);
  EXPECT_EQ(rec->getField(LAST_NAME, 0, 0), "Ames");
  // Record 62 here is another record: that link is dropped and counted.
  std::vector<unsigned long> links;
  for (int i = 1; i <= rec->linkList.numItems; ++i)
    if (KLVRec* link = rec->linkList.item(i); link && !(link->flags & RECFLAG_DELETED))
      links.push_back(static_cast<uint32_t>(static_cast<KLVInt*>(link->fieldData(1))->value));
  EXPECT_EQ(links, (std::vector<unsigned long>{30, before + 2}));
  EXPECT_EQ(dropped, 1u);
  rec.reset(load(before + 2));
  EXPECT_EQ(rec->recType(), type);
  EXPECT_EQ(rec->getField(LAST_NAME, 0, 0), "Bell");
  rec.reset(load(before + 3));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->recType(), VIEW_ITEM_TYPE);
  EXPECT_EQ(static_cast<AItemViewItem*>(rec.get())->recDefNum.value, static_cast<int32_t>(type));
  EXPECT_EQ(Button(rec.get()).itemType.value, static_cast<int32_t>(type));
  EXPECT_EQ(Button(rec.get()).itemNum.value, static_cast<int32_t>(before + 1));
  // The originals are untouched.
  rec.reset(load(view));
  EXPECT_EQ(Button(rec.get()).itemNum.value, static_cast<int32_t>(ames));
  rec.reset(load(bell));
  EXPECT_EQ(rec->recType(), type);
}

TEST_F(Transfer, AWholeDatabaseExportKeepsSystemTypesAndTheImportDefaultsTakeDefinitionsAndViews) {
  const unsigned long type = definePerson();
  addPerson("Ames", "Ann");
  addView(type, 0);
  ASSERT_EQ(ExportToDbFile(dir->module, "all.db", 0, 1, 1, 1), 0);
  for (const auto& m : messages()) ADD_FAILURE() << m;
  {
    auto* out = ConstructFolderItemDef(dir->module, 0, nullptr, "", "all.db");
    EXPECT_EQ(out->numRecs(), 56u + dir->db->numRecs());
    // The copies of the system records keep their system types.
    EXPECT_EQ(TypeIn(out, 57), RESERVED_ITEM_TYPE);
    DeleteFolderItemDef(out);
  }
  const unsigned long before = dir->db->numRecs();
  ASSERT_EQ(ImportFromDbFile(dir->module, "all.db", 0, 1, 1, 1, 0), 0);
  // From record 57 of the export on: the four local records, Phone, Person, the
  // person (not taken) and the view. Phone and Person are this database's
  // own: only the view comes, for this database's Person.
  ASSERT_EQ(dir->db->numRecs(), before + 1);
  EXPECT_EQ(TypeIn(dir->general, before + 1), VIEW_ITEM_TYPE);
  std::unique_ptr<KLVItem> view(load(before + 1));
  ASSERT_TRUE(view);
  EXPECT_EQ(static_cast<AItemViewItem*>(view.get())->recDefNum.value, static_cast<int32_t>(type));
  // A Person whose fields differ is another type: it is added beside this one.
  SetNewDef(g, "Person", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Last Name");
  const unsigned long other = SaveRec(g, "");
  ASSERT_NE(other, 0u);
  ASSERT_EQ(ExportToDbFile(dir->module, "short.db", static_cast<int>(other), 1, 0, 0), 0);
  const unsigned long count = dir->db->numRecs();
  ASSERT_EQ(ImportFromDbFile(dir->module, "short.db", 0, 0, 1, 0, 0), 0);
  ASSERT_EQ(dir->db->numRecs(), count + 1);
  EXPECT_EQ(TypeIn(dir->general, count + 1), ITEMDEF_ITEM_TYPE);
  for (const auto& m : messages()) ADD_FAILURE() << m;
}

TEST_F(Transfer, AnExportToAnotherExtensionWritesWhereTheRequiredFilesWent) {
  definePerson();
  addPerson("Ames", "Ann");
  ASSERT_EQ(ExportToDbFile(dir->module, "people.dat", 0, 0, 0, 1), 0);
  EXPECT_FALSE(fs::exists("people.dat"));
  ASSERT_TRUE(fs::exists("people.db"));
  auto* out = ConstructFolderItemDef(dir->module, 0, nullptr, "", "people.db");
  // Every record of this database after the 56 required ones.
  EXPECT_EQ(out->numRecs(), 56u + dir->db->numRecs());
  DeleteFolderItemDef(out);
}

TEST_F(Transfer, MissingRequiredFilesAndFilesThatAreNoDatabase) {
  writeFile("notes.db", "Dear diary");
  writeFile("notes.dbv", "");
  const unsigned long before = dir->db->numRecs();
  EXPECT_EQ(ImportFromDbFile(dir->module, "notes.db", 0, 1, 1, 1, 1), RC_FAILED);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The file 'notes.db' is not a Quorvale database.  Nothing was imported.");
  EXPECT_EQ(dir->db->numRecs(), before);

  fs::remove_all("system");
  EXPECT_EQ(ExportToDbFile(dir->module, "out.db", 0, 1, 1, 1), RC_FAILED);
  shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "Unable copy system\\required.db.  The files 'required.db*' must exist in a subdirectory called 'system' "
            "in order to perform this export.");
  EXPECT_FALSE(fs::exists("out.db"));
}

// A disk that fills while the import's batches are made safe: the import
// fails, though each save it made seemed to go through; once there is room
// again the records that did arrive are whole.
TEST_F(Transfer, AnImportWhoseBatchCouldNotBeMadeSafeFails) {
  const unsigned long type = definePerson();
  for (int i = 1; i <= 600; ++i) addPerson(("Name" + std::to_string(i)).c_str(), "First");
  ASSERT_EQ(ExportToDbFile(dir->module, "people.db", static_cast<int>(type), 1, 0, 1), 0);
  const unsigned long before = dir->db->numRecs();
  for (const long long room : {40000LL, 120000LL}) {
    SCOPED_TRACE(room);
    const unsigned long start = dir->db->numRecs();
    KLVFileTesting::failWritesAfter(room);
    EXPECT_EQ(ImportFromDbFile(dir->module, "people.db", 0, 0, 1, 0, 1), RC_WRITE_FAILED);
    KLVFileTesting::failWritesAfter(-1);
    messages();
    EXPECT_LT(dir->db->numRecs(), start + 600);
  }
  // The database takes saves again, and what came across is whole.
  addPerson("Last", "One");
  for (unsigned long n = before + 1; n < dir->db->numRecs(); ++n) {
    std::unique_ptr<KLVItem> rec(load(n));
    ASSERT_TRUE(rec) << n;
    EXPECT_EQ(rec->recType(), type) << n;
    EXPECT_EQ(rec->getField(LAST_NAME, 0, 0).std().rfind("Name", 0), 0u) << n;
    EXPECT_EQ(rec->getField(FIRST_NAME, 0, 0).std(), "First") << n;
  }
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, dir->db, dir->general->prototypeRec, 0), RC_OK);
}

// A type whose records hold an array of sub-records, exported alone: its
// sub-record type goes with it, and wherever it lands the copy of the type
// names the sub-record type that database has, so that every record's
// sub-records read back with their values through that database's definitions;
// the sub-record type's view comes with it.
TEST_F(Transfer, ATypeWithSubRecordsTakesItsSubRecordTypeAlongAndNamesItsNumberThere) {
  const unsigned long type = definePerson();
  const std::map<std::string, std::vector<std::string>> people{
      {"Ames", {"555-1", "555-2"}}, {"Bell", {"555-3"}}, {"Cole", {}}};
  for (const auto& [last, phones] : people) {
    std::vector<const char*> numbers;
    for (const auto& p : phones) numbers.push_back(p.c_str());
    addPerson(last.c_str(), "First", "", numbers);
  }
  // A view of Phone, which shows its sub-records.
  ASSERT_NE(addView(KLVItemDef::getDefType("Phone"), 0), 0u);
  // Out of the way of the data directories the cases open.
  std::string tmpl = (fs::temp_directory_path() / "klvtransfer-XXXXXX").string();
  const fs::path files = mkdtemp(tmpl.data());
  ASSERT_EQ(ExportToDbFile(dir->module, (files / "out.db").c_str(), static_cast<int>(type), 1, 1, 1), 0);
  for (const auto& m : messages()) ADD_FAILURE() << m;
  closeSource();

  struct Case {
    const char* name;
    bool openTheExport;      // the file itself opened as a data directory
    int localRecords;        // records of the receiving directory after the required ones
    bool holdsPhone;         // followed by a Phone of its own
    bool importTypeAlone;    // the import takes Person alone, not the whole file
  };
  const Case cases[] = {
      {"the export opened as a data directory", true, 0, false, false},
      {"Person alone imported into a new data directory", false, 0, false, true},
      {"the whole export imported into a new data directory", false, 2, false, false},
      {"Person alone imported beside a Phone of another number", false, 7, true, true},
      {"the whole export imported beside a Phone of another number", false, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ReceivingDir(files / "out.db", c.openTheExport);
    // Each case's failures stop that case alone.
    [&] {
      DataDir to(path);
      unsigned long localPhone = 0;
      if (!c.openTheExport) {
        AddLocalRecords(to, c.localRecords);
        if (c.holdsPhone)
          localPhone = DefineType(to, "Phone", {{FIELD_TYPE_INT, "Kind"}, {FIELD_TYPE_STRING, "Number"}});
        // Person's number in the export: the type filter names it there.
        auto* out = ConstructFolderItemDef(to.module, 0, nullptr, "", (files / "out.db").c_str());
        unsigned long exported = 0;
        for (unsigned long n = 57; n <= out->numRecs() && !exported; ++n) {
          std::unique_ptr<KLVItem> rec(LoadRecFromDb(out, n));
          if (auto* def = dynamic_cast<AItemDefItem*>(rec.get()); def && def->name == "Person") exported = n;
        }
        DeleteFolderItemDef(out);
        ASSERT_NE(exported, 0u);
        ASSERT_EQ(ImportFromDbFile(to.module, (files / "out.db").c_str(),
                                   c.importTypeAlone ? static_cast<int>(exported) : 0, 0, 1, 1, 1),
                  0);
      }
      for (const auto& m : messages()) ADD_FAILURE() << m;
      const unsigned long phone = KLVItemDef::getDefType("Phone"), person = KLVItemDef::getDefType("Person");
      ASSERT_NE(phone, 0u);
      ASSERT_NE(person, 0u);
      // A Phone already there takes the records: none is added beside it.
      if (localPhone) {
        EXPECT_EQ(phone, localPhone);
      }
      std::unique_ptr<KLVItem> def(to.general->getItem(person, nullptr, 0, 0));
      auto* personDef = dynamic_cast<AItemDefItem*>(def.get());
      ASSERT_TRUE(personDef);
      auto* array = dynamic_cast<AFieldDefSubItem*>(personDef->fieldDefs.item(PHONES));
      ASSERT_TRUE(array);
      EXPECT_EQ(static_cast<uint32_t>(array->additionalInfo.value), phone);
      std::map<std::string, std::vector<std::string>> read;
      unsigned long phoneDefs = 0, phoneViews = 0;
      for (KLVItem* rec = to.general->getItem(firstItem, nullptr, nullptr, 0, 0); rec;
           rec = to.general->getItem(nextItem, rec, nullptr, 1, 0)) {
        if (auto* d = dynamic_cast<AItemDefItem*>(rec); d && rec->recType() == ITEMDEF_ITEM_TYPE && d->name == "Phone")
          ++phoneDefs;
        if (auto* v = dynamic_cast<AItemViewItem*>(rec); v && rec->recType() == VIEW_ITEM_TYPE)
          phoneViews += static_cast<uint32_t>(v->recDefNum.value) == phone;
        if (rec->recType() != person) continue;
        auto& numbers = read[rec->getField(LAST_NAME, 0, 0).std()];
        auto* phones = static_cast<KLVRecArray*>(rec->fieldData(PHONES));
        ASSERT_TRUE(phones);
        for (int p = 1; p <= phones->numItems; ++p) numbers.push_back(phones->item(p)->getField(PHONE_NUMBER, 0, 0).std());
      }
      EXPECT_EQ(read, people);
      EXPECT_EQ(phoneDefs, 1u);
      EXPECT_EQ(phoneViews, 1u);
    }();
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::error_code ec;
  fs::remove_all(files, ec);
}

// What a definition names of its database as plain numbers: a record-number
// field's default record and the type a select list lists. Exported alone or
// with the whole database, and read back where the export itself is opened,
// in a new data directory, and in one that holds the type under another
// number: the default names the copy of its record (or the receiving type's
// own default stays), and each list names its type's number there, a system
// type its own, a type that did not come along the number it had.
TEST_F(Transfer, ADefaultRecordAndASelectListsTypeFollowTheirNumbersWherever) {
  const unsigned long person = definePerson();
  const unsigned long contact = DefineType(*dir, "Contact", {{FIELD_TYPE_STRING, "Name"}, {FIELD_TYPE_RECNUM, "Referred By"}});
  ASSERT_NE(contact, 0u);
  auto addContact = [&](const char* name, unsigned long referrer) {
    GetRecByNum(g, 0, contact, 0);
    SetField(g, 1, name, "", "");
    SetField(g, 2, std::to_string(referrer).c_str(), "Int", "");
    return SaveRec(g, "");
  };
  const unsigned long ames = addContact("Ames", 0);
  ASSERT_NE(addContact("Bell", ames), 0u);
  {
    // The type's new records are referred by Ames unless told otherwise.
    std::unique_ptr<KLVItem> rec(load(contact));
    auto* field = dynamic_cast<AFieldDefSubItem*>(static_cast<AItemDefItem*>(rec.get())->fieldDefs.item(2));
    ASSERT_TRUE(field);
    field->additionalInfo.value = static_cast<int32_t>(ames);
    ASSERT_EQ(rec->save(), RC_OK);
  }
  // Lists of the type itself, of the views (a system type) and of Person.
  SetNewView(g, "Contact Form", I(300), I(200), I(static_cast<long>(contact)), "", I(0));
  for (unsigned long listed : {contact, static_cast<unsigned long>(VIEW_ITEM_TYPE), person})
    AddControlDef(g, I(CONTROL_TYPE_ITEM_SELECTLIST), "List", I(1), I(1), I(10), I(10), I(0), "", I(0),
                  I(static_cast<long>(listed)), I(0), I(0), I(0), I(0), I(0), I(0), "", "", I(0));
  ASSERT_NE(SaveRec(g, ""), 0u);
  for (const auto& m : messages()) ADD_FAILURE() << m;

  std::string tmpl = (fs::temp_directory_path() / "klvtransfer-XXXXXX").string();
  const fs::path files = mkdtemp(tmpl.data());
  const std::string alone = (files / "alone.db").string(), whole = (files / "whole.db").string();
  unsigned long dropped = 0;
  ASSERT_EQ(ExportToDbFile(dir->module, alone.c_str(), static_cast<int>(contact), 1, 1, 1, &dropped), 0);
  // Person stayed behind: its list keeps Person's number here, as a record of
  // a type that did not come along keeps its type.
  EXPECT_EQ(dropped, 0u);
  ASSERT_EQ(ExportToDbFile(dir->module, whole.c_str(), 0, 1, 1, 1, &dropped), 0);
  EXPECT_EQ(dropped, 0u);
  for (const auto& m : messages()) ADD_FAILURE() << m;
  closeSource();

  struct Case {
    const char* name;
    bool whole;          // the whole database exported, not Contact alone
    bool openTheExport;  // the export opened as a data directory, else imported whole
    int localRecords;    // records of the receiving directory after the required ones
    bool holdsContact;   // followed by a Contact of its own
  };
  const Case cases[] = {
      {"Contact alone, the export opened", false, true, 0, false},
      {"the whole database, the export opened", true, true, 0, false},
      {"Contact alone into a new data directory", false, false, 0, false},
      {"the whole database into a new data directory", true, false, 0, false},
      {"Contact alone beside a Contact of another number", false, false, 9, true},
      {"the whole database beside a Contact of another number", true, false, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path from = c.whole ? whole : alone;
    const std::string path = ReceivingDir(from, c.openTheExport);
    [&] {
      DataDir to(path);
      unsigned long localContact = 0;
      if (!c.openTheExport) {
        AddLocalRecords(to, c.localRecords);
        if (c.holdsContact)
          localContact = DefineType(to, "Contact", {{FIELD_TYPE_STRING, "Name"}, {FIELD_TYPE_RECNUM, "Referred By"}});
        ASSERT_EQ(ImportFromDbFile(to.module, from.c_str(), 0, 0, 1, 1, 1), 0);
      }
      for (const auto& m : messages()) ADD_FAILURE() << m;
      const unsigned long type = KLVItemDef::getDefType("Contact");
      ASSERT_NE(type, 0u);
      if (localContact) {
        EXPECT_EQ(type, localContact);
      }
      // Person's definition, which came along with the whole database alone.
      const unsigned long personHere = KLVItemDef::getDefType("Person");
      // Every Contact by name and the lists of the Contact Form.
      std::map<std::string, unsigned long> contacts;
      std::vector<uint32_t> lists;
      for (KLVItem* rec = to.general->getItem(firstItem, nullptr, nullptr, 0, 0); rec;
           rec = to.general->getItem(nextItem, rec, nullptr, 1, 0)) {
        if (rec->recType() == type) contacts[rec->getField(1, 0, 0).std()] = rec->recNum;
        auto* view = dynamic_cast<AItemViewItem*>(rec);
        if (!view || rec->recType() != VIEW_ITEM_TYPE || view->name != "Contact Form") continue;
        EXPECT_EQ(static_cast<uint32_t>(view->recDefNum.value), type);
        for (int i = 1; i <= view->controls.numItems; ++i)
          lists.push_back(static_cast<uint32_t>(static_cast<AControlDefSubItem*>(view->controls.item(i))->additionalInfo1.value));
      }
      EXPECT_EQ(personHere != 0, c.whole);
      ASSERT_EQ(contacts.size(), 2u);
      EXPECT_EQ(lists, (std::vector<uint32_t>{static_cast<uint32_t>(type), VIEW_ITEM_TYPE,
                                              static_cast<uint32_t>(c.whole ? personHere : person)}));
      std::unique_ptr<KLVItem> bell(to.general->getItem(contacts["Bell"], nullptr, 0, 0));
      ASSERT_TRUE(bell);
      EXPECT_EQ(bell->getField(2, 0, 0).std(), std::to_string(contacts["Ames"]));
      std::unique_ptr<KLVItem> def(to.general->getItem(type, nullptr, 0, 0));
      auto* field = dynamic_cast<AFieldDefSubItem*>(static_cast<AItemDefItem*>(def.get())->fieldDefs.item(2));
      ASSERT_TRUE(field);
      // A Contact already there keeps its own default; a copy names Ames here.
      EXPECT_EQ(static_cast<uint32_t>(field->additionalInfo.value), localContact ? 0u : contacts["Ames"]);
      // A new record of the type takes it.
      std::unique_ptr<KLVItem> fresh(to.def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
      ASSERT_TRUE(fresh);
      EXPECT_EQ(fresh->getField(2, 0, 0).std(), std::to_string(localContact ? 0u : contacts["Ames"]));
    }();
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::error_code ec;
  fs::remove_all(files, ec);
}

}  // namespace
