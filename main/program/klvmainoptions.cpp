// The main options: settings of the data directory in options.dbo, personal
// ones in the user profile, and the colours of the main and folder windows.
#include "imsgbox.h"
#include "klvmainoptions.h"
#include <filesystem>
#include <mutex>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>
#include "iapp.h"
#include "iexcept.h"
#include "iframe.h"
#include "iguicolor.h"
#include "iprofile.h"
#include "klvfile.h"
#include "klvmainprogram.h"
#include "klvdate.h"
#include "klvprog.h"
#include "print.h"

namespace {

constexpr const char* kProfileApp = "Quorvale";
constexpr const char* kOptionsFile = "options.dbo";
constexpr unsigned long kSetupFileMissing = 14055;
constexpr unsigned long kProfileNotUpdated = 15052;

KLVString ColorKey(const AWindowSettings& s) { return s.name + "Color.background"; }

// The table holds a key only when one of its ten places had room.
bool StoreKey(KLVSharedProfile& profile, const KLVString& key, const KLVString& value) {
  profile.addOrReplaceElementWithKey(key, value);
  for (const KLVString& k : profile.keys)
    if (k == key) return true;
  return false;
}

KLVString Number(long n) { return KLVString(std::to_string(n)); }

// The colour a frame shows: its client's background, or its own without a client.
IWindow* ColoredPart(IFrameWindow* frame) { return frame->client() ? frame->client() : frame; }

IColor DefaultColorOf(const AWindowSettings& s) {
  return s.systemDefault ? IColor(IGUIColor(IGUIColor::dialogBgnd)) : s.defaultColor;
}

bool IsBlack(IColor c) { return c.asRGBLong() == 0; }

// The whole text is a decimal number (as the options are written).
bool WholeNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

// The data versions a data directory can hold: those the upgrade converts, the
// current one, and a later program's.
bool DataVersionInRange(long v) { return v == 103 || v == 105 || v == 106 || v >= 110; }

// Said once for the same damage of the same data directory, whichever load
// meets it first: the settings are read again whenever the options are opened.
void TellDamagedSettings(const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  std::string names;
  for (const std::string& k : keys) names += (names.empty() ? "" : ", ") + k;
  static std::mutex mutex;
  static std::string told;
  std::error_code ec;
  const std::string what = std::filesystem::current_path(ec).string() + "\n" + names;
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (told == what) return;
    told = what;
  }
  KLVMsg::userMsg(KLVString("The settings file '" + std::string(kOptionsFile) + "' holds damaged values (" + names +
                            ").  Their defaults are used."),
                  KLVStyle::notice, nullptr);
}

}  // namespace

AMainOptions::AMainOptions(int* cancelled, int loadNow) {
  // The window system's printer support belongs to the main thread.
  IApplication::runOnMainThread([this] {
    KLVPrinter printer(nullptr, nullptr, 0);
    if (printer.status <= 0) DefaultPrinter = printer.queueName;
  });
  if (!KLVFileName(kOptionsFile).doesFileExist()) {
    firstRun = 1;
    if (KLVMsg::userMsg(kSetupFileMissing, IMessageBox::okCancelButton | IMessageBox::informationIcon |
                                               IMessageBox::moveable) == IMessageBox::cancel &&
        cancelled)
      *cancelled = 1;
  }
  if (loadNow && !(cancelled && *cancelled)) loadProfile();
}

int AMainOptions::loadProfile() {
  try {
    KLVSharedProfile shared(kOptionsFile);
    if (shared.load() == RC_OK) {
      // Each key on its own: one missing key must not throw the others away.
      // A stored number the program never writes (not a whole number, or
      // outside the setting's range) is damage: the setting keeps its default.
      std::vector<std::string> damaged;
      auto number = [&](const char* key, long& into, bool (*inRange)(long)) {
        for (int i = 0; i < MAX_PROFILE_KEYS; ++i) {
          if (shared.keys[i] != key) continue;
          long value = 0;
          if (WholeNumber(shared.values[i].std(), value) && inRange(value))
            into = value;
          else
            damaged.push_back(key);
        }
      };
      auto text = [&](const char* key, KLVString& into) {
        for (int i = 0; i < MAX_PROFILE_KEYS; ++i)
          if (shared.keys[i] == key) into = shared.values[i];
      };
      number("Version", Version, DataVersionInRange);
      number("CountSinceLastBackup", CountSinceLastBackup, [](long n) { return n >= 0 && n <= INT32_MAX; });
      text("BackupDirectory", BackupDirectory);
      long frequency = BackupReminderFrequency.value;
      number("BackupReminderFrequency", frequency, [](long n) { return n >= 1 && n <= 4; });
      BackupReminderFrequency.value = static_cast<int32_t>(frequency);
      for (AWindowSettings* s : {&defaultSettings, &folderSettings}) {
        long rgb = static_cast<long>(s->color.asRGBLong());
        number(ColorKey(*s).c_str(), rgb, [](long n) { return n >= 0 && n <= 0xFFFFFF; });
        s->color = IColor::fromRGB(static_cast<unsigned long>(rgb));
      }
      TellDamagedSettings(damaged);
    }
    IProfile user = IProfile::userProfile();
    auto userText = [&](const char* key, KLVString& into) {
      if (user.containsKeyName(key, kProfileApp)) into = KLVString(user.elementWithKey(key, kProfileApp));
    };
    auto userNumber = [&](const char* key, KLVInt& into) {
      if (user.containsKeyName(key, kProfileApp))
        into.value = static_cast<int32_t>(user.integerWithKey(key, kProfileApp, into.value));
    };
    userText("DefaultPrinter", DefaultPrinter);
    userNumber("ExperienceLevel", ExperienceLevel);
    userText("DefaultModemPort", DefaultModemPort);
    userText("DefaultModemPrefix", DefaultModemPrefix);
    userNumber("DateFormat", DateFormat);
    userNumber("AutoSave", AutoSave);
    userNumber("YearFormat", YearFormat);
  } catch (const IException&) {
    // Settings that cannot be read keep their values.
  }
  return 1;
}

