// Settings that belong to the data directory rather than to one workstation:
// KLVSharedProfile, a table of at most MAX_PROFILE_KEYS key/value texts kept in
// one file (options.dbo) that several users read and write in turn under
// whole-file locks, and KLVProfileOptions, the base of the main program's
// options object, which keeps the background colour chosen for a frame.
//
// The file: "KLV", the version byte 1, then each pair as key and value texts with
// a terminating zero byte. A file without that header is read as version 0 with
// its pairs from the first byte.
#pragma once
#include "icolor.h"
#include "klvfile.h"
#include "klvstring.h"

class IFrameWindow;

constexpr int MAX_PROFILE_KEYS = 10;

class KLVSharedProfile {
public:
  // Opens nothing: the file is open only inside load and save.
  explicit KLVSharedProfile(const char* fileName);
  virtual ~KLVSharedProfile();
  KLVSharedProfile(const KLVSharedProfile&) = delete;
  KLVSharedProfile& operator=(const KLVSharedProfile&) = delete;

  // Reads the pairs into the table, from the first place on; places beyond the
  // pairs read keep what they held, pairs beyond the table are ignored.
  // 0, or 110012 (the table is then as it was).
  virtual int load();
  // Writes the table up to its first empty key. 0, or 110011.
  virtual int save();

  // Keys compare exactly, with case. A missing key reads as 0 or an empty text.
  long integerWithKey(const KLVString& key) const {
    const KLVString* value = find(key);
    return value ? value->asInt() : 0;
  }
  KLVString elementWithKey(const KLVString& key) const {
    const KLVString* value = find(key);
    return value ? *value : KLVString();
  }
  // A present key gets the value in its place; a new key takes the first empty
  // place; a full table ignores it.
  void addOrReplaceElementWithKey(const KLVString& key, const KLVString& value) {
    for (int i = 0; i < MAX_PROFILE_KEYS; ++i) {
      if (keys[i].isEmpty() || keys[i] == key) {
        keys[i] = key;
        values[i] = value;
        return;
      }
    }
  }

  KLVFile file;   // its version field holds the header version of the last load
  KLVString keys[MAX_PROFILE_KEYS];
  KLVString values[MAX_PROFILE_KEYS];

private:
  const KLVString* find(const KLVString& key) const {
    for (int i = 0; i < MAX_PROFILE_KEYS; ++i)
      if (keys[i] == key) return &values[i];
    return nullptr;
  }
};

class KLVProfileOptions {
public:
  KLVProfileOptions() = default;
  virtual ~KLVProfileOptions();

  // The derived options object reads and writes its settings.
  virtual int loadProfile() = 0;
  virtual int saveProfile() = 0;

  // Gives the frame windowColor, or the system dialog background when none was
  // chosen. Always 0.
  virtual int setWindowColor(IFrameWindow* window);
  // windowColor becomes the frame's background when isWindowColorSet says it has
  // one of its own, else black. Always 0.
  virtual int saveWindowColor(IFrameWindow* window);
  // 1 when the frame's background is neither black nor the system dialog background.
  virtual int isWindowColorSet(IFrameWindow* window);

  // Black means that no colour was chosen.
  IColor windowColor{0, 0, 0};
};
