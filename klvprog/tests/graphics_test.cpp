// Fonts, the fixed-point form, text drawing and the icon and bitmap files of the
// icon folder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include "controls.h"
#include "file_fixtures.h"
#include "ifont.h"
#include "klvgraphics.h"
#include "testing.h"

namespace {
// A null list gives an empty set, so callers can hand over a list without checking it first. Being
// a set, the result does not show whether a face was listed twice.
std::set<std::string> outlineFaces(const KLVOutlineFontList* list) {
  std::set<std::string> faces;
  for (uint32_t i = 0; list && i < list->count; ++i) faces.insert(list->faceName(i));
  return faces;
}

// A bitmap font of one size (16 pels, 12 points at 96 pels per inch) as a BDF file.
std::string bitmapFontFile(const std::string& family) {
  // One byte per row is 8 pels, and 16 rows fill the 8 x 16 box that the font's header and its
  // only character declare. The row count and the box must change together.
  std::string glyph;
  for (int i = 0; i < 16; ++i) glyph += "FF\n";
  return "STARTFONT 2.1\n"
         "FONT -klv-test-medium-r-normal--16-120-96-96-c-80-iso10646-1\n"
         "SIZE 12 96 96\nFONTBOUNDINGBOX 8 16 0 -4\n"
         "STARTPROPERTIES 7\nFAMILY_NAME \"" + family + "\"\nWEIGHT_NAME \"Medium\"\nPIXEL_SIZE 16\n"
         "FONT_ASCENT 12\nFONT_DESCENT 4\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
         "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -4\nBITMAP\n" + glyph +
         "ENDCHAR\nENDFONT\n";
}

// What a child process must have shown when it ends; a child that showed anything
// else ends with exit code 9 instead, after listing what it showed.
std::vector<std::string> expectedMessages;
// Runs as an exit handler in the child processes of the death test. Returning lets the exit code
// already chosen stand, while std::_Exit replaces it with 9 at once, without running further
// handlers. The messages must match in number, order and text.
void checkShownMessages() {
  std::vector<std::string> shown;
  for (const ITesting::ShownMessage& m : ITesting::shownMessages()) {
    shown.push_back(m.text.std());
    std::fprintf(stderr, "[%s]\n", m.text.c_str());
    if (m.style != KLVStyle::failure.asUnsignedLong()) std::_Exit(9);
  }
  if (shown != expectedMessages) std::_Exit(9);
}
}  // namespace

// The expected value is the float times 65536 with the rest cut off: 1.5 gives 98304, -0.75 gives
// -49152, and 1/131072 would be 0.5 and so gives 0. The two largest cases sit at the ends of the
// signed 16-bit whole part.
TEST(FixedPoint, IntegerAndFractionWithTheValuesSign) {
  struct Case {
    float value;
    FIXED expected;
  } cases[] = {
      {1.5f, 98304},       {-1.5f, -98304},          {0.0f, 0},
      {0.25f, 16384},      {-0.75f, -49152},         {12.0f, 12 * 65536},
      {32767.0f, 32767 * 65536}, {-32768.0f, INT32_MIN}, {1.0f / 131072, 0},   // half of the smallest step is cut
  };
  for (const Case& c : cases) EXPECT_EQ(FLOAT2FIX(c.value), c.expected) << c.value;
}

TEST(OutlineFonts, ListedOnceAndKeptWhileTheFontsStayTheSame) {
  KLVGraphicContext gc(ISize(10, 10));
  const KLVOutlineFontList* list = GetAllOutlineFonts(gc.handle());
  ASSERT_NE(list, nullptr);
  std::set<std::string> faces = outlineFaces(list);
  for (const char* face : {"Liberation Sans", "Liberation Serif Bold", "Liberation Mono Italic"})
    EXPECT_TRUE(faces.count(face)) << face;
  // Strictly less, so that the name and its closing zero both fit into a buffer of
  // KLV_FACE_NAME_SIZE.
  for (uint32_t i = 0; i < list->count; ++i) EXPECT_LT(std::strlen(list->faceName(i)), KLV_FACE_NAME_SIZE);
  // Compares the pointers, not the contents: the second call must hand back the very same list.
  EXPECT_EQ(GetAllOutlineFonts(gc.handle()), list);
  EXPECT_EQ(GetAllOutlineFonts(0), list);   // kept: the context is not asked again
}