int AMainOptions::saveProfile() {
  try {
    KLVSharedProfile shared(kOptionsFile);
    shared.load();
    if (auto* frame = dynamic_cast<IFrameWindow*>(MainProgram ? MainProgram->getMainWindow() : nullptr))
      saveWindowColor(frame);
    bool stored = StoreKey(shared, "Version", Number(Version)) &&
                  StoreKey(shared, "CountSinceLastBackup", Number(CountSinceLastBackup)) &&
                  StoreKey(shared, "BackupDirectory", BackupDirectory) &&
                  StoreKey(shared, "BackupReminderFrequency", Number(BackupReminderFrequency.value)) &&
                  StoreKey(shared, ColorKey(defaultSettings),
                           Number(static_cast<long>(defaultSettings.color.asRGBLong()))) &&
                  StoreKey(shared, ColorKey(folderSettings), Number(static_cast<long>(folderSettings.color.asRGBLong())));
    // A data directory that cannot be written has been told of once; the
    // user's own preferences are still kept.
    if (!stored || (shared.save() != RC_OK && !KLVFile::inReadOnlyDirectory(kOptionsFile)))
      throw IAccessError("options.dbo");
    IProfile user = IProfile::userProfile();
    user.addOrReplaceElementWithKey("DefaultPrinter", DefaultPrinter, kProfileApp);
    user.addOrReplaceElementWithKey("ExperienceLevel", ExperienceLevel.value, kProfileApp);
    user.addOrReplaceElementWithKey("DefaultModemPort", DefaultModemPort, kProfileApp);
    user.addOrReplaceElementWithKey("DefaultModemPrefix", DefaultModemPrefix, kProfileApp);
    user.addOrReplaceElementWithKey("DateFormat", DateFormat.value, kProfileApp);
    user.addOrReplaceElementWithKey("AutoSave", AutoSave.value, kProfileApp);
    user.addOrReplaceElementWithKey("YearFormat", YearFormat.value, kProfileApp);
  } catch (const IException&) {
    KLVMsg::userMsg(kProfileNotUpdated, KLVStyle::notice, MainProgram ? MainProgram->getMainWindow() : nullptr);
  }
  return 1;
}

AWindowSettings* AMainOptions::settingsFor(IFrameWindow* frame) {
  const unsigned long id = frame->id();
  if (id == 5116 || id == 5117) return nullptr;
  return id == 300 || id == 5300 ? &folderSettings : &defaultSettings;
}

int AMainOptions::setWindowColor(IFrameWindow* frame) {
  if (!frame || !frame->isValid()) return 0;
  AWindowSettings* s = settingsFor(frame);
  if (!s) return 0;
  IColor color = IsBlack(s->color) ? DefaultColorOf(*s) : s->color;
  if (!IsBlack(color)) ColoredPart(frame)->setBackgroundColor(color);
  return 0;
}

int AMainOptions::saveWindowColor(IFrameWindow* frame) {
  if (!frame || !frame->isValid()) return 0;
  AWindowSettings* s = settingsFor(frame);
  if (!s) return 0;
  IColor color = ColoredPart(frame)->backgroundColor();
  s->color = color == DefaultColorOf(*s) || IsBlack(color) ? IColor(0, 0, 0) : color;
  return 0;
}

int BackupReminderStarts(long frequency) {
  switch (frequency) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 10;
    default: return 0;
  }
}

bool IsBackupDue(const AMainOptions* options) {
  int starts = options ? BackupReminderStarts(options->BackupReminderFrequency.value) : 0;
  return starts > 0 && options->CountSinceLastBackup >= starts;
}

void ApplyOptions(KLVProgram* program, const AMainOptions& options) {
  const int32_t date = options.DateFormat.value;
  KLVDate::setDefaultFormat(date == 1   ? KLVDate::monthDayYear
                            : date == 2 ? KLVDate::dayMonthYear
                            : date == 4 ? KLVDate::yearMonthDay
                                        : KLVDate::dayMonYear);
  const int32_t year = options.YearFormat.value;
  KLVDate::setDefaultYearFormat(year == 1 ? KLVDate::twoDigits
                                : year == 2 ? KLVDate::fourDigits
                                            : KLVDate::twoDigitsInCentury);
  if (!program) return;
  program->setModemPort(options.DefaultModemPort);
  program->setModemPrefix(options.DefaultModemPrefix);
  program->setAutoSave(options.AutoSave.value);
}
