// KLVRecPresenter: how a record window shows a record, reads it back, tells
// whether it was changed and saves it before leaving it. The record itself
// knows nothing of windows: its class is paired with a presenter here, and the
// windows ask that presenter. A record with a definition goes through the
// window's current view; one without walks its own control table.
#pragma once
#include <typeinfo>

class KLVRec;
class KLVRecBrowse;

class KLVRecPresenter {
public:
  // autoSave options: ask before saving a changed record; save a new record
  // without asking and leave a stored one; save a new record without asking
  // and ask for a stored one.
  enum autoSaveOptions : int { AUTOSAVE_ASK = 0, AUTOSAVE_NEW_ONLY = 4, AUTOSAVE_NEW_SILENT = 8 };

  virtual ~KLVRecPresenter() = default;

  // The controls of a record without a definition, made in the window and let
  // go of when the window closes; 0.
  virtual int initControls(KLVRec* rec, KLVRecBrowse* window);
  virtual int finishControls(KLVRec* rec);
  // Told when a record window takes the record and when it leaves it; 0.
  virtual int startBrowsing(KLVRec* rec, KLVRecBrowse* window);
  virtual int endBrowsing(KLVRec* rec);
  // The record into the window's controls, back out of them, and whether they differ.
  virtual int displayRec(KLVRec* rec, KLVRecBrowse* window);
  virtual int loadRecFromDisplay(KLVRec* rec, KLVRecBrowse* window);
  virtual int hasRecChanged(KLVRec* rec, KLVRecBrowse* window);
  // Before the window leaves the record: 0 to go on, -10006 to stay, -11008
  // after a save when reportSave is not 0. Without a window the record saves itself.
  virtual int autoSave(KLVRec* rec, KLVRecBrowse* window, int command, autoSaveOptions option, int reportSave);

  // The presenter registered for rec's class, else the generic one.
  static KLVRecPresenter& of(KLVRec* rec);
};

// Pairs the records of one class (exactly that class, not those derived from
// it) with a presenter while the registration lives: a library registers its
// record classes by static objects, which also go when it is unloaded. The
// class is told by its type object, so that the same class built into two
// libraries (a plug-in and a test program that links its code) keeps two
// pairings, each for the records its own code makes.
class KLVRecPresenterRegistration {
public:
  KLVRecPresenterRegistration(const std::type_info& recordClass, KLVRecPresenter& presenter);
  ~KLVRecPresenterRegistration();
  KLVRecPresenterRegistration(const KLVRecPresenterRegistration&) = delete;
  KLVRecPresenterRegistration& operator=(const KLVRecPresenterRegistration&) = delete;
};
