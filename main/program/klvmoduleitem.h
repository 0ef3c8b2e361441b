// The program's own item type "Module" (type 23): two texts, a module and a
// function, shown in view 14320.
#pragma once
#include "item.h"
#include "klvbuiltinviews.h"

class AModuleItem : public KLVItem {
public:
  explicit AModuleItem(KLVItemDef* def = nullptr) : KLVItem(def) {}
  KLVRec* newEmptyRec() override { return new AModuleItem; }
  virtual KLVRec* newModuleItem() { return new AModuleItem; }

  KLVString module;
  KLVString function;
};

class AModuleRecView : public ABuiltInView {
public:
  AModuleRecView(KLVModule* module, unsigned long viewId, KLVRecDef* def) : ABuiltInView(viewId, module, def) {}
  int initControls(KLVViewWindow* window) override;

  KLVEntryField* moduleField = nullptr;     // deleted with the window
  KLVEntryField* functionField = nullptr;
};

constexpr unsigned long MODULE_VIEW_ID = 14320;

KLVItemDef* ConstructModuleItemDef(KLVModule* module, unsigned long type, KLVDb* db);
