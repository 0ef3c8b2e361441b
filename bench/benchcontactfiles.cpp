/*
 * Makes contacts from a number and writes them as two kinds of export file. Both writers take
 * contact i from MakeBenchContact, so the imports get the same people, and place its values by
 * column index before Line joins them. ModulesDir prepares the data directory separately from the
 * files.
 */
#include "benchcontactfiles.h"
#include <cstdlib>
#include <fstream>
#include "klvbuiltinjobs.h"
#include "klvrecfuncs.h"

// The last name ends in i, which keeps the contacts apart although the other values repeat.
// Contact 10 is First10 Chen10 with code Lead, day 11 and the longer note.
BenchContact MakeBenchContact(int i) {
  static const char* const names[] = {"Ames", "Bell", "Chen", "Diaz", "Eng", "Ford", "Hill", "Ito"};
  static const char* const codes[] = {"VIP", "Golf", "Lead", "Press"};
  return {"First" + std::to_string(i % 97),
          std::string(names[i % 8]) + std::to_string(i),
          std::to_string(i % 900 + 1) + " Main St",
          "City" + std::to_string(i % 50),
          std::to_string(10000 + i % 89999),
          "555-" + std::to_string(1000 + i % 9000),
          "556-" + std::to_string(1000 + i % 9000),
          codes[i % 4],
          i % 10 == 0 ? "Met at the fair, liked the demo" : "Plain note",
          i % 28 + 1};
}

ModulesDir::ModulesDir() {
  if (AddBuiltInModules(folders.g, 0, 0) != RC_OK) std::abort();
  SetAutoLinkAndScaling("ON");
}

namespace {

// One line of the columns, each value enclosed in quote, an empty one too
// when quoteEmpty.
template <size_t N>
std::string Line(const std::string (&columns)[N], char quote, bool quoteEmpty) {
  std::string line;
  for (size_t k = 0; k < N; ++k) {
    if (k) line += ',';
    // An empty column still gets its comma, so later values keep their places. Nothing is escaped:
    // a value must not hold the quote character itself.
    if (quoteEmpty || !columns[k].empty()) line += quote + columns[k] + quote;
  }
  return line + "\r\n";
}

}  // namespace

void WriteGoldMineContacts(const char* file, int n) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < n; ++i) {
    const BenchContact c = MakeBenchContact(i);
    std::string columns[60];
    columns[1] = "Mr. " + c.first + " Q. " + c.last;
    columns[2] = c.last;
    columns[4] = c.street;
    columns[6] = c.city;
    columns[7] = "IL";
    columns[8] = c.zip;
    columns[9] = "USA";
    columns[10] = c.phone;
    columns[16] = c.fax;
    columns[21] = "Ann";
    columns[26] = c.code;
    // The day is padded to two digits: day 5 gives 20110305.
    columns[48] = "201103" + std::string(c.day < 10 ? "0" : "") + std::to_string(c.day);
    columns[51] = columns[48];
    columns[52] = "10:30";
    columns[53] = "Review";
    columns[59] = c.note;
    out << Line(columns, '|', false);
  }
}

void WriteActContacts(const char* file, const char* notesFile, int n) {
  std::ofstream out(file, std::ios::binary), notes(notesFile, std::ios::binary);
  notes << "Notes/History Report\r\n";
  for (int i = 0; i < n; ++i) {
    const BenchContact c = MakeBenchContact(i);
    std::string columns[58];
    // The same text goes into column 1 and after CONTACT:=, the one place where the notes file
    // names its contact.
    const std::string full = c.first + " " + c.last;
    columns[1] = full;
    columns[2] = c.street;
    columns[5] = c.city;
    columns[6] = "IL";
    columns[7] = c.zip;
    columns[8] = c.phone;
    columns[9] = c.fax;
    columns[13] = "Ann";
    columns[16] = c.code;
    columns[54] = c.first;
    columns[55] = c.last;
    out << Line(columns, '"', false);
    notes << "CONTACT:=" << full << "\r\nCOMPANY:=\r\nNOTES:=\r\n" << c.note << "\r\nHISTORY:=\r\n3/" << c.day
          << "/11\t10:30\tCompleted Call\tReview\r\nACTIVITIES:=\r\n";
  }
}
