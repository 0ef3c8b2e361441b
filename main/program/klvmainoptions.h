// AMainOptions: the program's settings. Those of the data directory live in
// options.dbo (shared by every user of it), the personal ones in the user's
// profile under the application "Quorvale". The object also remembers the
// background colour of two kinds of frame windows.
#pragma once
#include "icolor.h"
#include "klvint.h"
#include "klvstring.h"
#include "profile.h"

class KLVProgram;

// The colour of one kind of frame window.
struct AWindowSettings {
  KLVString name;
  long systemDefault;       // 1: the default is the system's dialog background
  IColor color{0, 0, 0};    // black: not set
  IColor defaultColor{0, 0, 0};
};

class AMainOptions : public KLVProfileOptions {
public:
  // The defaults; a missing options.dbo marks the first run and asks 14055
  // (Cancel sets *cancelled). loadNow loads unless cancelled.
  AMainOptions(int* cancelled, int loadNow);

  // Each key is read on its own: a missing or unreadable one keeps its value.
  // Returns 1.
  int loadProfile() override;
  // Writes every setting; a failure shows message 15052. Returns 1.
  int saveProfile() override;
  int setWindowColor(IFrameWindow* frame) override;
  int saveWindowColor(IFrameWindow* frame) override;

  AWindowSettings defaultSettings{"Default", 1};
  AWindowSettings folderSettings{"Folder", 0};
  long CountSinceLastBackup = 0;
  long Version = 110;
  KLVString DefaultPrinter;
  KLVString BackupDirectory{"BACKUP"};
  KLVInt BackupReminderFrequency{2, 32, 1, 2};
  KLVInt ExperienceLevel{1, 32, 1, 1};
  KLVInt DateFormat{1, 32, 1, 1};
  KLVInt YearFormat{3, 32, 1, 3};
  KLVString DefaultModemPort{"COM2"};
  KLVString DefaultModemPrefix;
  KLVInt AutoSave{1, 32, 1, 1};
  long firstRun = 0;

  // The settings of a frame window by its id; null for 5116 and 5117.
  AWindowSettings* settingsFor(IFrameWindow* frame);
};

// The number of start-ups after which a backup is due, 0 for never.
int BackupReminderStarts(long frequency);
// Whether the options' count of start-ups since the last backup calls for one.
bool IsBackupDue(const AMainOptions* options);
// Puts the date and year formats into effect and gives the program object the
// modem port, modem prefix and auto-save setting.
void ApplyOptions(KLVProgram* program, const AMainOptions& options);
