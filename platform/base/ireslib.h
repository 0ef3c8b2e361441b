// Resource libraries: strings, menus, accelerator tables, dialog templates and
// bitmaps by number, kept as a resource script (our own small text format) inside
// a shared library that exports KLVResourceScript.
//
// Script format: one statement a line; '#' starts a comment line. Tokens are bare
// words, numbers, or "quoted texts" (with \" \\ \n \t escapes). A statement may be
// followed by a BEGIN ... END block of child statements, nested as deep as needed:
//   STRING 1051 "Quorvale"
//   DIALOG 1400 "Find Record" 0 0 220 90
//   BEGIN
//     CONTROL 1 BUTTON "OK" 10 8 50 14 DEFAULT
//   END
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "istring.h"

struct IResourceNode {
  std::vector<std::string> tokens;       // keyword first
  std::vector<IResourceNode> children;   // the BEGIN ... END block
  int line = 0;
  const std::string& keyword() const { static const std::string none; return tokens.empty() ? none : tokens[0]; }
  long number(size_t i, long fallback = 0) const;   // token i as a number
  std::string text(size_t i) const;                  // token i or empty
};

class IResourceScript {
public:
  // Parses script text; statements with syntax faults are skipped and counted.
  explicit IResourceScript(const std::string& text);
  const std::vector<IResourceNode>& statements() const { return statements_; }
  // The statement with the keyword and the id in token 1, or null.
  const IResourceNode* find(const std::string& keyword, unsigned long id) const;
  bool hasString(unsigned long id) const { return strings_.count(id) != 0; }
  IString string(unsigned long id) const;
  int errorCount() const { return errors_; }
private:
  std::vector<IResourceNode> statements_;
  std::map<unsigned long, std::string> strings_;
  std::map<std::pair<std::string, unsigned long>, size_t> index_;
  int errors_ = 0;
};

class IResourceLibrary {
public:
  // Loads the resource library by name (lib<NAME>.so in the program's library directory).
  explicit IResourceLibrary(const IString& name);
  // A library over script text directly (tests, and modules without a file).
  static std::unique_ptr<IResourceLibrary> fromText(const std::string& text);
  ~IResourceLibrary();

  bool isLoaded() const { return script_ != nullptr; }
  const IString& name() const { return name_; }
  IString loadString(unsigned long id) const;   // empty text when missing
  bool hasString(unsigned long id) const;
  const IResourceScript* script() const { return script_.get(); }

  // The application's user resource library, named once by the main program
  // (KLVOOR01); loaded on first use.
  static void setUserResourceLibrary(const IString& name);
  static IResourceLibrary& user();

private:
  IResourceLibrary() = default;
  IString name_;
  std::unique_ptr<IResourceScript> script_;
};
