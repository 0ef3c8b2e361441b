// A transfer of records that name each other (record-number fields, of their
// sub-records too, links, a definition's default record, a view's button and
// select list), killed with SIGKILL at points of its run: an import into a data
// directory, into one that holds the type already, and an export to a new
// database. Whatever the kill left, every reference of every record names the
// copy of the record it named in the other database, or nothing; once the job
// was done, every one names it. An export leaves no database at all until it
// is whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "impexp_fixture.h"
#include "killedrun_fixture.h"
#include "transfersource_fixture.h"
#include "klvbulkwrites.h"
#include "klvtransfer.h"

namespace {

using namespace impexptest;
namespace fs = std::filesystem;

constexpr int kEntries = 1500;
// Fields of "Entry" and of its "Note" sub-records.
enum : unsigned long { TITLE = 1, SEE_ALSO = 2, NOTES = 3 };
enum : unsigned long { NOTE_TEXT = 1, CITES = 2 };
// The form's controls: a button that opens an entry, a list of entries.
constexpr int kButton = 1, kList = 2;

std::string Title(int i) { return "Entry " + std::to_string(i); }
// What entry i names: by its see-also field, its note and its link.
int SeeAlso(int i) { return (i * 37) % kEntries + 1; }
int Cites(int i) { return (i * 53 + 11) % kEntries + 1; }
int LinkedTo(int i) { return (i * 71 + 5) % kEntries + 1; }
constexpr int kDefault = 1, kOpened = kEntries - 3;

unsigned long DefineEntry(RexxGlobals* g) {
  SetNewDef(g, "Note", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Text");
  AddFieldDef(g, I(FIELD_TYPE_RECNUM), I(0), I(0), I(0), "Cites");
  const unsigned long note = SaveRec(g, "");
  SetNewDef(g, "Entry", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Title");
  AddFieldDef(g, I(FIELD_TYPE_RECNUM), I(0), I(0), I(0), "See Also");
  AddFieldDef(g, I(FIELD_TYPE_ARRAY), I(0), I(static_cast<long>(note)), I(0), "Notes");
  return SaveRec(g, "");
}

// The data directory of the entries, left at path, with the required
// database in its system folder; entries.db exported whole beside them.
void MakeEntries(const std::string& path) {
  DataDir dir(path);
  RunState state(dir);
  RexxGlobals* g = state.g();
  MakeRequiredDatabase(dir);
  for (int i = 0; i < 5; ++i) AddReserved(dir);
  const unsigned long entry = DefineEntry(g);
  ASSERT_NE(entry, 0u);
  // The form comes before the entries, and its button names one of them.
  SetNewView(g, "Entry Form", I(300), I(200), I(static_cast<long>(entry)), "", I(0));
  AddControlDef(g, I(CONTROL_TYPE_PUSHBUTTON), "Open", I(1), I(1), I(10), I(10), I(0), "", I(0), I(0), I(0), I(0),
                I(0), I(0), I(0), I(0), "", "", I(0));
  SetControlFunctionOptions(g, 1, static_cast<int>(entry), 0, 0, 0, 0, 0, 0);
  AddControlDef(g, I(CONTROL_TYPE_ITEM_SELECTLIST), "Entries", I(1), I(20), I(10), I(10), I(0), "", I(0),
                I(static_cast<long>(entry)), I(0), I(0), I(0), I(0), I(0), I(0), "", "", I(0));
  const unsigned long form = SaveRec(g, "");
  ASSERT_NE(form, 0u);
  const unsigned long first = dir.db->numRecs() + 1;
  auto number = [first](int i) { return static_cast<long>(first) + i - 1; };
  {
    KLVBulkWrites bulk;
    for (int i = 1; i <= kEntries; ++i) {
      GetRecByNum(g, 0, entry, 0);
      SetField(g, TITLE, Title(i).c_str(), "", "");
      SetField(g, SEE_ALSO, std::to_string(number(SeeAlso(i))).c_str(), "Int", "");
      GetSubRec(g, NOTES, 0, "");
      SetField(g, NOTE_TEXT, ("about " + Title(i)).c_str(), "", "SubRec");
      SetField(g, CITES, std::to_string(number(Cites(i))).c_str(), "Int", "SubRec");
      SaveRecToOutputDb(g, 0, "SubRec");
      auto* rec = dynamic_cast<KLVItem*>(g->GetRexxRec(""));
      ASSERT_TRUE(rec);
      ASSERT_EQ(rec->addLink(static_cast<unsigned long>(number(LinkedTo(i))), 0, "", 0), 0);
      ASSERT_EQ(SaveRec(g, ""), static_cast<unsigned long>(number(i)));
    }
  }
  {
    std::unique_ptr<KLVItem> rec(dir.general->getItem(entry, nullptr, 0, 0));
    auto* field = dynamic_cast<AFieldDefSubItem*>(static_cast<AItemDefItem*>(rec.get())->fieldDefs.item(SEE_ALSO));
    ASSERT_TRUE(field);
    field->additionalInfo.value = static_cast<int32_t>(number(kDefault));
    ASSERT_EQ(rec->save(), RC_OK);
    rec.reset(dir.general->getItem(form, nullptr, 0, 0));
    auto* button = dynamic_cast<AControlDefSubItem*>(static_cast<AItemViewItem*>(rec.get())->controls.item(kButton));
    ASSERT_TRUE(button);
    button->functionOptions.itemNum.value = static_cast<int32_t>(number(kOpened));
    rec->ramFlags |= RECFLAG_CHANGED;
    ASSERT_EQ(rec->save(), RC_OK);
  }
  ASSERT_EQ(ExportToDbFile(dir.module, "entries.db", 0, 1, 1, 1), RC_OK);
}

// What a kill left in the data directory at path (records after the first
// `after` only): every reference right or none; all of them with complete.
void CheckReferences(const std::string& path, unsigned long after, bool complete) {
  DataDir dir(path);
  unsigned long entry = 0;
  std::vector<unsigned long> forms;
  std::map<unsigned long, std::string> titles;
  for (KLVItem* rec = dir.general->getItem(firstItem, nullptr, nullptr, 0, 0); rec;
       rec = dir.general->getItem(nextItem, rec, nullptr, 1, 0)) {
    if (auto* d = dynamic_cast<AItemDefItem*>(rec); d && rec->recType() == ITEMDEF_ITEM_TYPE && d->name == "Entry")
      entry = rec->recNum;
    if (auto* v = dynamic_cast<AItemViewItem*>(rec); v && rec->recType() == VIEW_ITEM_TYPE && v->name == "Entry Form")
      forms.push_back(rec->recNum);
  }
  ASSERT_NE(entry, 0u);
  std::map<std::string, int> index;
  for (int i = 1; i <= kEntries; ++i) index[Title(i)] = i;
  auto* table = dynamic_cast<KLVVDb*>(dir.db);
  for (unsigned long n = after + 1; n <= dir.db->numRecs(); ++n) {
    unsigned long type = 0;
    if (table->getTypeWithoutLoading(n, type) == RC_OK && type == entry) {
      std::unique_ptr<KLVItem> rec(dir.general->getItem(n, nullptr, 0, 0));
      ASSERT_TRUE(rec) << n;
      titles[n] = rec->getField(TITLE, 0, 0).std();
    }
  }
  if (complete) {
    EXPECT_EQ(titles.size(), static_cast<size_t>(kEntries));
  }
  // A number names the copy of entry `wanted`, or (unless complete) nothing.
  size_t right = 0, none = 0;
  auto names = [&](unsigned long number, int wanted, const std::string& what) {
    if (number == 0 && !complete) {
      ++none;
      return;
    }
    const auto found = titles.find(number);
    EXPECT_TRUE(found != titles.end() && found->second == Title(wanted))
        << what << " names record " << number << ", not the copy of " << Title(wanted);
    ++right;
  };
  for (const auto& [n, title] : titles) {
    const auto at = index.find(title);
    ASSERT_NE(at, index.end()) << n << " " << title;
    const int i = at->second;
    std::unique_ptr<KLVItem> rec(dir.general->getItem(n, nullptr, 0, 0));
    ASSERT_TRUE(rec);
    names(static_cast<uint32_t>(static_cast<KLVInt*>(rec->fieldData(SEE_ALSO))->value), SeeAlso(i), title + "'s see-also");
    auto* notes = static_cast<KLVRecArray*>(rec->fieldData(NOTES));
    ASSERT_TRUE(notes && notes->numItems == 1) << title;
    EXPECT_EQ(notes->item(1)->getField(NOTE_TEXT, 0, 0).std(), "about " + title);
    names(static_cast<uint32_t>(static_cast<KLVInt*>(notes->item(1)->fieldData(CITES))->value), Cites(i),
          title + "'s note");
    std::vector<unsigned long> links;
    for (int l = 1; l <= rec->linkList.numItems; ++l)
      if (KLVRec* link = rec->linkList.item(l); link && !(link->flags & RECFLAG_DELETED))
        links.push_back(static_cast<uint32_t>(static_cast<KLVInt*>(link->fieldData(LINK_RECNUM_FIELD))->value));
    EXPECT_LE(links.size(), 1u) << title;
    names(links.empty() ? 0 : links[0], LinkedTo(i), title + "'s link");
  }
  {
    std::unique_ptr<KLVItem> def(dir.general->getItem(entry, nullptr, 0, 0));
    auto* field = dynamic_cast<AFieldDefSubItem*>(static_cast<AItemDefItem*>(def.get())->fieldDefs.item(SEE_ALSO));
    ASSERT_TRUE(field);
    // A type that was there already keeps its own default.
    if (entry > after) names(static_cast<uint32_t>(field->additionalInfo.value), kDefault, "the default");
  }
  for (unsigned long n : forms) {
    if (n <= after) continue;
    std::unique_ptr<KLVItem> rec(dir.general->getItem(n, nullptr, 0, 0));
    auto* form = dynamic_cast<AItemViewItem*>(rec.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(static_cast<uint32_t>(form->recDefNum.value), entry);
    auto* button = static_cast<AControlDefSubItem*>(form->controls.item(kButton));
    auto* list = static_cast<AControlDefSubItem*>(form->controls.item(kList));
    ASSERT_TRUE(button && list);
    EXPECT_EQ(static_cast<uint32_t>(list->additionalInfo1.value), entry);
    EXPECT_EQ(static_cast<uint32_t>(button->functionOptions.itemType.value), entry);
    names(static_cast<uint32_t>(button->functionOptions.itemNum.value), kOpened, "the form's button");
  }
  std::printf("[ figures  ] %zu entries, %zu references right, %zu left out\n", titles.size(), right, none);
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, dir.db, dir.general->prototypeRec, 0), RC_OK);
}

}  // namespace

// Started by the test below: imports entries.db into the data directory, or
// exports the directory whole to out.db, then notes "done" and waits to be killed.
TEST(KilledLinks, DISABLED_Worker) {
  const std::string directory = EnvOr("KLV_TRANSFER_DIR");
  ASSERT_FALSE(directory.empty());
  ITesting::setMessageResponder(ITesting::answerDefault);
  DataDir dir(directory, true);
  if (EnvOr("KLV_TRANSFER_JOB") == "export") ASSERT_EQ(ExportToDbFile(dir.module, "out.db", 0, 1, 1, 1), RC_OK);
  else ASSERT_EQ(ImportFromDbFile(dir.module, "entries.db", 0, 0, 1, 1, 1), RC_OK);
  std::ofstream(directory + "/done.txt") << "done\n";
  for (;;) pause();
}

TEST(KilledLinks, EveryReferenceNamesTheCopyOfItsRecordOrNothingAndAllOfThemOnceItWasDone) {
  ITesting::setMessageResponder(ITesting::answerDefault);
  std::string tmpl = (fs::temp_directory_path() / "klvkilledlinks-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string source = tmpl;
  // The form as it is stored, not linked with its definition.
  AItemViewItem::disableAutoLink = 1;
  MakeEntries(source);
  AItemViewItem::disableAutoLink = 0;
  if (HasFatalFailure()) return;
  const unsigned long records = kEntries + 3;   // the two definitions, the form, the entries

  const struct {
    const char* name;
    bool exporting;
    bool typeHere;   // the receiving directory has Entry (and Note) already
    double part;     // killed once this part of the records is in the file; above 1: once done
  } cases[] = {
      {"an import, killed early", false, false, 0.1},
      {"an import, killed half-way", false, false, 0.5},
      {"an import, killed once every record is in", false, false, 1.0},
      {"an import, killed after it was done", false, false, 2},
      {"an import beside the type, killed half-way", false, true, 0.5},
      {"an import beside the type, killed after it was done", false, true, 2},
      {"an export, killed half-way", true, false, 0.5},
      {"an export, killed once every record is in", true, false, 1.0},
      {"an export, killed after it was done", true, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ITesting::clearShownMessages();
    std::string path = source;
    unsigned long before = 0;
    if (!c.exporting) {
      DataDir dir("", true);
      dir.keep = true;
      path = dir.path;
      while (dir.db->numRecs() < 62) AddReserved(dir);
      if (c.typeHere) {
        RunState state(dir);
        EXPECT_NE(DefineEntry(state.g()), 0u);
      }
      before = dir.db->numRecs();
      for (const char* ext : {".db", ".dbv", ".dbi"})
        fs::copy_file(source + "/entries" + ext, path + "/entries" + ext);
    }
    std::error_code ec;
    for (const char* f : {"/out.db", "/out.dbv", "/out.dbi", "/out.dbj", "/done.txt"}) fs::remove(path + f, ec);
    const pid_t pid = StartWorker("KilledLinks.DISABLED_Worker",
                                  {{"KLV_TRANSFER_DIR", path}, {"KLV_TRANSFER_JOB", c.exporting ? "export" : "import"}});
    ASSERT_NE(pid, 0);
    // The file the records go to, and its size before them.
    const std::string file = path + (c.exporting ? "/out.part.db" : "/item.db");
    const uintmax_t empty = c.exporting ? KLVDB_HEADER_SIZE + 56 * KLVVDB_SLOT_SIZE : SizeOf(file);
    if (c.part > 1) {
      EXPECT_TRUE(WaitFor([&] { return fs::exists(path + "/done.txt"); }, std::chrono::seconds(180)));
    } else {
      // Entries the receiving directory has already are not copied.
      const double count = (c.typeHere ? records - 2 : records) * c.part;
      EXPECT_TRUE(WaitFor([&] { return SizeOf(file) >= empty + static_cast<uintmax_t>(count) * KLVVDB_SLOT_SIZE; },
                          std::chrono::seconds(180)));
    }
    const bool done = fs::exists(path + "/done.txt");
    KillWorker(pid);
    if (HasFatalFailure()) return;
    if (c.part > 1) {
      EXPECT_TRUE(done);
    }

    if (c.exporting) {
      // No database under the name until it is whole; then all of it.
      const bool there = fs::exists(path + "/out.db");
      if (done) {
        EXPECT_TRUE(there);
      }
      if (there) {
        const std::string opened = path + "/opened";
        fs::remove_all(opened, ec);
        fs::create_directory(opened);
        for (const char* ext : {".db", ".dbv", ".dbi"}) fs::copy_file(path + "/out" + ext, opened + "/item" + ext);
        CheckReferences(opened, 56, true);
        fs::remove_all(opened, ec);
      }
      std::printf("[ figures  ] %s: %s\n", c.name, there ? "the export is there" : "no export there");
    } else {
      CheckReferences(path, before, done);
      fs::remove_all(path, ec);
    }
  }
  std::error_code ec;
  fs::remove_all(source, ec);
}
