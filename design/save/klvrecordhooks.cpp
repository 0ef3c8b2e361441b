// The record hook of the design window: every save stores the design size
// and the positions relative to the view frame; a new report gets its icons.
#include "klvdesignbrowse.h"
#include "klvviewicons.h"

int ADesignBrowse::prepareRecordForSave(KLVRec* rec) {
  ADesignView* view = designView();
  auto* record = dynamic_cast<AItemViewItem*>(rec);
  if (!view || !record || view->viewRecord() != record) return 0;
  // Positions follow the windows, never an earlier rebase.
  if (surfaceHandler) surfaceHandler->storeMovedControls(view);
  record->width.value = static_cast<int32_t>(view->viewFrameRect.width());
  record->height.value = static_cast<int32_t>(view->viewFrameRect.height());
  view->offsetControlDefs(-view->lowerLeftMargin.width(), -view->viewFrameRect.bottom());
  return 0;
}

int ADesignBrowseHandler::beforeSave(KLVRec* record, int) { return browse ? browse->prepareRecordForSave(record) : 0; }

int ADesignBrowseHandler::afterSave(KLVRec* record, int, int wasNew) {
  auto* view = dynamic_cast<AItemViewItem*>(record);
  if (!view || !browse) return 0;
  // The shown record goes on in design-window positions, as its windows stand.
  if (ADesignView* design = browse->designView(); design && design->viewRecord() == view && browse->surfaceHandler)
    browse->surfaceHandler->storeMovedControls(design);
  // A new report (never a view) gets its icons in the two report folders.
  if ((wasNew & 1) && view->isReport) {
    AddToDesignReportFolder(view);
    AddToReportFolder(view);
  }
  if (DesignBuild.tellAfterSave) DesignBuild.tellAfterSave(view, browse);
  return 0;
}
