// Printing a report to a PDF file on the running program: the user names the
// file in the file dialog (first the report's name in the data directory, then
// in the folder used last), is asked before a file is replaced, and is told
// where the report went; the page is the system's paper.
#include <langinfo.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "klvprintwindow.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page size of the PDF's first page in points, by pdfinfo.
bool PdfPageSize(const fs::path& pdf, double& width, double& height) {
  FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r");
  if (!p) return false;
  char line[256];
  bool found = false;
  while (fgets(line, sizeof line, p))
    if (sscanf(line, "Page size: %lf x %lf", &width, &height) == 2) found = true;
  pclose(p);
  return found;
}

unsigned LocalePaper(nl_item item) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo(item))); }


}  // namespace

TEST(PrintToPdf, TheUserNamesTheFileIsAskedBeforeReplacingAndIsToldWhereItWent) {
  DataDirectory dir;
  PdfQueueOnly queues;
  const fs::path out = fs::path(dir.path) / "reports";
  fs::create_directories(out);
  const fs::path chosen = out / "people.pdf";
  std::vector<std::string> proposed;
  std::vector<std::vector<std::string>> told;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
    ASSERT_NE(folder, nullptr);
    AFolderIcon* listing = IconNamed(*folder->container, "Individual Listing Report");
    ASSERT_NE(listing, nullptr);

    // Prints once in the print window that the report's icon opens; the file
    // dialog is answered with the path (none: Cancel), a second time after a "No".
    auto print = [&](const std::string& answer, std::vector<IMessageBox::Response> replies, const std::string& again) {
      int asked = 0;
      ITesting::setFileDialogResponder([&](const IString& title, IString& path) {
        EXPECT_EQ(title, "Print to PDF File");
        proposed.push_back(path.std());
        const std::string& name = asked++ == 0 ? answer : again;
        path = IString(name);
        return !name.empty();
      });
      ITesting::clearShownMessages();
      ITesting::clearShownModals();
      ITesting::queueResponses(replies);
      bool ended = false;
      ITesting::queueModalActions({[&](IFrameWindow& frame) {
        auto* window = dynamic_cast<KLVPrintWindow*>(&frame);
        ASSERT_TRUE(window && window->buttonBar && window->buttonBar->print);
        ClickMiddle(*window->buttonBar->print);
        ITesting::processEventsFor(300);
        ITesting::sendCommand(frame, KLVCMD_QUIT);
        ended = true;
      }});
      ASSERT_TRUE(OpenIcon(*folder->container, listing));
      EXPECT_TRUE(ITesting::waitUntil([&] { return ended; }, 20000));
      ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().back().ended; },
                          5000);
      std::vector<std::string> texts;
      for (const auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
      told.push_back(texts);
      ITesting::setFileDialogResponder(nullptr);
    };

    // The first print proposes the report's name in the data directory.
    print(chosen.string(), {}, "");
    ASSERT_TRUE(fs::exists(chosen));
    const std::string first = ReadAll(chosen);
    // The next one proposes the folder used last; "No" to replacing asks again, and a Cancel then prints nothing.
    fs::resize_file(chosen, 10);
    print(chosen.string(), {IMessageBox::no}, "");
    EXPECT_EQ(fs::file_size(chosen), 10u);
    // "Yes" replaces it; a name without ".pdf" gets it.
    print(chosen.string(), {IMessageBox::yes}, "");
    EXPECT_GT(fs::file_size(chosen), 10u);
    print((out / "again").string(), {}, "");
    EXPECT_TRUE(fs::exists(out / "again.pdf"));
    EXPECT_TRUE(ITesting::writePicture(*folder, (PictureDir() + "pdf-reports-folder.png").c_str()));
    ITesting::chooseSystemClose(*folder);
  });
  ASSERT_TRUE(r.started);
  ASSERT_EQ(proposed.size(), 5u);
  EXPECT_EQ(fs::path(proposed[0]).parent_path(), fs::path(dir.path));
  EXPECT_EQ(fs::path(proposed[0]).extension(), ".pdf");
  const std::string reportFile = fs::path(proposed[0]).filename().string();
  EXPECT_EQ(reportFile.rfind("Individual Listing", 0), 0u) << reportFile;
  for (size_t i = 1; i < proposed.size(); ++i) EXPECT_EQ(fs::path(proposed[i]).parent_path(), out) << i;
  EXPECT_EQ(proposed[2], chosen.string());   // asked again after the "No", at the name given
  const std::string written = "The report was written to '" + chosen.string() + "'.";
  const std::string question = "The file '" + chosen.string() + "' already exists.  Do you want to replace it?";
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0], std::vector<std::string>{written});
  EXPECT_EQ(told[1], std::vector<std::string>{question});
  EXPECT_EQ(told[2], (std::vector<std::string>{question, written}));
  EXPECT_EQ(told[3], std::vector<std::string>{"The report was written to '" + (out / "again.pdf").string() + "'."});
  // Nothing was written where nobody asked for it.
  for (const auto& e : fs::recursive_directory_iterator(dir.path)) {
    if (e.path().extension() == ".pdf") {
      EXPECT_EQ(e.path().parent_path(), out) << e.path();
    }
  }

  // The page is the system's paper (here the locale's), not a fixed size.
  double width = 0, height = 0;
  ASSERT_TRUE(PdfPageSize(chosen, width, height));
  EXPECT_NEAR(width, LocalePaper(_NL_PAPER_WIDTH) * 72 / 25.4, 1.5);
  EXPECT_NEAR(height, LocalePaper(_NL_PAPER_HEIGHT) * 72 / 25.4, 1.5);
  const std::string picture = PictureDir() + "pdf-individual-listing";
  EXPECT_EQ(system(("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + chosen.string() + "' '" + picture + "'").c_str()), 0);
}
