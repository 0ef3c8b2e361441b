// KLVProgram: the program object. One exists per run; the main program makes it
// (as its own subclass) and hands it to every library's initialiser.
#pragma once
#include <atomic>
#include "klvstring.h"

class IWindow;
class IHelpWindow;
class KLVProfileOptions;
class KLVPrinter;

class KLVProgram {
public:
  // Operating-system type; 0 means "not given" and is stored as 1.
  using OSType = unsigned char;
  // The texts below hold at most this many bytes (cut on a character boundary).
  static constexpr size_t maxTextLength = 255;

  KLVProgram();
  // Virtual so that deleting through the base pointer every library holds is sound.
  virtual ~KLVProgram();
  KLVProgram(const KLVProgram&) = delete;
  KLVProgram& operator=(const KLVProgram&) = delete;

  // Shows the product-information window: as the start-up logo when asLogo is not 0,
  // else as an ordinary modeless window. Returns the platform's answer.
  virtual int showProductInfo(int asLogo) = 0;

  void setOS(OSType type) { osType_ = type == 0 ? 1 : type; }
  OSType getOS() const { return osType_; }

  const KLVString& getProgramPath() const { return programPath_; }
  void setProgramPath(const IString& path) { programPath_ = cut(path); }
  const KLVString& getTitle() const { return title_; }
  void setTitle(const IString& title) { title_ = cut(title); }
  const KLVString& getModemPort() const { return modemPort_; }
  void setModemPort(const IString& port) { modemPort_ = cut(port); }
  const KLVString& getModemPrefix() const { return modemPrefix_; }
  void setModemPrefix(const IString& prefix) { modemPrefix_ = cut(prefix); }

  KLVProfileOptions* getOptions() const { return options_; }
  void setOptions(KLVProfileOptions* options) { options_ = options; }

  int isMultiUser() const { return multiUser_; }
  void setMultiUser(int multiUser) { multiUser_ = multiUser; }

  IWindow* getMainWindow() const { return mainWindow_; }
  void setMainWindow(IWindow* window) { mainWindow_ = window; }
  // The window that owns the program's message boxes: the main window's owner
  // when it has one, else the main window; null while there is no main window.
  IWindow* getOwnerWindow() const;

  IHelpWindow* getHelpWindow() const { return helpWindow_; }
  void setHelpWindow(IHelpWindow* help) { helpWindow_ = help; }

  // Wait-pointer state. The count may be raised and lowered from any thread; the
  // caller that raises it to 1 saves the current pointer and shows the wait pointer,
  // the one that lowers it to 0 or below restores the saved pointer.
  unsigned long getSavedPointer() const { return savedPointer_; }
  void setSavedPointer(unsigned long pointer) { savedPointer_ = pointer; }
  long raiseWaitCount() { return ++waitCount_; }   // the new count
  long lowerWaitCount() { return --waitCount_; }
  long getWaitCount() const { return waitCount_; }

  KLVPrinter* getDefaultPrinter() const { return defaultPrinter_; }
  void setDefaultPrinter(KLVPrinter* printer) { defaultPrinter_ = printer; }

  int getToolBarFlag() const { return toolBar_; }
  void setToolBarFlag(int flag) { toolBar_ = flag; }
  int getUseLockFile() const { return useLockFile_; }
  void setUseLockFile(int flag) { useLockFile_ = flag; }
  int getAutoSave() const { return autoSave_; }
  void setAutoSave(int flag) { autoSave_ = flag; }

private:
  static KLVString cut(const IString& text);

  KLVString programPath_;
  KLVString title_;
  KLVProfileOptions* options_ = nullptr;
  KLVString modemPort_;
  KLVString modemPrefix_;
  int multiUser_ = 0;
  IWindow* mainWindow_ = nullptr;
  IHelpWindow* helpWindow_ = nullptr;
  unsigned long savedPointer_ = 0;
  std::atomic<long> waitCount_{0};
  KLVPrinter* defaultPrinter_ = nullptr;
  int toolBar_ = 1;
  int useLockFile_ = 0;
  OSType osType_ = 1;
  int autoSave_ = 1;
};
