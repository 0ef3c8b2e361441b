// The browse button bar: the set of buttons the window flags choose, in one
// row, with faces of three sizes.
#include "iwindowext.h"
#include "recedit.h"

// One row of the face table. The pointer to member says which button of the bar the row fills, so
// makeButton can store a new button, and faceOf can match an existing one, without a case for
// each.
struct KLVBrowseButtonBar::Face {
  IGraphicPushButton* KLVBrowseButtonBar::*member;
  unsigned long command;
  const char* caption;   // null: none
  unsigned long faces[3];   // small, normal, large
};

namespace {
using Bar = KLVBrowseButtonBar;

// The enumerators index the faces table, so both must keep the same order. findFirst_ to advanced_
// must stay one unbroken run because faceOf tests them as a range, and count_ must stay last
// because it sizes the table.
enum Which {
  first_, previous_, next_, last_, addEdit_, printOrdinary_, save_, saveToFolder_, quit_, quitFind_,
  findFirst_, findPrevious_, findNext_, findLast_, list_, folder_, advanced_, printPrint_, printToScreen_,
  previousMonth_, previousDay_, nextDay_, nextMonth_, count_
};
}  // namespace

namespace {
// Member and command do not always single out one row: Quit and Print each have two, which faceOf
// tells apart by row index and flags. The calendar rows at the end reuse the members and faces of
// the navigation rows but carry their own commands.
const Bar::Face faces[count_] = {
    {&Bar::first, KLVCMD_FIRST, nullptr, {110, 63, 90}},
    {&Bar::previous, KLVCMD_PREVIOUS, nullptr, {111, 64, 91}},
    {&Bar::next, KLVCMD_NEXT, nullptr, {112, 65, 92}},
    {&Bar::last, KLVCMD_LAST, nullptr, {113, 66, 93}},
    {&Bar::addEdit, KLVCMD_APPEND, "~Add/Edit", {116, 70, 97}},
    {&Bar::print, KLVCMD_PRINT, "~Print", {117, 71, 98}},
    {&Bar::save, KLVCMD_SAVE, "~Save", {115, 69, 96}},
    {&Bar::saveToFolder, KLVCMD_SAVE_TO_FOLDER, "Sa~ve to Folder", {118, 72, 99}},
    {&Bar::quit, KLVCMD_QUIT, "~Quit", {114, 68, 95}},
    {&Bar::quit, KLVCMD_QUIT, "~Quit", {132, 68, 95}},
    {&Bar::first, KLVCMD_FIRST, nullptr, {121, 75, 102}},
    {&Bar::previous, KLVCMD_PREVIOUS, nullptr, {122, 76, 103}},
    {&Bar::next, KLVCMD_NEXT, nullptr, {123, 77, 104}},
    {&Bar::last, KLVCMD_LAST, nullptr, {124, 78, 105}},
    {&Bar::list, KLVCMD_LIST, nullptr, {125, 79, 106}},
    {&Bar::folder, KLVCMD_FOLDER, nullptr, {126, 80, 107}},
    {&Bar::advanced, KLVCMD_ADVANCED, nullptr, {127, 81, 108}},
    {&Bar::print, KLVCMD_PRINT, "~Print", {120, 74, 101}},
    {&Bar::printToScreen, KLVCMD_PRINT_TO_SCREEN, "Print to ~Screen", {119, 73, 100}},
    {&Bar::first, KLVCMD_PREVIOUS_MONTH, nullptr, {110, 63, 90}},
    {&Bar::previous, KLVCMD_PREVIOUS_DAY, nullptr, {111, 64, 91}},
    {&Bar::next, KLVCMD_NEXT_DAY, nullptr, {112, 65, 92}},
    {&Bar::last, KLVCMD_NEXT_MONTH, nullptr, {113, 66, 93}},
};

const Bar::Face* table(int which) { return &faces[which]; }

// The face of a button that is in the bar, by the set it belongs to.
const Bar::Face* faceOf(const Bar& bar, IGraphicPushButton* Bar::*member, unsigned long command) {
  // The flags rank as in the constructor: closing at once comes before the find set, and the find
  // set before the print set.
  bool find = (bar.flags & KLVBROWSE_FIND_SET) && !(bar.flags & KLVBROWSE_CLOSE_AT_ONCE);
  bool printSet = (bar.flags & KLVBROWSE_PRINT_SET) && !(bar.flags & (KLVBROWSE_CLOSE_AT_ONCE | KLVBROWSE_FIND_SET));
  for (int i = 0; i < count_; ++i) {
    const Bar::Face& f = faces[i];
    if (f.member != member || f.command != command) continue;
    bool findFace = i >= findFirst_ && i <= advanced_;
    // Exactly one of the two Quit rows passes these tests. With the find set the first is skipped
    // and the second returned; otherwise the first is returned.
    if (i == quit_ && find) continue;
    if (i == quitFind_ && !find) continue;
    // Advanced lies inside the find range, but the print set shows it too, so it is exempt from
    // this test.
    if (findFace && !find && i != advanced_) continue;
    if ((i == printOrdinary_ && printSet) || (i == printPrint_ && !printSet)) continue;
    return &f;
  }
  return nullptr;
}

IGraphicPushButton::Style buttonStyle() { return IGraphicPushButton::defaultStyle(); }
}  // namespace

