// The GoldMine import of n contacts (default 10000), each an Individual with a
// work address, two phones, a code and a note, and two Action items linked
// from it, against plain saves of the same records. Goal: the import within
// 1.5 times the saves. Run by hand: klvgoldminebench [contacts].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include "benchcontactfiles.h"
#include "iapp.h"
#include "impexp.h"
#include "item.h"
#include "klvbuiltinjobs.h"
#include "klvrecfuncs.h"

namespace {

// Both values are seconds; the ratios printed at the end divide one Figure by another.
struct Figure {
  double wall = 0, cpu = 0;
};

// Wall-clock and CPU seconds of one step: on a loaded machine the CPU time is
// the steadier figure.
struct Timer {
  // Both clocks are read by the member initialisers, so declaring a Timer starts it. Declare it
  // after the setup that must stay out of the figure.
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  Figure stop() const {
    // std::clock counts the processor time of the whole process, so with several threads busy the
    // CPU figure can exceed the wall one.
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            double(std::clock() - cpu) / CLOCKS_PER_SEC};
  }
};

// A type number of 0 means the name was not found; the run ends there rather than time records of
// no type.
unsigned long TypeOf(const char* name) {
  const unsigned long type = GetTypeGivenName(name);
  if (!type) std::abort();
  return type;
}

// The cast gives null for a definition that is not an item's, so that case and a failed getItem
// meet in the one check. The caller deletes the item.
KLVItem* New(unsigned long type) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  KLVItem* rec = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  if (!rec) std::abort();
  return rec;
}

void Set(KLVRec* rec, unsigned long field, const std::string& text) {
  KLVString value(text.c_str());
  rec->setFieldFromString(field, value);
}

// The cast is unchecked: the field must be an array field. Callers fill the sub-record and save it
// before they save the item itself.
KLVRec* AddSub(KLVItem* rec, unsigned long field) {
  return static_cast<KLVRecArray*>(rec->fieldData(field))->getItem(newItem, nullptr);
}

unsigned long SaveAction(unsigned long type, unsigned long actionType, int completed, const std::string& date,
                         const char* time, const char* summary) {
  KLVItem* action = New(type);
  Set(action, 1, std::to_string(actionType));
  Set(action, 2, std::to_string(completed));
  Set(action, 3, date);
  Set(action, 4, time);
  Set(action, 5, "1");
  Set(action, 7, summary);
  if (action->save() != RC_OK) std::abort();
  // The number is read after the save and before the delete, while the object still exists; the
  // contact's link needs it.
  const unsigned long n = action->recNum;
  delete action;
  return n;
}

Figure PlainSaves(int n) {
  ModulesDir d;
  RexxGlobals* g = d.folders.g;
  const unsigned long individual = TypeOf("Individual"), action = TypeOf("Action");
  const unsigned long contact = FindOrAddRecGivenField(g, "Contact", TypeOf("Action Type"), 1),
                      meet = FindOrAddRecGivenField(g, "Meet", TypeOf("Action Type"), 1);
  unsigned long codes[4];
  // The code types are looked up or added before the timer starts, so their cost is not part of
  // the saves.
  for (int k = 0; k < 4; ++k) codes[k] = FindOrAddRecGivenField(g, MakeBenchContact(k).code.c_str(), TypeOf("Code Type"), 1);
  Timer t;
  for (int i = 0; i < n; ++i) {
    const BenchContact c = MakeBenchContact(i);
    const std::string date = std::to_string(c.day) + "-MAR-2011";
    // Both actions are saved ahead of the contact because addLink takes their record numbers.
    const unsigned long first = SaveAction(action, contact, 1, date, "", "");
    const unsigned long second = SaveAction(action, meet, 0, date, "10:30", "Review");
    KLVItem* rec = New(individual);
    Set(rec, 2, "Mr.");
    Set(rec, 3, c.first);
    Set(rec, 4, "Q.");
    Set(rec, 5, c.last);
    Set(rec, 6, "");
    KLVRec* address = AddSub(rec, 12);
    Set(address, 1, "2");
    Set(address, 3, c.street);
    Set(address, 4, c.city);
    Set(address, 5, "IL");
    Set(address, 6, c.zip);
    Set(address, 7, "USA");
    address->save();
    for (const auto& [kind, number] : {std::pair<const char*, std::string>{"2", c.phone}, {"6", c.fax}}) {
      KLVRec* phone = AddSub(rec, 13);
      Set(phone, 1, kind);
      Set(phone, 2, number);
      phone->save();
    }
    KLVRec* code = AddSub(rec, 14);
    // The four codes are taken in turn: contact 6 gets codes[2], the one made from
    // MakeBenchContact(2).
    Set(code, 1, std::to_string(codes[i % 4]));
    code->save();
    Set(rec, 15, "Assistant: Ann\r\n" + c.note);
    rec->addLink(first, 1, "", 0);
    rec->addLink(second, 1, "", 0);
    if (rec->save() != RC_OK) std::abort();
    delete rec;
  }
  return t.stop();
}

Figure Import(int n) {
  ModulesDir d;
  WriteGoldMineContacts("gm.txt", n);
  RexxGlobals* g = d.folders.g;
  // Counted after the directory is set up, so the check below sees only what the import adds: for
  // 10000 contacts, at least 30000 records.
  const unsigned long before = NumRecs(g, "");
  Timer t;
  if (RunBuiltInCommandFile(d.folders.dir.module, nullptr, nullptr, "RXGMIN.CMD", "gm.txt", 0, nullptr, nullptr) !=
      RC_OK)
    std::abort();
  // Stopped before the records are counted, which keeps the check out of the time.
  const Figure f = t.stop();
  // The contacts, their actions and the types first named by them.
  if (NumRecs(g, "") < before + 3 * static_cast<unsigned long>(n)) std::abort();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment; the call has to come
  // before the application is initialized.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const Figure saves = PlainSaves(n);
  const Figure import = Import(n);
  std::printf("%d GoldMine contacts          wall s    cpu s\n", n);
  std::printf("  plain saves          %8.2f %8.2f\n", saves.wall, saves.cpu);
  // Saves of 20 s and an import of 28 s print 1.40, within the goal. A ratio above 1.50 is only
  // printed; the exit code stays 0.
  std::printf("  GoldMine import      %8.2f %8.2f   import/saves %.2f wall, %.2f cpu (goal at most 1.50)\n",
              import.wall, import.cpu, import.wall / saves.wall, import.cpu / saves.cpu);
  return 0;
}
