// Text that fits: every dialog template of the resource libraries and every
// view of a new database, opened in the running program with sample texts in
// its empty fields, shows each text of its controls whole in the font the
// control draws with. The run prints what it opened and what it found cut.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include "browse.h"
#include "folder.h"
#include "function.h"
#include "iexcept.h"
#include "iframe.h"
#include "iresid.h"
#include "item.h"
#include "klvctlvalue.h"
#include "klvdate.h"
#include "klvduration.h"
#include "klvformat.h"
#include "klvnumber.h"
#include "klvtime.h"
#include "klvitemwindows.h"
#include "klvprintwindow.h"
#include "recedit.h"
#include "textroom.h"
#include "viewitem.h"
#include "program_fixture.h"

using namespace maintest;

namespace {

const char* const kSample = "Lindqvist Bergen gjpqy \xC3\x85\xC3\xA9";   // "... Åé"

// The libraries whose resource scripts hold dialog templates; a template that
// two libraries carry is opened from the first.
const char* const kLibraries[] = {"KLVOOR01", "KLVOOX01", "KLVOOD01", "KLVOOT01", "KLVOOV01"};

// Windows whose pictures are looked at, by dialog template or view name.
const std::set<std::string> kPictured = {"18030", "18032", "5186", "10820", "Individual", "Name Information", "Contacts Contents",
                                         "Print Envelope", "Issue", "Hour"};

struct Survey {
  unsigned long windows = 0, measured = 0, cut = 0;
  unsigned long valueFields = 0;   // entry fields of views made for a fixed form

  // Fills the window's empty fields, measures it and prints what it found.
  void look(IWindow& window, const std::string& what, const std::string& picture) {
    ITesting::fillEmptyFields(window, kSample);
    ITesting::processEventsFor(10);
    unsigned long n = 0;
    std::vector<ITesting::CutText> found = ITesting::cutTexts(window, &n);
    ++windows;
    measured += n;
    cut += found.size();
    std::printf("opened %s: %lu texts, %zu cut\n", what.c_str(), n, found.size());
    for (const ITesting::CutText& c : found)
      std::printf("  cut %s %lu \"%s\": needs %ldx%ld, has %ldx%ld%s\n", c.kind.c_str(), c.id, c.text.c_str(),
                  c.needed.width(), c.needed.height(), c.room.width(), c.room.height(),
                  c.coveredBy ? (", covered by " + std::to_string(static_cast<long>(c.coveredBy))).c_str() : "");
    if (!picture.empty()) {
      // The pictures of each platform apart (offscreen, or xcb on an X display).
      const char* platform = std::getenv("QT_QPA_PLATFORM");
      const std::string folder = PictureDir() + (platform && std::string(platform) == "xcb" ? "textfit-xcb/" : "textfit/");
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(ITesting::writePicture(window, (folder + picture + ".png").c_str()));
    }
  }
};

// The widest texts a value of the field type shows in the program's formats
// (none for free texts): every month, every hour, large signed amounts.
std::vector<IString> WidestValues(int fieldType) {
  std::vector<IString> texts;
  char buffer[256];
  switch (fieldType) {
    case FIELD_TYPE_DATE:
      for (int month = 1; month <= 12; ++month)
        for (int day : {28, 30}) {
          if (day > KLVDate::daysInMonth(month, 2028)) continue;
          KLVDate date(KLVDate::codeOf(day, month, 2028));
          texts.push_back(date.asString());
        }
      break;
    case FIELD_TYPE_TIME:
      for (int hour = 0; hour < 24; ++hour) texts.push_back(KLVTime(KLVTime::firstCode + hour * 60 + 58).asString());
      break;
    case FIELD_TYPE_MONEY:
    case FIELD_TYPE_NUMBER:
      // Amounts of every width up to what a money field holds, with a sign.
      for (double amount = 8.88; amount < 1e6; amount = amount * 10 + 0.08)
        for (double value : {amount, -amount}) {
          if (fieldType == FIELD_TYPE_NUMBER) {
            texts.push_back(KLVNumber(value).asKLVString(KLVNumber::plain, 0));
          } else {
            FormatMoney(0, FORMAT_TO_DIGITS, nullptr, &value, buffer, 12);
            texts.emplace_back(buffer);
          }
        }
      break;
    case FIELD_TYPE_DURATION:
      for (int minutes : {59, 9 * 60 + 59, 99 * 60 + 59, 999 * 60 + 59}) {
        KLVString text;
        KLVDuration::makeFormattedString(text, -minutes, KLVDuration::defaultFormat());
        texts.push_back(text);
      }
      break;
    default:
      break;
  }
  return texts;
}

// The entry fields of the view made for a value of a fixed form, found from
// the field each edits (the view's own record of it, else the record's type),
// each showing every widest value whole.
void LookAtValueFields(Survey& survey, AGeneralItemView& view, KLVRec* rec, const std::string& what) {
  if (!view.viewItem) return;
  for (int pos = 1; pos <= view.viewItem->controls.numItems; ++pos) {
    auto* def = static_cast<AControlDefSubItem*>(view.viewItem->controls.item(pos));
    int type = 0;
    if (def->controlType.value == CONTROL_TYPE_SEARCH_FIELD) {
      type = def->additionalInfo1.value;
    } else if (def->controlType.value == CONTROL_TYPE_ENTRY_FIELD) {
      type = def->fieldType.value;
      if (type == 0 && def->fieldNum.value > 0)
        KLVControlValue::fieldValue(rec, static_cast<unsigned long>(def->fieldNum.value), type);
    }
    const std::vector<IString> values = WidestValues(type);
    KLVControlInfo* info = view.descriptor(pos);
    IWindow* field = info && info->control ? info->control->controlWindow() : nullptr;
    if (values.empty() || !field) continue;
    const std::vector<ITesting::CutText> found = ITesting::cutValues(*field, values);
    survey.measured += values.size();
    survey.cut += found.size();
    for (const ITesting::CutText& c : found)
      std::printf("  cut value of %s, field %lu (type %d) \"%s\": needs %ld, has %ld\n", what.c_str(), c.id, type,
                  c.text.c_str(), c.needed.width(), c.room.width());
    ++survey.valueFields;
  }
}

std::string FileName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return name;
}