// The button's window id is its command, which reface later uses to look the row up again. The
// member is simply overwritten, so a caller replacing a button must delete the old one first.
// level indexes the three faces and must be 0 to 2.
IGraphicPushButton* KLVBrowseButtonBar::makeButton(const Face& face, int level) {
  auto* b = new IGraphicPushButton(face.command, this, this, IResourceId(face.faces[level]), IRectangle(), buttonStyle());
  b->setAutoDeleteObject(true);
  // The face paints the caption; the text carries the mnemonic.
  IShowFaceOnly(*b);
  if (face.caption) b->setText(face.caption);
  this->*face.member = b;
  return b;
}

KLVBrowseButtonBar::KLVBrowseButtonBar(unsigned long id, IWindow* owner, unsigned long flags)
    : ISetCanvas(id, owner, owner, IRectangle(), ISetCanvas::defaultStyle()), owner(owner),
      showNavigation((flags & KLVBROWSE_NO_NAVIGATION) ? 0 : 1), flags(static_cast<uint32_t>(flags)) {
  setBackgroundColor(IColor(128, 128, 128));
  setMargin(ISize(0, 0));
  setPad(ISize(0, 0));
  auto add = [this](int which) { makeButton(*table(which), buttonSize); };
  // These four go in front of whichever set follows and are stored in first, previous, next and
  // last. Together with KLVBROWSE_CLOSE_AT_ONCE they and Quit make up the whole bar.
  if (flags & KLVBROWSE_CALENDAR_DAY)
    for (int w : {previousMonth_, previousDay_, nextDay_, nextMonth_}) add(w);
  // Only the first matching branch builds its set, and each branch adds a Quit button, on which
  // adjustButtonSize depends. The order of the calls is the order of the buttons in the row.
  if (flags & KLVBROWSE_CLOSE_AT_ONCE) {
    add(quit_);
  } else if (flags & KLVBROWSE_FIND_SET) {
    add(findFirst_);
    if (!(flags & KLVBROWSE_FIND_FIRST_ONLY)) {
      for (int w : {findPrevious_, findNext_, findLast_, list_, folder_}) add(w);
      if (!(flags & KLVBROWSE_NO_ADVANCED)) add(advanced_);
    }
    add(quitFind_);
  } else if (flags & KLVBROWSE_PRINT_SET) {
    add(printPrint_);
    add(printToScreen_);
    if (!(flags & KLVBROWSE_NO_ADVANCED)) add(advanced_);
    add(quit_);
  } else {
    if (showNavigation)
      for (int w : {first_, previous_, next_, last_, addEdit_}) add(w);
    if (flags & KLVBROWSE_PRINT) add(printOrdinary_);
    add(save_);
    if (flags & KLVBROWSE_SAVE_TO_FOLDER) add(saveToFolder_);
    add(quit_);
    // Only the ordinary set can have the information text, so other code must test info for null.
    // It is created after Quit and therefore stands behind it.
    if (!(flags & KLVBROWSE_NO_INFO_TEXT)) {
      info = new IStaticText(KLVRecBrowse::infoTextId, this, this, IRectangle(), IStaticText::defaultStyle());
      info->setAutoDeleteObject(true);
      info->setForegroundColor(IColor(255, 255, 255));
    }
  }
  setTabGroupStart();
  setAutoDeleteObject(true);
}

KLVBrowseButtonBar::~KLVBrowseButtonBar() = default;

// Makes one button the tab stop and group start of the row. The choice falls back along the
// buttons that may be missing: without navigation the ordinary set starts at Save.
void KLVBrowseButtonBar::setTabGroupStart() {
  IGraphicPushButton* start = nullptr;
  if (flags & KLVBROWSE_CLOSE_AT_ONCE) start = first ? first : quit;
  else if (flags & KLVBROWSE_FIND_SET) start = first;
  else if (flags & KLVBROWSE_PRINT_SET) start = print;
  else start = first ? first : save ? save : quit;
  if (start) {
    start->enableTabStop();
    start->enableGroup();
  }
}

