// What the item windows take from the select lists, which are built apart:
// each hook is set by the select lists when the items library starts; while
// one is null the windows fall back as noted.
#pragma once

class IWindow;
class KLVControl;
class KLVItemSearch;
class KLVRecView;
class KLVRecContainer;

struct KLVBrowseHooks {
  // The folder list of the Categorize window: a select list of the folders
  // (type 5) that loads outside any view, made on parent with that id and
  // loading from the first folder. Null: a plain list of the folder records.
  KLVRecContainer* (*makeFolderList)(IWindow* parent, unsigned long id) = nullptr;
  // Reloads a view's select list from its first row when it lists links (its
  // list type is 1): in the background when the list loads so. Null: no reload.
  void (*reloadLinkList)(KLVControl* selectList) = nullptr;
  // The search a find view's controls describe, over recType (0: the view's
  // type); the caller owns it. Null: every record of recType.
  // Reloads a view's contents list when the view's search differs from the
  // one it shows (loadingInfo: the text that tells of the load, may be null).
  // Null: the list is not refreshed.
  void (*refreshFromSearch)(KLVControl* list, KLVRecView* view, KLVControl* loadingInfo) = nullptr;
  KLVItemSearch* (*makeSearchFromFindView)(KLVRecView* view, unsigned long recType, bool emptyFieldsOrder) = nullptr;
};

KLVBrowseHooks& BrowseHooks();
