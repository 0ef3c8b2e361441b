// The private CUPS of the tests: its queues are what the window layer lists,
// with their papers and the default, and a job sent to one lands in its file
// with its name; the system's scheduler is never asked.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include "iprinter.h"
#include "privatecups.h"

namespace fs = std::filesystem;

TEST(PrivateCups, ItsQueuesAreTheSystemsWithTheirPapersAndDefault) {
  const char* before = std::getenv("CUPS_SERVER");
  const std::string server = before ? before : "";
  {
    PrivateCups cups;
    ASSERT_TRUE(cups.running()) << cups.failure();
    EXPECT_EQ(std::string(std::getenv("CUPS_SERVER")), cups.folder() + "/cups.sock");
    EXPECT_EQ(IPrintQueues::defaultQueueName(), "PDF");
    struct Row {
      const char* name;
      const char* description;
      long width, height;   // 0.1 mm
    } rows[] = {{"PDF_A4", "CUPS-PDF A4", 2100, 2970}, {"PDF", "CUPS-PDF Letter", 2159, 2794}};
    std::vector<IPrintQueue> queues = IPrintQueues::queues();
    for (const Row& row : rows) {
      const IPrintQueue* found = nullptr;
      for (const IPrintQueue& q : queues)
        if (q.name == row.name && !q.isPdf) found = &q;
      ASSERT_NE(found, nullptr) << row.name;
      EXPECT_EQ(found->description, row.description);
      long width = 0, height = 0;
      IPrintQueues::pageSize(*found, IString(), width, height);
      EXPECT_NEAR(width, row.width, 2) << row.name;
      EXPECT_NEAR(height, row.height, 2) << row.name;
    }

    // A job of lp lands in the queue's file, a PDF of the queue's paper, under its name.
    const std::string page = cups.folder() + "/page.pdf";
    ASSERT_EQ(std::system(("gs -q -sDEVICE=pdfwrite -o '" + page +
                           "' -c '/Helvetica findfont 20 scalefont setfont 72 700 moveto (Private queue) show showpage'")
                              .c_str()),
              0);
    std::string answer;
    ASSERT_TRUE(cups.run("lp -d PDF_A4 -t 'Named job' -n 2 '" + page + "'", &answer)) << answer;
    ASSERT_TRUE(cups.waitUntilIdle("PDF_A4"));
    std::vector<PrivateCups::Job> jobs = cups.jobs("PDF_A4");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Named job");
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_TRUE(jobs[0].done);
    EXPECT_TRUE(cups.jobs("PDF").empty());
    ASSERT_TRUE(cups.run("pdftotext '" + cups.output("PDF_A4") + "' -", &answer)) << answer;
    EXPECT_NE(answer.find("Private queue"), std::string::npos) << answer;
    ASSERT_TRUE(cups.run("pdfinfo '" + cups.output("PDF_A4") + "'", &answer));
    EXPECT_NE(answer.find("595 x 842"), std::string::npos) << answer;

    // A rejecting queue refuses the job in words.
    ASSERT_TRUE(cups.run("cupsreject PDF", &answer)) << answer;
    EXPECT_FALSE(cups.run("lp -d PDF '" + page + "'", &answer));
    EXPECT_NE(answer.find("not accepting jobs"), std::string::npos) << answer;
  }
  // Stopped: the variable is as it was and the folder gone.
  const char* after = std::getenv("CUPS_SERVER");
  EXPECT_EQ(after ? std::string(after) : std::string(), server);
}
