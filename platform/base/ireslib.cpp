/*
 * Turns script text into a tree of statements and answers lookups by keyword and id. The parser
 * splits lines into tokens, nests the statements of a BEGIN ... END block under the statement
 * before it, and then indexes the top level. A library gets its text from a shared library's
 * exported function or directly from the caller, and string lookups without a script yield empty
 * text. The user library is made on first request, under a mutex that also guards its name.
 */
#include "ireslib.h"

#include <cstdlib>
#include <mutex>
#include "idll.h"

long IResourceNode::number(size_t i, long fallback) const {
  if (i >= tokens.size()) return fallback;
  const std::string& t = tokens[i];
  char* end = nullptr;
  // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8. The whole token must be a number, so 12a
  // gives the fallback.
  long v = std::strtol(t.c_str(), &end, 0);
  return (end && *end == 0 && !t.empty()) ? v : fallback;
}

std::string IResourceNode::text(size_t i) const { return i < tokens.size() ? tokens[i] : std::string(); }

namespace {
// Splits one line into tokens; returns false on an unterminated quote.
bool tokenize(const std::string& line, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
    if (c == '"') {
      std::string t;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') { closed = true; break; }
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          t += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          t += d;
        }
      }
      if (!closed) return false;
      out.push_back(t);
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '"') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return true;
}
}

IResourceScript::IResourceScript(const std::string& text) {
  std::vector<IResourceNode*> stack;  // open blocks
  IResourceNode* last = nullptr;      // last statement at the current depth
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    IResourceNode node;
    node.line = lineNo;
    if (!tokenize(line, node.tokens)) { ++errors_; continue; }
    if (node.keyword() == "BEGIN") {
      if (!last) { ++errors_; continue; }
      stack.push_back(last);
      last = nullptr;
      continue;
    }
    if (node.keyword() == "END") {
      if (stack.empty()) { ++errors_; continue; }
      last = stack.back();
      stack.pop_back();
      continue;
    }
    // push_back may move the elements of this list, so last is taken afresh afterwards. Pointers
    // on the stack stay good: they point into outer lists, which do not grow while a block inside
    // them is open.
    std::vector<IResourceNode>& list = stack.empty() ? statements_ : stack.back()->children;
    list.push_back(std::move(node));
    last = &list.back();
  }
  // However many blocks are left open, they count as one error.
  if (!stack.empty()) ++errors_;
  // Children are not indexed, so find() sees top-level statements only. When a keyword and id
  // occur twice, the later one wins.
  for (size_t i = 0; i < statements_.size(); ++i) {
    const IResourceNode& s = statements_[i];
    if (s.tokens.size() < 2) continue;
    long id = s.number(1, -1);
    if (id < 0) continue;
    index_[{s.keyword(), static_cast<unsigned long>(id)}] = i;
    if (s.keyword() == "STRING") strings_[static_cast<unsigned long>(id)] = s.text(2);
  }
}

const IResourceNode* IResourceScript::find(const std::string& keyword, unsigned long id) const {
  auto it = index_.find({keyword, id});
  return it == index_.end() ? nullptr : &statements_[it->second];
}

IString IResourceScript::string(unsigned long id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? IString() : IString(it->second);
}

IResourceLibrary::IResourceLibrary(const IString& name) : name_(name) {
  // dll is local, but the parsed script owns copies of its text, so nothing kept here points into
  // the library.
  IDynamicLinkLibrary dll(name);
  using ScriptFn = const char* (*)();
  auto fn = reinterpret_cast<ScriptFn>(dll.procAddress("KLVResourceScript"));
  if (fn) script_ = std::make_unique<IResourceScript>(fn());
}

std::unique_ptr<IResourceLibrary> IResourceLibrary::fromText(const std::string& text) {
  // make_unique cannot reach the private default constructor, hence the plain new.
  std::unique_ptr<IResourceLibrary> lib(new IResourceLibrary());
  lib->name_ = "<text>";
  lib->script_ = std::make_unique<IResourceScript>(text);
  return lib;
}

IResourceLibrary::~IResourceLibrary() = default;

IString IResourceLibrary::loadString(unsigned long id) const { return script_ ? script_->string(id) : IString(); }
bool IResourceLibrary::hasString(unsigned long id) const { return script_ && script_->hasString(id); }

namespace {
std::mutex userMutex;
IString userName = "KLVOOR01";
std::unique_ptr<IResourceLibrary> userLib;
}

void IResourceLibrary::setUserResourceLibrary(const IString& name) {
  std::lock_guard<std::mutex> g(userMutex);
  // Windows keep the resources they were made from: the same name keeps them.
  if (userName == name) return;
  userName = name;
  // This ends the life of references that user() gave out, so a change of name belongs before they
  // are taken. The next user() call loads the new library.
  userLib.reset();
}

IResourceLibrary& IResourceLibrary::user() {
  std::lock_guard<std::mutex> g(userMutex);
  if (!userLib) userLib = std::make_unique<IResourceLibrary>(userName);
  return *userLib;
}
