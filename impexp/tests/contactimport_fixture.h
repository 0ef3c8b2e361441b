// A copy of the shipped database (every built-in module) for the GoldMine
// and ACT! imports, and the contacts an import made described field by field, with
// the records they name and link to written out, so that two runs compare
// whatever record numbers they took.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "item.h"
#include "klvbuiltinjobs.h"
#include "klvlink.h"
#include "modules_fixture.h"

namespace impexptest {

// One imported contact.
struct ContactText {
  std::string kind;                     // "Individual" or "Business"
  std::string names;                    // Individual: fields 2 to 6 joined by "|"
  std::vector<std::string> addresses;   // "type:address/city/state/zip/country/note"
  std::vector<std::string> phones;      // "type:number/note"
  std::vector<std::string> codes;       // the Code Type texts
  std::vector<std::string> links;       // "Action type completed y-m-d time summary", "File type path"
  std::string note;
  std::string other;                    // Individual: business name, job title, informal name, department
  bool operator==(const ContactText&) const = default;
};

class ContactImportRun : public ModuleRunTest {
protected:
  // A copy of the shipped database, which holds every built-in module: built
  // once by the build, not again for each test.
  void SetUp() override {
    ITesting::clearShownMessages();
    ITesting::setMessageResponder(ITesting::answerDefault);
    std::string tmpl = (std::filesystem::temp_directory_path() / "klvcontacts-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    path = tmpl;
    const std::filesystem::path shipped = KLV_BINARY_DIR "/bin/system";
    ASSERT_TRUE(std::filesystem::exists(shipped / "bundled.db"));
    for (const auto& e : std::filesystem::directory_iterator(shipped)) {
      std::string name = e.path().filename().string();
      if (name.rfind("required.", 0) == 0) continue;
      if (name.rfind("bundled.", 0) == 0) name = "item." + name.substr(8);
      std::filesystem::copy_file(e.path(), path / name);
    }
    dir = std::make_unique<DataDir>(path.string());
    newRunState();
    individual = GetTypeGivenName("Individual");
    business = GetTypeGivenName("Business");
    ASSERT_NE(individual, 0u);
    ASSERT_NE(business, 0u);
    messages();
  }
  void TearDown() override {
    ModuleRunTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }

  // A linked Action as the contacts show it.
  static std::string Action(const char* type, int completed, const std::string& date, const char* time,
                            const char* summary) {
    return std::string("Action ") + type + " " + std::to_string(completed) + " " + date + " " + Time(time) + " " +
           summary + " f1";
  }

  static KLVString Shipped(const char* name) { return ShippedCommandFolder() + "/" + name; }
  // The shipped script or the built-in job of that name.
  int run(bool script, const char* name, const char* first, std::vector<KLVString> more = {}) {
    std::vector<KLVString*> args;
    for (KLVString& a : more) args.push_back(&a);
    const int n = static_cast<int>(args.size());
    return script ? RunKLVCommandFile(dir->module, nullptr, nullptr, Shipped(name), first, n, args.data(), nullptr)
                  : RunBuiltInCommandFile(dir->module, nullptr, nullptr, name, first, n, args.data(), nullptr);
  }

  // A line of comma-separated columns in the order of names, each value
  // enclosed in quote, an empty one too when quoteEmpty; a column the map
  // lacks is empty.
  static std::string line(const std::vector<const char*>& names, const std::map<std::string, std::string>& values,
                          char quote, bool quoteEmpty) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) out += ',';
      const auto v = values.find(names[i]);
      const std::string text = v == values.end() ? "" : v->second;
      out += quoteEmpty || !text.empty() ? quote + text + quote : text;
    }
    return out;
  }

  // The contacts stored from record from on, in their order.
  std::vector<ContactText> contacts(unsigned long from) {
    std::vector<ContactText> out;
    for (unsigned long n = from; n <= count(); ++n) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
      if (rec && (rec->recType() == individual || rec->recType() == business)) out.push_back(describe(rec.get()));
    }
    return out;
  }

  // How many records of the type are stored from record from on.
  size_t countOf(const char* typeName, unsigned long from = 1) {
    const unsigned long type = GetTypeGivenName(typeName);
    size_t k = 0;
    for (unsigned long n = from; n <= count(); ++n) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
      if (rec && rec->recType() == type) ++k;
    }
    return k;
  }

  static std::string Date(unsigned short code) {
    if (code == KLVDate::emptyCode) return "-";
    if (code == KLVDate::badCode) return "bad";
    int d = 0, m = 0, y = 0;
    KLVDate::partsOf(code, d, m, y);
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
  }
  static std::string Time(const char* text) { return std::to_string(KLVTime(text).code); }

  unsigned long individual = 0, business = 0;
  std::filesystem::path path;