namespace {
// Writes to found only on a match, so the caller's pointer keeps its old value when the face is
// missing. The pointer refers to the list's own entry rather than a copy, so it should not be used
// once the list may have been rebuilt.
bool hasBitmapFace(const KLVBitmapFontList* list, const std::string& face, const KLVBitmapFontEntry** found = nullptr) {
  for (uint32_t i = 0; list && i < list->count; ++i) {
    if (face != list->entry(i).faceName) continue;
    if (found) *found = &list->entry(i);
    return true;
  }
  return false;
}

// Returns the id the toolkit gives the font, or -1 if it cannot read the data. The id is needed
// later to remove the font again.
int addBitmapFont(const std::string& family) {
  std::string bdf = bitmapFontFile(family);
  return QFontDatabase::addApplicationFontFromData(QByteArray(bdf.data(), qsizetype(bdf.size())));
}
}  // namespace

TEST(BitmapFonts, OnlyFontsOfTheDevicesResolutionWithTheirSizes) {
  KLVGraphicContext screen(ISize(40, 40));
  KLVGraphicContext printer(ISize(40, 40), 300, 300);
  std::string family = "KLV Bitmap Test", second = "KLV Bitmap Second";
  EXPECT_FALSE(hasBitmapFace(GetAllBitmapFonts(screen.handle()), family));

  // Each new font rebuilds the list, for the device it is asked for: the screen's
  // bitmap fonts do not count on a device of another resolution.
  int id = addBitmapFont(family);
  ASSERT_GE(id, 0) << "the toolkit reads no BDF fonts";
  EXPECT_FALSE(hasBitmapFace(GetAllBitmapFonts(printer.handle()), family));
  // The second font is what makes the list be built anew. The last request was for the printer,
  // and without a change of fonts the screen would have no fresh list of its own to show.
  int secondId = addBitmapFont(second);
  ASSERT_GE(secondId, 0);
  const KLVBitmapFontList* list = GetAllBitmapFonts(screen.handle());
  const KLVBitmapFontEntry* entry = nullptr;
  EXPECT_TRUE(hasBitmapFace(list, second));
  // Must stop the test on failure, because entry would still be null in the checks that follow.
  ASSERT_TRUE(hasBitmapFace(list, family, &entry));
  ASSERT_EQ(entry->sizeCount, 1u);
  // 16 pels at 96 pels per inch are 16 * 72 / 96 = 12 points.
  EXPECT_EQ(entry->sizes[0].pointSize, 12u);
  EXPECT_NE(entry->sizes[0].match, 0u);
  EXPECT_EQ(GetAllBitmapFonts(screen.handle()), list);
  EXPECT_FALSE(outlineFaces(GetAllOutlineFonts(screen.handle())).count(family));

  // Its size picks it by match number; another size leaves the choice to the system.
  EXPECT_EQ(CreateBitmapFont(screen.handle(), 1, family.c_str(), 12, 0, 0), 2);
  // The family name is read from the font currently set, so the new font has to be selected by its
  // local id first.
  ASSERT_TRUE(screen.setCharSet(1));
  EXPECT_EQ(std::string(screen.fontFamily()), family);
  // The file holds 12 points only, so asking for 10 finds the face but no fitting size. The result
  // is then 1 instead of the 2 given for an exact match.
  EXPECT_EQ(CreateBitmapFont(screen.handle(), 2, family.c_str(), 10, 0, 0), 1);

  // Application fonts belong to the whole process, so both are taken out again before later tests
  // run. The check after this also shows that removing a font renews the list, just as adding one
  // does.
  QFontDatabase::removeApplicationFont(id);
  QFontDatabase::removeApplicationFont(secondId);
  EXPECT_FALSE(hasBitmapFace(GetAllBitmapFonts(screen.handle()), family));
}