// Picks the face size for the current bar width and font. It moves at most one level down and then
// at most one level up, and rebuilds the buttons only when the outcome differs from the present
// size.
int KLVBrowseButtonBar::adjustButtonSize() {
  int level = buttonSize;
  if (!quit) return 0;
  long width = size().width();
  // Where the right edge of the information text (or of Quit) lies when every
  // window of the row has its own size: the row may already be squeezed.
  long right = 0;
  for (IGraphicPushButton* Bar::*m : {&Bar::first, &Bar::previous, &Bar::next, &Bar::last, &Bar::addEdit, &Bar::print,
                                      &Bar::save, &Bar::saveToFolder, &Bar::list, &Bar::folder, &Bar::printToScreen,
                                      &Bar::advanced, &Bar::quit})
    if (IGraphicPushButton* b = this->*m) right += b->size().width();
  long needed = right;
  if (info) {
    long infoWidth = info->minimumSize().width();
    // The information text may lose a third of its minimum width before the buttons have to
    // shrink. With buttons totalling 600 and a text of 300, needed is 600 + 300 - 99 = 801, so a
    // bar 750 wide steps from level 2 to 1, or from 1 to 0.
    needed = static_cast<long>(right + infoWidth - 0.33 * infoWidth);
  }
  if (width < needed) level = level == 2 ? 1 : 0;
  if (info) {
    float c = static_cast<float>(IAverageCharWidth(*info));
    // The Quit button is as large as its face and frame need.
    float q = static_cast<float>(quit->size().width());
    // Compares the character width of the information text with the width of Quit. At c = 6 the
    // left side is 68 / q: a Quit of 50 gives 1.36 and asks for larger faces, one of 60 gives 1.13
    // and does not. This works on the level the width test left, so it can take back a step down.
    if (q > 0 && 68.0f / 6.0f * c / q > 1.2f) level = level == 0 ? 1 : 2;
  }
  if (level != buttonSize) reface(level);
  return 0;
}

// Replaces each existing button by a new one with the face of the given level. Painting is held
// back until the row is complete, and buttonSize is updated last.
void KLVBrowseButtonBar::reface(int level) {
  disableUpdate();
  static IGraphicPushButton* KLVBrowseButtonBar::* const printOrder[] = {
      &Bar::print, &Bar::printToScreen, &Bar::advanced, &Bar::quit};
  static IGraphicPushButton* KLVBrowseButtonBar::* const findOrder[] = {
      &Bar::first, &Bar::previous, &Bar::next, &Bar::last, &Bar::list, &Bar::folder, &Bar::advanced, &Bar::quit};
  static IGraphicPushButton* KLVBrowseButtonBar::* const ordinaryOrder[] = {
      &Bar::first, &Bar::previous, &Bar::next, &Bar::last, &Bar::addEdit, &Bar::print, &Bar::save, &Bar::saveToFolder,
      &Bar::quit};
  std::vector<IGraphicPushButton* KLVBrowseButtonBar::*> order;
  if (flags & KLVBROWSE_PRINT_SET) order.assign(std::begin(printOrder), std::end(printOrder));
  else if (flags & KLVBROWSE_FIND_SET) order.assign(std::begin(findOrder), std::end(findOrder));
  else order.assign(std::begin(ordinaryOrder), std::end(ordinaryOrder));
  for (auto member : order) {
    IGraphicPushButton* old = this->*member;
    if (!old) continue;
    // The id and text must be read before the old button is deleted. The id also separates a
    // calendar button from a navigation button held in the same member.
    unsigned long id = old->id();
    IString text = old->text();
    const Face* face = faceOf(*this, member, id);
    delete old;
    // Cleared so that no dangling pointer remains if no face was found and the loop moves on.
    this->*member = nullptr;
    if (!face) continue;
    IGraphicPushButton* b = makeButton(*face, level);
    // The old text survives only on buttons whose row has no caption; otherwise the caption
    // replaces it.
    b->setText(text);
    if (face->caption) b->setText(face->caption);
  }
  // The new buttons were created after the information text, so the text has to be moved back
  // behind Quit.
  if (info && quit) IMoveBehind(*info, quit);
  IGraphicPushButton* start = nullptr;
  if (flags & KLVBROWSE_PRINT_SET) start = print;
  else start = first ? first : save ? save : quit;
  // The tab stop and group start went with the deleted button and must be set on its successor.
  if (start) {
    start->enableTabStop();
    start->enableGroup();
  }
  enableUpdate();
  refresh();
  buttonSize = static_cast<uint8_t>(level);
}