private:
  static std::string S(KLVRec* rec, unsigned long f) { return rec->getField(f, 0, 0).std(); }
  static int32_t N(KLVRec* rec, unsigned long f) { return static_cast<KLVInt*>(rec->fieldData(f))->value; }
  static KLVRecArray* A(KLVRec* rec, unsigned long f) { return static_cast<KLVRecArray*>(rec->fieldData(f)); }
  // Field 1 of the record named by number.
  std::string nameOf(int32_t n) {
    if (n <= 0) return "#0";
    std::unique_ptr<KLVItem> rec(read<KLVItem>(static_cast<unsigned long>(n)));
    return rec ? S(rec.get(), 1) : "#?";
  }

  ContactText describe(KLVItem* rec) {
    ContactText c;
    const bool person = rec->recType() == individual;
    c.kind = person ? "Individual" : "Business";
    const unsigned long base = person ? 12 : 4;
    if (person) {
      c.names = S(rec, 2) + "|" + S(rec, 3) + "|" + S(rec, 4) + "|" + S(rec, 5) + "|" + S(rec, 6);
      c.other = S(rec, 8) + "|" + S(rec, 10) + "|" + S(rec, 7) + "|" + S(rec, 9);
    } else {
      c.names = S(rec, 2);
    }
    for (int i = 1; i <= A(rec, base)->numItems; ++i) {
      KLVRec* a = A(rec, base)->item(i);
      c.addresses.push_back(std::to_string(N(a, 1)) + ":" + S(a, 3) + "/" + S(a, 4) + "/" + S(a, 5) + "/" +
                            S(a, 6) + "/" + S(a, 7) + "/" + S(a, 8));
    }
    for (int i = 1; i <= A(rec, base + 1)->numItems; ++i) {
      KLVRec* p = A(rec, base + 1)->item(i);
      c.phones.push_back(std::to_string(N(p, 1)) + ":" + S(p, 2) + "/" + S(p, 3));
    }
    for (int i = 1; i <= A(rec, base + 2)->numItems; ++i) c.codes.push_back(nameOf(N(A(rec, base + 2)->item(i), 1)));
    c.note = S(rec, base + 3);
    const unsigned long action = GetTypeGivenName("Action"), file = GetTypeGivenName("File");
    for (int i = 1; i <= rec->linkList.numItems; ++i) {
      auto* link = static_cast<KLVLinkSubItem*>(rec->linkList.item(i));
      std::unique_ptr<KLVItem> linked(read<KLVItem>(static_cast<unsigned long>(link->linkedRecNum.value)));
      if (!linked) {
        c.links.push_back("unreadable");
      } else if (linked->recType() == action) {
        c.links.push_back("Action " + nameOf(N(linked.get(), 1)) + " " + std::to_string(N(linked.get(), 2)) + " " +
                          Date(static_cast<KLVDate*>(linked->fieldData(3))->code) + " " +
                          std::to_string(static_cast<KLVTime*>(linked->fieldData(4))->code) + " " +
                          S(linked.get(), 7) + " f" + std::to_string(N(linked.get(), 5)));
      } else if (linked->recType() == file) {
        c.links.push_back("File " + nameOf(N(linked.get(), 1)) + " " + S(linked.get(), 2));
      } else {
        c.links.push_back("type " + std::to_string(linked->recType()));
      }
    }
    return c;
  }
};

}  // namespace impexptest
