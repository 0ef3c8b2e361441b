// Old data for the upgrade tests, made from a new database: the modules as
// the module addition builds them, then aged in place into what earlier
// versions wrote (old names, older views, user changes), each change one
// that the upgrade is to undo.
#pragma once
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include "klvrecedit.h"
#include "modules_fixture.h"

namespace impexptest {

// A record's dump without its number.
std::string DumpOf(unsigned long n);

// A folder icon as the comparison sees it: text, icon file,
// bits, built-in icon and function options; place and id aside.
using IconKey = std::tuple<std::string, std::string, int32_t, int32_t, std::vector<int32_t>>;

class V110Upgrade : public ModuleRunTest {
protected:
  void SetUp() override;
  // The new database: every built-in module.
  virtual void buildModules();

  // Every record's dump (folders as their icons), by record number.
  std::map<unsigned long, std::string> snapshot();
  std::multiset<IconKey> iconKeys(unsigned long folder);

  // The aging steps.
  void rename(unsigned long n, const char* name, const char* title = nullptr);
  // Renames the icon in folder, which must hold it.
  void renameIcon(unsigned long folder, const char* from, const char* to);
  void deleteIcon(unsigned long folder, const char* text);
  void setControl(const char* view, int control, int width, int add2);
  // Writes a one-control view or report over record n, as a user might.
  void spoil(unsigned long n);
  void keepControls(unsigned long n, int count);
  // The module's names in their form before 1.10: contents, listing (with
  // the report title), and the icons named so.
  void oldNames(const char* now, const char* before, std::vector<std::pair<unsigned long, std::string>> icons);
  // All of the above, as data of version 1.06.
  void age();

  unsigned long num(const char* name, int type) { return FindRecNum(g, name, type, 3); }
  // Runs the command "UPV110.KLV" with the stored version as its text.
  int upgrade(const char* version);
};

}  // namespace impexptest
