// IProfile: the user's profile, an INI file of applications (sections) and keys,
// kept under $XDG_CONFIG_HOME/quorvale/ (or ~/.config/quorvale/).
#pragma once
#include <map>
#include <mutex>
#include "istring.h"

class IProfile {
public:
  // The user profile (quorvale.ini), or a named INI file in the same folder, or an
  // absolute path.
  static IProfile userProfile();
  explicit IProfile(const IString& fileName);

  bool containsKeyName(const IString& key, const IString& application) const;
  IString elementWithKey(const IString& key, const IString& application) const;  // empty when missing
  long integerWithKey(const IString& key, const IString& application, long fallback = 0) const;
  void addOrReplaceElementWithKey(const IString& key, const IString& data, const IString& application);
  void addOrReplaceElementWithKey(const IString& key, long data, const IString& application);
  void deleteElementWithKey(const IString& key, const IString& application);

  const IString& fileName() const { return path_; }
  static IString configDirectory();

private:
  using Sections = std::map<std::string, std::map<std::string, std::string>>;
  Sections read() const;
  void write(const Sections& s) const;
  IString path_;
};