// Changes made to show the sample texts are not saved.
IMessageBox::Response DiscardChanges(const ITesting::ShownMessage& m) {
  const unsigned long buttons = m.style & 0xF;
  if (buttons == IMessageBox::yesNoButton.asUnsignedLong() || buttons == IMessageBox::yesNoCancelButton.asUnsignedLong())
    return IMessageBox::no;
  return ITesting::answerDefault(m);
}

void SurveyTemplates(AMainWindow& main, Survey& survey) {
  std::set<unsigned long> seen;
  std::vector<std::unique_ptr<IResourceLibrary>> libraries;
  for (const char* name : kLibraries) {
    auto& lib = libraries.emplace_back(std::make_unique<IResourceLibrary>(name));
    ASSERT_TRUE(lib->isLoaded()) << name;
    for (const IResourceNode& n : lib->script()->statements()) {
      if (n.keyword() != "DIALOG") continue;
      const auto id = static_cast<unsigned long>(n.number(1));
      if (!seen.insert(id).second) continue;
      std::unique_ptr<IFrameWindow> dialog;
      try {
        dialog = std::make_unique<IFrameWindow>(IResourceId(id, *lib), nullptr, &main);
      } catch (const IException& e) {
        ADD_FAILURE() << "dialog " << id << " of " << name << ": " << e.text();
        continue;
      }
      dialog->show();
      const std::string key = std::to_string(id);
      survey.look(*dialog, "dialog " + key + " \"" + n.text(2) + "\" (" + name + ")",
                  kPictured.count(key) ? "dialog-" + key : "");
      dialog.reset();
      ITesting::processEventsFor(1);
    }
  }
  EXPECT_GT(seen.size(), 60u);
}

// The main window and every folder its icons lead to, opened as the user opens them.
void SurveyFolders(AMainWindow& main, Survey& survey) {
  survey.look(main, "main window", "");
  std::vector<AFolderContainer*> pending{main.container};
  std::set<AFolderWindow*> seen;
  while (!pending.empty()) {
    AFolderContainer* container = pending.back();
    pending.pop_back();
    for (unsigned long i = 0; i < container->objectCount(); ++i) {
      auto* icon = static_cast<AFolderIcon*>(container->objectAt(i));
      const int function = icon->functionOptions.functionId.value;
      if (icon->functionOptions.itemType.value != static_cast<int32_t>(FOLDER_ITEM_TYPE) ||
          (function != viewItemFunction && function != browseItemsFunction) || icon->isTemplate())
        continue;
      RunFolderIcon(container, icon);
      AFolderWindow* opened = icon->openWindow;
      if (!opened || !seen.insert(opened).second) continue;
      survey.look(*opened, "folder \"" + icon->text().std() + "\"", "");
      pending.push_back(opened->container);
    }
  }
  EXPECT_GT(seen.size(), 10u);
}

// The visible push buttons under a window with that text.
void FindButtons(IWindow& w, const IString& text, std::vector<IWindow*>& out) {
  for (IWindow* c : w.children()) {
    if (c->isVisible() && c->className() == IString("BUTTON") && c->text() == text) out.push_back(c);
    FindButtons(*c, text, out);
  }
}

