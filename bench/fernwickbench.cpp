// The Fernwick import of n generated contacts (two addresses, two phones, a
// code, an action; every tenth linked to the one before it) into a new
// database that holds the built-in modules. Goal: 10,000 contacts under 30 s;
// a contact at 20,000 costing at most 1.25 times one at 2,000.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "benchroads.h"
#include "iapp.h"
#include "import_fixture.h"
#include "klvfwcommon.h"
#include "klvfwimport.h"

namespace {
using namespace FwFixture;

void WriteContacts(const std::string& dir, int n) {
  std::vector<Contact> contacts;
  std::vector<Bytes> links;
  for (int i = 1; i <= n; ++i) {
    Individual p{"C" + std::to_string(i), "", "First" + std::to_string(i % 97), "", "Last" + std::to_string(i),
                 "", "", {}, "Firm " + std::to_string(i % 50), "", "", ""};
    p.a.addresses = {{2, 1, std::to_string(i) + " Main St", "Springfield", "IL", "62701", ""},
                     {2, 2, "1 Works Rd", "Shelbyville", "IL", "62565", ""}};
    p.a.phones = {{1, "555-" + std::to_string(1000 + i % 9000), ""}, {2, "555-0100", ""}};
    p.a.codes = {{static_cast<unsigned>(1 + i % 3), ""}};
    p.a.actions = {{0, static_cast<unsigned>(1 + i % 2), 1, kDay1, 600, i % 2 ? "ann" : "bob", "Call", ""}};
    contacts.push_back({0, 1, body(p)});
    if (i % 10 == 0) links.push_back(link(0, i, i - 1, "partner", "partner"));
  }
  writeContacts(dir, contacts);
  writeFixed(dir + "/code.db", 103, {named(0, "Client", ""), named(0, "Vendor", ""), named(0, "Friend", "")});
  writeFixed(dir + "/action.db", 103, {named(0, "Call", ""), named(0, "Visit", "")});
  writeFixed(dir + "/link.db", 116, links);
  // Fernwick keeps its indexes: they are built here, outside the timing, by
  // opening the files where they are.
  SetFwDataDirectory(dir.c_str());
  ResetFwContactClassState();
  ResetFwCodeClassState();
  ResetFwActionClassState();
  ResetFwLinkClassState();
  delete new ACode;
  delete new AAction;
  delete new ALink;
  delete new AIndividualContact;
  ReleaseFwContactClassState();
  ReleaseFwCodeClassState(0);
  ReleaseFwActionClassState(0);
  ReleaseFwLinkClassState(0);
}
struct Outcome {
  int rc = 0;
  unsigned long records = 0;
  size_t messages = 0;
};

// n contacts imported into a copy of the database with the built-in modules;
// aborts unless the import went through and each contact arrived.
void ImportContacts(int n, RoadRun& run, Outcome* outcome = nullptr) {
  ScratchDir scratch;
  std::filesystem::copy(FwImportTest::TemplateDatabase(), scratch.file("db"), std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(scratch.file("fw"));
  WriteContacts(scratch.file("fw"), n);
  ITesting::clearShownMessages();
  itemstest::DataDir dir(scratch.file("db"));
  KLVModule module(&dir.program, nullptr, "KLVOOV01");
  const unsigned long before = dir.db->numRecs();
  int rc = -1;
  run.timed([&] { rc = ConvertFwData(&module, scratch.file("fw").c_str()); });
  if (outcome) *outcome = {rc, dir.db->numRecs(), ITesting::shownMessages().size()};
  if (rc != 0 || dir.db->numRecs() < before + static_cast<unsigned long>(n)) std::abort();
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  ITesting::setMessageResponder(ITesting::answerDefault);
  const bool scaleOnly = argc > 1 && std::string(argv[1]) == "--scale";
  if (!scaleOnly) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    RoadRun run(false);
    Outcome outcome;
    ImportContacts(n, run, &outcome);
    std::printf("%d contacts imported (result %d, %lu records, %zu messages)\n", n, outcome.rc, outcome.records,
                outcome.messages);
    std::printf("  Fernwick import   %8.2f s wall %8.2f s cpu   import/30 s  %.2f wall, %.2f cpu (goal below 1.00)\n",
                run.time.wall, run.time.cpu, run.time.wall / 30.0, run.time.cpu / 30.0);
  }
  PrintRoad("Fernwick import", "contact", [](int n, RoadRun& run) { ImportContacts(n, run); });
  return 0;
}