// A result of 2 goes with a face that has a counterpart, 1 with a face that has none. In the
// latter case family is null and the name is not checked, but the local id must still be usable.
TEST(OutlineFonts, FacesOfTheSystemMapToTheirInstalledCounterparts) {
  struct Case {
    const char* face;
    short selection;
    long result;
    const char* family;
  } cases[] = {
      {"Helv", 0, 2, "Liberation Sans"},
      {"Tms Rmn", 0, 2, "Liberation Serif"},
      {"Times New Roman Bold", 0, 2, "Liberation Serif"},
      {"Courier", IFontAttributes::italic, 2, "Liberation Mono"},
      {"Liberation Sans Bold", 0, 2, "Liberation Sans"},
      {"No Such Face", 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    // A new context for each case, so local id 5 is free every time and no font set by an earlier
    // case can pass for this one.
    KLVGraphicContext gc(ISize(10, 10));
    EXPECT_EQ(CreateOutlineFont(gc.handle(), 5, c.face, c.selection, 0), c.result) << c.face;
    ASSERT_TRUE(gc.setCharSet(5)) << c.face;
    if (c.family) {
      EXPECT_EQ(std::string(gc.fontFamily()), c.family) << c.face;
      EXPECT_EQ(std::string(IFont(c.face, 10).name()), c.family) << c.face;   // window fonts alike
    }
  }
}

// Heights and widths are in tenths of a point: 120 is 12 points, which makes 12 * 96 / 72 = 16
// pels at 96 pels per inch and 50 pels at 300. A width of 60 gives 8 pels, and a width of 0 takes
// over the height.
TEST(OutlineFonts, ScaledToTheCharacterBoxOfTheDevicesResolution) {
  struct Case {
    long resolution;
    int height, width;
    long boxWidth, boxHeight;   // pels
  } cases[] = {
      {96, 120, 0, 16, 16}, {96, 120, 60, 8, 16}, {300, 120, 0, 50, 50}, {72, 100, 0, 10, 10},
  };
  for (const Case& c : cases) {
    KLVGraphicContext gc(ISize(100, 100), c.resolution, c.resolution);
    EXPECT_EQ(ScaleOutlineFont(gc.handle(), c.height, c.width), 1);
    long w = 0, h = 0;
    gc.charBox(w, h);
    // The box comes back in the fixed-point form with 16 fraction bits, so 16 pels read as 16 *
    // 65536 = 1048576.
    EXPECT_EQ(w, c.boxWidth << 16) << c.resolution << " " << c.height << " " << c.width;
    EXPECT_EQ(h, c.boxHeight << 16) << c.resolution << " " << c.height << " " << c.width;
  }
  // Text is drawn in the scaled outline font.
  KLVGraphicContext gc(ISize(100, 100), 96, 96);
  ASSERT_EQ(CreateOutlineFont(gc.handle(), 3, "Helv", 0, 0), 2);
  gc.setCharSet(3);
  ScaleOutlineFont(gc.handle(), 240, 0);
  // 240 tenths are 24 points, and 24 * 96 / 72 = 32 pels.
  EXPECT_EQ(gc.fontPixelHeight(), 32);
}

TEST(FontDeathTest, AFontThePlatformRefusesEndsTheProgramAfterSayingSo) {
  KLVGraphicContext gc(ISize(10, 10));
  unsigned long handle = gc.handle();
  // Local ids outside 1 to 254 are refused; 0x2033 is the layer's code for them.
  struct Case {
    bool outline;
    long localId;
    std::vector<std::string> messages;
  } cases[] = {
      {true, 0, {"Unable to create current font, the program will abort.", "Win Error is 8243, 2033"}},
      {false, 255, {"Unable to create current font, program will abort."}},
  };
  for (const Case& c : cases) {
    // The statement runs in a child process, and its exit code tells what happened: 0 if creating
    // the font ended the program and the messages matched, 9 if the messages differed, 5 if the
    // call came back. The handler must be registered before the call, and std::_Exit(5) skips it
    // so that a return cannot look like success.
    EXPECT_EXIT(
        {
          ITesting::clearShownMessages();
          expectedMessages = c.messages;
          std::atexit(checkShownMessages);
          if (c.outline) CreateOutlineFont(handle, c.localId, "Helv", 0, 0);
          else CreateBitmapFont(handle, c.localId, "Helv", 10, 0, 0);
          std::_Exit(5);
        },
        ::testing::ExitedWithCode(0), "")
        << c.localId;
  }
}

TEST(GraphicContext, TextMeasuredAndDrawnCutOrPaddedToItsWidth) {
  KLVGraphicContext gc(ISize(200, 40));
  ISize five = gc.getTextSize("Hello");
  EXPECT_GT(five.width(), 0);
  EXPECT_GT(five.height(), 0);
  // The count limits how much of the text is measured, and 0 stands for the whole text.
  EXPECT_EQ(gc.getTextSize("Hello world", 5), five);
  EXPECT_EQ(gc.getTextSize("Hello world", 0), gc.getTextSize("Hello world"));
  // The count here is in bytes: the first two bytes are the two halves of one accented letter, so
  // the result is the size of that letter alone.
  EXPECT_EQ(gc.getTextSize("\xC3\xA9t\xC3\xA9", 2), gc.getTextSize("\xC3\xA9"));   // never half a character

  // drawText counts characters, not bytes: the last text keeps four letters and a blank, which are
  // 5 characters but 7 bytes. Shorter text is filled up with blanks, so an empty one still moves
  // the position by five of them.
  struct Case {
    const char* text;
    const char* drawnAs;
  } cases[] = {
      {"Hello world", "Hello"}, {"ab", "ab   "}, {"", "     "}, {"\xC3\xA9t\xC3\xA9s du monde", "\xC3\xA9t\xC3\xA9s "},
  };
  for (const Case& c : cases) {
    // One context draws with the width given, the other draws the finished string. Both start at
    // the same point, so the end positions and every pel can be compared directly.
    KLVGraphicContext a(ISize(200, 40)), b(ISize(200, 40));
    POINTL at{10, 15};
    a.setPos(at);
    b.setPos(at);
    a.drawText(c.text, 5);
    b.drawText(IString(c.drawnAs));
    EXPECT_EQ(a.currentDrawingPosition().x(), b.currentDrawingPosition().x()) << c.text;
    EXPECT_EQ(a.currentDrawingPosition().x(), 10 + gc.getTextSize(c.drawnAs).width()) << c.text;
    bool same = true;
    // Both loops also test same, so the comparison ends at the first pel that differs.
    for (long y = 0; y < 40 && same; ++y)
      for (long x = 0; x < 200 && same; ++x) same = a.pixel(x, y) == b.pixel(x, y);
    EXPECT_TRUE(same) << c.text;
  }

  // Ink above the baseline from the position on, nothing to its left or below the descent.
  KLVGraphicContext d(ISize(100, 40));
  POINTL at{20, 10};
  d.setPos(at).drawText(IString("HH"));
  bool inkLeft = false, inkAbove = false;
  for (long y = 0; y < 40; ++y)
    for (long x = 0; x < 100; ++x) {
      // An untouched pel is white; anything else counts as ink.
      if (d.pixel(x, y) == 0xFFFFFF) continue;
      if (x < 20) inkLeft = true;
      // y grows upwards here, so rows above the baseline at 10 have the larger values.
      if (y > 10 && x >= 20) inkAbove = true;
    }
  EXPECT_FALSE(inkLeft);
  EXPECT_TRUE(inkAbove);
}

class IconFiles : public filetest::ProgramDir {
protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so it has to be called explicitly, and before start.
    ProgramDir::SetUp();
    start(0);
  }
  // A 2 x 1 PNG: a transparent pel and a red one.
  void writePng(const std::string& path) {
    // The format needs an alpha channel, or the transparent pel would be lost before the file is
    // written.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    img.setPixel(1, 0, qRgba(255, 0, 0, 255));
    // Saving an image does not create folders, so they are made here and callers can name any path
    // below the program's directory.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
  }
  std::string lastMessage() {
    auto shown = ITesting::shownMessages();
    // An empty string stands for no message at all, since back() must not be called on an empty
    // list.
    return shown.empty() ? std::string() : shown.back().text.std();
  }
};