// The windows of new sub-items that a record window's "Add New" buttons open,
// each sub-item view once.
void SurveySubItems(IFrameWindow& frame, Survey& survey, std::set<std::string>& seen) {
  std::vector<IWindow*> buttons;
  FindButtons(frame, "Add New", buttons);
  for (IWindow* button : buttons) {
    ITesting::queueModalActions({[&](IFrameWindow& sub) {
      const std::string title = sub.title().std();
      if (seen.insert(title).second) survey.look(sub, "sub-item window \"" + title + "\"", "");
      ITesting::sendCommand(sub, KLVCMD_QUIT);
    }});
    ITesting::mouseClick(*button, IPoint(4, 4));
    ITesting::processEventsFor(20);
  }
  ITesting::queueModalActions({});
}

// Every view record, on a new record of its type in the window the launchers
// open; pictured ones named with the suffix.
void SurveyViews(Survey& survey, unsigned long& views, const std::string& suffix = "") {
  auto* viewDef = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0));
  ASSERT_NE(viewDef, nullptr);
  std::set<std::string> subViews;
  for (unsigned long n = 1; n <= ItemDb->numRecs(); ++n) {
    std::unique_ptr<KLVRec> r(viewDef->getItem(n, nullptr, 0, 1));
    auto* v = dynamic_cast<AItemViewItem*>(r.get());
    if (!v || !r->recDef || r->recDef->recType != VIEW_ITEM_TYPE) continue;
    const std::string name = v->name.std();
    KLVRecDef* anyDef = KLVRecDef::getItemDef(static_cast<unsigned long>(v->recDefNum.value), 0);
    if (!anyDef) {
      std::printf("view %lu \"%s\": no definition %d\n", n, name.c_str(), static_cast<int>(v->recDefNum.value));
      continue;
    }
    // A sub-record type (links) has no records of its own.
    auto* def = dynamic_cast<KLVItemDef*>(anyDef);
    KLVRec* rec = def ? def->getItem(::newItem, nullptr, nullptr, 0, 0) : nullptr;
    if (!rec) {   // a type without records of its own (links)
      std::printf("view %lu \"%s\": no new record of type %d\n", n, name.c_str(), static_cast<int>(v->recDefNum.value));
      continue;
    }
    KLVRecView* view = LoadItemView(n, rec->recDef);
    ASSERT_NE(view, nullptr) << name;
    ++views;
    bool shown = false;
    ITesting::queueModalActions({[&](IFrameWindow& frame) {
      shown = true;
      const std::string what = "view " + std::to_string(n) + " \"" + name + "\"";
      survey.look(frame, what, kPictured.count(name) ? "view-" + FileName(name) + suffix : "");
      if (auto* general = dynamic_cast<AGeneralItemView*>(view)) LookAtValueFields(survey, *general, rec, what);
      SurveySubItems(frame, survey, subViews);
      ITesting::sendCommand(frame, KLVCMD_QUIT);
    }});
    // The options views of printing open in the print window.
    if (name.rfind("Print ", 0) == 0)
      ShowPrintWindow(nullptr, rec, nullptr, view, 0, 0, static_cast<unsigned long>(v->recDefNum.value), 0, nullptr, 0);
    else
      ViewItem(nullptr, rec, nullptr, view, 0, nullptr, 0, 0);
    EXPECT_TRUE(shown) << name;
    delete rec;
  }
}

}  // namespace

TEST(TextFit, EveryTemplateAndViewShowsItsTextsWhole) {
  DataDirectory dir;
  Survey survey;
  unsigned long views = 0;
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [&](AMainWindow& w) {
    // The program's font has the box the stored layouts were made for: views
    // keep their designed height and about their width.
    EXPECT_EQ(KLVSystemInfo::verticalScale(), 1.0);
    EXPECT_GE(KLVSystemInfo::horizontalScale(), 1.0);
    EXPECT_LT(KLVSystemInfo::horizontalScale(), 1.1);
    ITesting::setMessageResponder(DiscardChanges);
    SurveyFolders(w, survey);
    SurveyTemplates(w, survey);
    SurveyViews(survey, views);
    // Dates with the month's name (05-MAR-96) are wider than in digits.
    const KLVDate::Formats format = KLVDate::defaultFormat();
    KLVDate::setDefaultFormat(KLVDate::dayMonYear);
    unsigned long again = 0;
    SurveyViews(survey, again, "-dd-MMM-yy");
    KLVDate::setDefaultFormat(format);
    ITesting::setMessageResponder(ITesting::answerDefault);
  });
  ASSERT_TRUE(r.started);
  std::printf("%lu windows, %lu texts measured (%lu fields of a fixed form), %lu cut\n", survey.windows,
              survey.measured, survey.valueFields, survey.cut);
  EXPECT_GT(views, 50u);
  EXPECT_GT(survey.valueFields, 20u);
  EXPECT_GT(survey.measured, 1000u);
  EXPECT_EQ(survey.cut, 0u);
}
