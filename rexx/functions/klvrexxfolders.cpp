// Folder maintenance: the icons of the folder in "Cur" when folders move
// between item databases: shifted item numbers, merged icons, deleted icons and
// changed item numbers.
#include <vector>
#include "folder.h"
#include "item.h"
#include "klvdefbuild.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrexxfunctions.h"

namespace {
// Item numbers up to this name the records every item database holds alike.
constexpr int32_t lastSystemRecNum = 56;

std::vector<AFolderSubItem*> Icons(AFolder* folder) {
  std::vector<AFolderSubItem*> icons;
  for (int n = 1; n <= folder->icons.numItems; ++n)
    if (auto* icon = dynamic_cast<AFolderSubItem*>(folder->icons.item(n))) icons.push_back(icon);
  return icons;
}

// Icons viewing or browsing a record of the database itself follow it by shift.
void Shift(AFolderSubItem* icon, int32_t shift) {
  KLVFunctionOptions& o = icon->functionOptions;
  const int f = o.functionId.value;
  if ((f == viewItemFunction || f == browseItemsFunction) && o.itemNum.value > lastSystemRecNum)
    o.itemNum.value += shift;
}

// The folder numbered so in the target database (the output one, else the
// item database), or null when it is none or the output database named could
// not be opened. Owned by the caller.
AFolder* LoadTargetFolder(RexxGlobals& g, long recNum) {
  KLVItemDef* def = RunItemDb(&g, 1);
  if (!def || recNum <= 0) return nullptr;
  KLVRec* rec = def->getItem(static_cast<unsigned long>(recNum), nullptr, 0, 0);
  auto* folder = dynamic_cast<AFolder*>(rec);
  if (folder && folder->recType() == FOLDER_ITEM_TYPE) return folder;
  delete rec;
  return nullptr;
}

// Adds to target every icon of from that it holds no match of: false when the
// target took no more (reported by the folder).
bool MergeInto(AFolder* target, AFolder* from) {
  for (AFolderSubItem* icon : Icons(from)) {
    if ((icon->flags & RECFLAG_DELETED) || target->findMatchingFolderSubItem(icon)) continue;
    AFolderSubItem* copy = target->addFolderIcon(newItem, icon->text, icon->iconFile, icon->bits.value,
                                                 icon->iconNum.value);
    if (!copy) return false;
    copy->functionOptions = icon->functionOptions;
    copy->save();
  }
  return true;
}
}  // namespace

REXX_FUNCTION(MergeFolders) {
  static const RexxRule rule{2, true, 1, true};
  return RunRexxFunction("MergeFolders", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long recNum = 0, shift = 0;
    if (!c.number(1, recNum) || !c.number(2, shift)) return 0;
    if (!RunItemDb(&g, 1)) {
      KLVMsg::userMsg("Error in MergeFolders.  The output database is not open.", KLVStyle::failure, nullptr);
      return 0;
    }
    AFolder* target = LoadTargetFolder(g, recNum);
    if (!target) {
      KLVMsg::userMsg("Error in MergeFolders.  The output record type is not a Folder.", KLVStyle::failure, nullptr);
      return 0;
    }
    AFolder* folder = CurFolder(g, c.name);
    if (!folder) {
      delete target;
      return 0;
    }
    const std::vector<AFolderSubItem*> icons = Icons(folder);
    std::vector<int32_t> before;
    for (AFolderSubItem* icon : icons) {
      before.push_back(icon->functionOptions.itemNum.value);
      Shift(icon, static_cast<int32_t>(shift));
    }
    if (MergeInto(target, folder)) {
      for (AFolderSubItem* icon : icons) icon->save();
      SaveIntoOutputDb(&g, target);
    } else {
      // A folder that cannot take them all is left as it was, and so is "Cur".
      for (size_t i = 0; i < icons.size(); ++i) icons[i]->functionOptions.itemNum.value = before[i];
    }
    delete target;
    return 0;
  });
}

REXX_FUNCTION(ShiftFolderSubItems) {
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("ShiftFolderSubItems", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           long shift = 0;
                           if (!c.number(1, shift)) return 0;
                           AFolder* folder = CurFolder(g, c.name);
                           if (!folder) return 0;
                           for (AFolderSubItem* icon : Icons(folder)) {
                             Shift(icon, static_cast<int32_t>(shift));
                             icon->save();
                           }
                           return 0;
                         });
}

REXX_FUNCTION(DeleteIconFromFolder) {
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("DeleteIconFromFolder", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           AFolder* folder = CurFolder(g, c.name);
                           if (folder) c.set(DeleteFolderIcon(folder, c.arg(1)) ? "TRUE" : "FALSE");
                           return 0;
                         });
}

REXX_FUNCTION(ChangeFolderIconFunctionRecNum) {
  static const RexxRule rule{2, true, 1, true};
  return RunRexxFunction("ChangeFolderIconFunctionRecNum", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           long recNum = 0;
                           if (!c.number(2, recNum)) return 0;
                           AFolder* folder = CurFolder(g, c.name);
                           if (!folder) return 0;
                           AFolderSubItem* icon = folder->findFolderSubItemGivenName(c.arg(1));
                           if (icon) {
                             icon->functionOptions.itemNum.value = static_cast<int32_t>(recNum);
                             icon->save();
                           }
                           c.set(icon ? "TRUE" : "FALSE");
                           return 0;
                         });
}
