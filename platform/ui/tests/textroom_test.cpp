// Room for text: the program's font and the dialog units it gives, entry
// fields framed around their rectangle, one-line texts a line high, graphic
// buttons that show only their picture, and the measure that finds cut texts.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <memory>
#include <string>
#include "ibuttons.h"
#include "icanvas.h"
#include "icontrol.h"
#include "ientryfd.h"
#include "ifont.h"
#include "iframe.h"
#include "iprivate.h"
#include "ireslib.h"
#include "iresid.h"
#include "testing.h"

namespace {

const char* const kSample = "Lindqvist Bergen gjpqy \xC3\x85\xC3\xA9";

// One picture: a filled 20 x 12 bitmap.
const IResourceLibrary& pictures() {
  static std::unique_ptr<IResourceLibrary> l = [] {
    std::string script = "BITMAP 1 20 12\nBEGIN\n  COLOR # 2040A0\n";
    for (int row = 0; row < 12; ++row) script += "  ROW \"" + std::string(20, '#') + "\"\n";
    return IResourceLibrary::fromText(script + "END\n");
  }();
  return *l;
}

// A frame with a canvas client to put controls on.
struct Surface {
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(100, 50, 500, 300)};
  ICanvas canvas{10, &frame, &frame, IRectangle(0, 0, 400, 250)};
  Surface() {
    frame.setClient(&canvas);
    frame.show();
  }
  int height() const { return static_cast<int>(canvas.size().height()); }
  // A rectangle of the layer in Qt's coordinates of the canvas.
  QRect qt(const IRectangle& r) const { return IPrivate::toQt(r, height()); }
};

}  // namespace

TEST(ProgramFont, TheFacesMapToLiberationAndTheLayoutsBoxGivesTheDialogUnits) {
  EXPECT_EQ(QApplication::font().family(), QString("Liberation Sans"));
  IFont standard;
  EXPECT_EQ(standard.maxCharHeight(), 16.0);   // the box the layouts were made for: 6 x 16
  EXPECT_GE(standard.avgCharWidth(), 6.0);
  EXPECT_LT(standard.avgCharWidth(), 6.5);
  EXPECT_EQ(IFrameWindow::dialogUnitsToPixels(ISize(4, 8)), ISize(6, 16));
  EXPECT_EQ(IFrameWindow::dialogUnitsToPixels(ISize(200, 80)), ISize(309, 160));
  const struct {
    const char* face;
    const char* family;
  } faces[] = {{"Helv", "Liberation Sans"},
               {"System Proportional", "Liberation Sans"},
               {"Tms Rmn", "Liberation Serif"},
               {"Courier", "Liberation Mono"}};
  for (const auto& f : faces) EXPECT_EQ(IFont(f.face, 10).name(), IString(f.family)) << f.face;
}

TEST(ProgramFont, IsTheLargestSizeWhoseLineFitsTheLayoutsBox) {
  // Every size from 6 to 48 pixels measured: the program guesses from one.
  QFont font(QStringLiteral("Liberation Sans"));
  int largestFitting = 6;
  for (int px = 6; px <= 48; ++px) {
    font.setPixelSize(px);
    if (QFontMetrics(font).height() <= 16) largestFitting = px;
  }
  EXPECT_EQ(IPrivate::programFont().pixelSize(), largestFitting);
  EXPECT_EQ(QApplication::font().pixelSize(), largestFitting);
}

TEST(TextRoom, AnEntryFieldsFrameLiesAroundItsRectangle) {
  Surface s;
  for (long height : {15L, 16L, 24L, 8L}) {
    IEntryField field(20, &s.canvas, &s.frame, IRectangle(IPoint(20, 40), ISize(140, height)));
    field.setText(kSample);
    // The program's rectangle comes back as it was given ...
    EXPECT_EQ(field.rect(), IRectangle(IPoint(20, 40), ISize(140, height))) << height;
    EXPECT_EQ(field.size(), ISize(140, height));
    field.moveTo(IPoint(30, 60));
    EXPECT_EQ(field.rect(), IRectangle(IPoint(30, 60), ISize(140, height)));
    // ... and is all text area, a whole line at least; the frame lies outside it.
    auto* e = static_cast<QLineEdit*>(field.widget());
    QStyleOptionFrame option;
    option.initFrom(e);
    option.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e);
    QRect text = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).translated(e->pos());
    const QRect designed = s.qt(field.rect());
    EXPECT_TRUE(text.contains(designed)) << height;
    EXPECT_GE(text.height(), QFontMetrics(e->font()).height()) << height;
    EXPECT_GT(e->width(), 140);
    EXPECT_TRUE(ITesting::cutTexts(s.frame).empty()) << height;
  }
}

TEST(TextRoom, OneLineTextsAreALineHighAndKeepTheirRectangle) {
  Surface s;
  const IRectangle low(IPoint(20, 100), ISize(200, 10));
  IStaticText label(30, &s.canvas, &s.frame, low);
  ICheckBox check(31, &s.canvas, &s.frame, IRectangle(IPoint(20, 130), ISize(200, 10)));
  // Without a text nothing grows (sizing handles and rules are such statics).
  EXPECT_EQ(label.widget()->geometry(), s.qt(low));
  label.setText("Lindqvist gjpqy:");
  check.setText("Show on ~Calendar");
  for (IWindow* w : std::initializer_list<IWindow*>{&label, &check}) {
    const QRect designed = s.qt(w->rect());
    EXPECT_EQ(w->size(), ISize(200, 10));
    EXPECT_EQ(w->widget()->height(), QFontMetrics(w->widget()->font()).height()) << w->id();
    EXPECT_EQ(w->widget()->geometry().center().y(), designed.center().y()) << w->id();   // grown about its centre
  }
  EXPECT_EQ(label.rect(), low);
  label.setText("");
  EXPECT_EQ(label.widget()->geometry(), s.qt(low));
  EXPECT_TRUE(ITesting::cutTexts(s.frame).empty());
}

