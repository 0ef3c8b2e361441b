/*
 * Reads and writes an INI file as a map of sections to key and value pairs. Nothing is cached: a
 * lookup parses the whole file again, and a change reads it, edits the map and writes it all back.
 * One process-wide mutex covers that cycle; read() and write() do not take it themselves and count
 * on their caller.
 */
#include "iprofile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::mutex profileMutex;  // one writer at a time within the process

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Values are stored on one line: newlines and backslashes are escaped.
std::string escape(const std::string& v) {
  std::string o;
  for (char c : v) {
    // Doubling the backslash keeps a literal one apart from an escape: C:\new is stored as
    // C:\\new, and without the doubling its \n would read back as a newline.
    if (c == '\\') o += "\\\\";
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else o += c;
  }
  return o;
}

std::string unescape(const std::string& v) {
  std::string o;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      char e = v[++i];
      o += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      o += v[i];
    }
  }
  return o;
}
}

IString IProfile::configDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) base = xdg;
  else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return IString(base + "/quorvale");
}

IProfile IProfile::userProfile() { return IProfile("quorvale.ini"); }

IProfile::IProfile(const IString& fileName) {
  path_ = (!fileName.isEmpty() && fileName[0] == '/') ? fileName : configDirectory() + "/" + fileName;
}

IProfile::Sections IProfile::read() const {
  Sections s;
  std::ifstream in(path_.c_str());
  std::string line, section;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      section = t.substr(1, t.size() - 2);
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // Only the first '=' splits the line, so a value may contain more of them. Trimming comes
    // before unescaping, so an escaped line break at the end of a value is not stripped. A
    // repeated key keeps its last value.
    s[section][trim(t.substr(0, eq))] = unescape(trim(t.substr(eq + 1)));
  }
  return s;
}

void IProfile::write(const Sections& s) const {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_.std()).parent_path(), ec);
  std::string tmp = path_.std() + ".tmp";
  {
    // The inner block closes the stream, which flushes it, before the rename puts the file in
    // place.
    std::ofstream out(tmp, std::ios::trunc);
    for (const auto& [name, keys] : s) {
      out << '[' << name << "]\n";
      for (const auto& [k, v] : keys) out << k << '=' << escape(v) << '\n';
      out << '\n';
    }
    if (!out) return;
  }
  std::filesystem::rename(tmp, path_.std(), ec);  // replace whole, never half-written
}

bool IProfile::containsKeyName(const IString& key, const IString& application) const {
  std::lock_guard<std::mutex> g(profileMutex);
  Sections s = read();
  auto it = s.find(application.std());
  return it != s.end() && it->second.count(key.std());
}

IString IProfile::elementWithKey(const IString& key, const IString& application) const {
  std::lock_guard<std::mutex> g(profileMutex);
  Sections s = read();
  auto it = s.find(application.std());
  if (it == s.end()) return IString();
  auto k = it->second.find(key.std());
  return k == it->second.end() ? IString() : IString(k->second);
}

long IProfile::integerWithKey(const IString& key, const IString& application, long fallback) const {
  // No lock is held here: both calls take the mutex themselves, and it is not recursive. The
  // fallback serves only a missing key; a stored "abc" gives 0.
  if (!containsKeyName(key, application)) return fallback;
  return elementWithKey(key, application).asInt();
}

void IProfile::addOrReplaceElementWithKey(const IString& key, const IString& data, const IString& application) {
  std::lock_guard<std::mutex> g(profileMutex);
  Sections s = read();
  s[application.std()][key.std()] = data.std();
  write(s);
}

void IProfile::addOrReplaceElementWithKey(const IString& key, long data, const IString& application) {
  addOrReplaceElementWithKey(key, IString(data), application);
}

void IProfile::deleteElementWithKey(const IString& key, const IString& application) {
  std::lock_guard<std::mutex> g(profileMutex);
  Sections s = read();
  auto it = s.find(application.std());
  // An unknown section leaves the file untouched; an unknown key in a known section still causes a
  // rewrite.
  if (it == s.end()) return;
  it->second.erase(key.std());
  write(s);
}