TEST_F(IconFiles, BareNamesComeFromTheIconFolderWithoutRegardToCase) {
  writePng(path("icons.os2/Folder.png"));
  writePng(path("elsewhere/Pic.png"));
  // A name with a folder of its own is looked up from the program's directory instead of the icon
  // folder. A name with a drive is not cut down to its last part: it fails although the icon
  // folder holds a file of that name. lookedFor is the path the message must quote, and is null
  // where the file is found.
  struct Case {
    const char* name;
    bool found;
    const char* lookedFor;
  } cases[] = {
      {"FOLDER.PNG", true, nullptr},
      {"folder.png", true, nullptr},
      {"ELSEWHERE\\PIC.PNG", true, nullptr},
      {"NOPE.BMP", false, "ICONS.OS2\\NOPE.BMP"},
      {"C:\\KLV\\ICONS\\FOLDER.PNG", false, "C:\\KLV\\ICONS\\FOLDER.PNG"},
      {"", false, "ICONS.OS2\\"},
  };
  for (const Case& c : cases) {
    // Messages add up over the cases, so the list is emptied first; the check for exactly one
    // message depends on it.
    ITesting::clearShownMessages();
    IBitmapHandle bitmap = LoadBitmapFile(c.name, 0);
    EXPECT_EQ(bitmap.isValid(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(bitmap.size(), ISize(2, 1)) << c.name;
      EXPECT_TRUE(ITesting::shownMessages().empty()) << c.name;
    } else {
      auto shown = ITesting::shownMessages();
      ASSERT_EQ(shown.size(), 1u) << c.name;
      EXPECT_EQ(shown[0].text.std(),
                std::string("Unable to find bitmap or icon file '") + c.lookedFor + "'.  It will not be loaded.");
      EXPECT_EQ(shown[0].style, KLVStyle::failure.asUnsignedLong());
    }
  }
  // A full path of the platform is used as it is.
  EXPECT_TRUE(LoadBitmapFile(path("elsewhere/Pic.png").c_str(), 0).isValid());
}

TEST_F(IconFiles, BitmapsFillTransparentPartsWithTheBackgroundIconsKeepThem) {
  writePng(path("ICONS.OS2/face.png"));
  IBitmapHandle bitmap = LoadBitmapFile("FACE.PNG", 0x00FF00);
  ASSERT_TRUE(bitmap.isValid());
  // The transparent pel has become opaque green, the background passed in, while the red one is
  // unchanged.
  EXPECT_EQ(bitmap.pixel(0, 0), 0xFF00FF00ul);
  EXPECT_EQ(bitmap.pixel(1, 0), 0xFFFF0000ul);
  IBitmapHandle icon = LoadIconFile("Face.png");
  ASSERT_TRUE(icon.isValid());
  // The top byte is the alpha value; only this is compared, as the colour of a fully transparent
  // pel does not show.
  EXPECT_EQ(icon.pixel(0, 0) >> 24, 0ul);
  ITesting::clearShownMessages();
  EXPECT_FALSE(LoadIconFile("GONE.ICO").isValid());
  EXPECT_EQ(lastMessage(), "Unable to find bitmap or icon file 'ICONS.OS2\\GONE.ICO'.  It will not be loaded.");
}

TEST_F(IconFiles, ControlsTakeTheirNewPictureFromTheFile) {
  writePng(path("ICONS.OS2/face.png"));
  // The control starts without a picture, so the 2 x 1 size checked below can only come from the
  // file.
  KLVBitmapControl control(10, nullptr, nullptr, IBitmapHandle(), IRectangle(0, 0, 10, 10),
                           IBitmapControl::defaultStyle());
  EXPECT_EQ(control.replaceBitmap("FACE.PNG"), 0);
  EXPECT_EQ(control.bitmap().size(), ISize(2, 1));
  ITesting::clearShownMessages();
  // A missing file still returns 0. What tells the failure is the single message and the control
  // being left without a valid picture, not with its former one.
  EXPECT_EQ(control.replaceBitmap("GONE.BMP"), 0);
  EXPECT_FALSE(control.bitmap().isValid());
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
}

// A broken or unreadable picture file is the user's data: handle 0 and a
// message, and the program goes on.
TEST_F(IconFiles, AFileThatIsNoPictureOrCannotBeReadIsNotLoaded) {
  std::filesystem::create_directories(path("ICONS.OS2"));
  // Starts with the two letters of a bitmap file but has no usable header after them, so the file
  // is found and read, yet cannot be decoded.
  filetest::writeBytes(path("ICONS.OS2/BAD.BMP"), "BM broken");
  filetest::writeBytes(path("ICONS.OS2/LOCKED.ICO"), "CI");
  std::filesystem::permissions(path("ICONS.OS2/LOCKED.ICO"), std::filesystem::perms::none);
  const bool unreadable = ::access(path("ICONS.OS2/LOCKED.ICO").c_str(), R_OK) != 0;   // root reads anything
  for (const char* name : {"BAD.BMP", "LOCKED.ICO"}) {
    // Where the permissions do not keep this process out, the locked case would prove nothing
    // about unreadable files and is left out.
    if (std::string(name) == "LOCKED.ICO" && !unreadable) continue;
    ITesting::clearShownMessages();
    EXPECT_FALSE(LoadBitmapFile(name, 0).isValid()) << name;
    EXPECT_EQ(lastMessage(), std::string("Unable to load bitmap or icon file 'ICONS.OS2\\") + name +
                                 "'.  It cannot be read or holds no picture.  It will not be loaded.");
  }
}

// Every window of every user reads the same picture files: a file another
// reader holds open still loads.
TEST_F(IconFiles, APictureOpenInAnotherReaderStillLoads) {
  writePng(path("ICONS.OS2/face.png"));
  KLVFile other;
  // The other reader must really hold the file, so the test stops if the open fails. It stays open
  // until after the load, since closing it earlier would remove the very condition being tested.
  ASSERT_EQ(other.open(KLVFileName(KLVString(path("ICONS.OS2/face.png").c_str())), KLVFile::openSharedRead), 0);
  ITesting::clearShownMessages();
  EXPECT_TRUE(LoadIconFile("FACE.PNG").isValid());
  EXPECT_TRUE(ITesting::shownMessages().empty());
  other.close();
}