TEST(TextRoom, AGraphicButtonWithALoneMnemonicLetterShowsItsPictureOnly) {
  Surface s;
  IGraphicPushButton letter(40, &s.canvas, &s.frame, IResourceId(1, pictures()), IRectangle(IPoint(20, 20), ISize(10, 10)));
  letter.setText("~A");
  IGraphicPushButton word(41, &s.canvas, &s.frame, IResourceId(1, pictures()), IRectangle(IPoint(80, 20), ISize(10, 10)));
  word.setText("~Add");
  // The letter stays the button's text and its key.
  EXPECT_EQ(letter.text(), IString("~A"));
  EXPECT_EQ(letter.mnemonic(), 'a');
  EXPECT_NE(letter.widget()->findChild<QObject*>("klvFaceOnly"), nullptr);
  EXPECT_EQ(word.widget()->findChild<QObject*>("klvFaceOnly"), nullptr);
  // The word beside the picture does not fit the picture's button; the letter is not drawn.
  std::vector<ITesting::CutText> cut = ITesting::cutTexts(s.frame);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].id, 41u);
  EXPECT_EQ(cut[0].kind, IString("BUTTON"));
  // Set the other way round, the picture after the text, the rule still holds.
  IPushButton later(42, &s.canvas, &s.frame, IRectangle(IPoint(140, 20), ISize(40, 30)));
  later.setText("~B");
  EXPECT_EQ(later.widget()->findChild<QObject*>("klvFaceOnly"), nullptr);   // no picture: the letter shows
  letter.setGraphic(IBitmapHandle::fromResource(IResourceId(1, pictures())));
  EXPECT_NE(letter.widget()->findChild<QObject*>("klvFaceOnly"), nullptr);
}

TEST(TextRoom, TheMeasureFindsEachKindOfCutText) {
  Surface s;
  const std::string text = kSample;
  IStaticText narrow(50, &s.canvas, &s.frame, IRectangle(IPoint(10, 200), ISize(40, 16)));
  narrow.setText(text);
  ICheckBox box(51, &s.canvas, &s.frame, IRectangle(IPoint(10, 170), ISize(60, 16)));
  box.setText(text);
  IPushButton push(52, &s.canvas, &s.frame, IRectangle(IPoint(10, 130), ISize(50, 30)));
  push.setText(text);
  IStaticText wide(53, &s.canvas, &s.frame, IRectangle(IPoint(10, 100), ISize(300, 16)));
  wide.setText(text);
  IStaticText hidden(54, &s.canvas, &s.frame, IRectangle(IPoint(10, 70), ISize(20, 16)));
  hidden.setText(text);
  hidden.show(false);
  unsigned long measured = 0;
  std::vector<ITesting::CutText> cut = ITesting::cutTexts(s.frame, &measured);
  EXPECT_EQ(measured, 4u);   // the hidden one is not looked at
  const struct {
    unsigned long id;
    const char* kind;
  } expected[] = {{50, "STATIC"}, {51, "CHECKBOX"}, {52, "BUTTON"}};
  ASSERT_EQ(cut.size(), std::size(expected));
  for (size_t i = 0; i < cut.size(); ++i) {
    bool found = false;
    for (const auto& e : expected)
      if (cut[i].id == e.id) {
        found = true;
        EXPECT_EQ(cut[i].kind, IString(e.kind));
        EXPECT_EQ(cut[i].text, IString(text));
        EXPECT_GT(cut[i].needed.width(), cut[i].room.width()) << e.id;
      }
    EXPECT_TRUE(found) << cut[i].id;
  }
  // A field made after a label, over part of its text, hides that part.
  IStaticText under(58, &s.canvas, &s.frame, IRectangle(IPoint(10, 40), ISize(250, 16)));
  under.setText(text);
  IEntryField over(59, &s.canvas, &s.frame, IRectangle(IPoint(60, 40), ISize(100, 16)));
  bool covered = false;
  for (const ITesting::CutText& c : ITesting::cutTexts(s.frame)) {
    if (c.id != 58) continue;
    covered = true;
    EXPECT_EQ(c.coveredBy, 59u);
    EXPECT_LE(c.needed.width(), c.room.width());   // wide enough, but covered
  }
  EXPECT_TRUE(covered);
  over.moveTo(IPoint(270, 40));   // beside it: nothing is hidden
  for (const ITesting::CutText& c : ITesting::cutTexts(s.frame)) EXPECT_NE(c.id, 58u);
  // Sample texts go into empty editable fields only.
  IEntryField empty(55, &s.canvas, &s.frame, IRectangle(IPoint(200, 200), ISize(100, 16)));
  IEntryField filled(56, &s.canvas, &s.frame, IRectangle(IPoint(200, 170), ISize(100, 16)));
  filled.setText("kept");
  IEntryField readOnly(57, &s.canvas, &s.frame, IRectangle(IPoint(200, 140), ISize(100, 16)),
                       IEntryField::defaultStyle() | IEntryField::readOnly);
  ITesting::fillEmptyFields(s.frame, text);
  EXPECT_EQ(empty.text(), IString(text));
  EXPECT_EQ(filled.text(), IString("kept"));
  EXPECT_EQ(readOnly.text(), IString(""));
}
