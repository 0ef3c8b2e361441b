// Several processes saving into one table at once: each worker (this test
// program started again on the worker test) appends records, saves them again
// with other keys and bodies that grow and shrink, and keeps rewriting a few
// records that all workers share. Afterwards no record is lost, every body is
// whole, and every index holds exactly the entries of the stored records.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include "db2test.h"
#include "klvprog.h"

using namespace Db2Test;
using IndexTest::ScratchDir;
using RecTest::VarRec;

namespace {

constexpr int kWorkers = 3;
constexpr int kOwnRecords = 300;
constexpr int kShared = 5;        // records 1..5, made before the workers start
constexpr int kResaveRounds = 2;

// Two indexes: the number field (unique) and the small field (many equal keys).
std::unique_ptr<Table> openTable(const std::string& directory) {
  auto t = std::make_unique<Table>(directory, 2, KLVFile::openSharedCreate);
  t->db->indexTags[1].keyFn = smallKey;
  t->db->indexTags[1].name = "Small";
  return t;
}

uint32_t checksum(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}
// A body that proves itself whole: a text, filler of the given length, and the
// checksum of both.
std::string sealed(const std::string& head, size_t filler) {
  std::string text = head + ":" + std::string(filler, char('a' + filler % 26));
  return text + "#" + std::to_string(checksum(text));
}
bool isWhole(const std::string& text) {
  size_t hash = text.rfind('#');
  return hash != std::string::npos && text.substr(hash + 1) == std::to_string(checksum(text.substr(0, hash)));
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Answers every question with Retry where it can (the user who waits for the
// other one), and counts the questions.
std::atomic<int> questions{0};
IMessageBox::Response retryAll(const ITesting::ShownMessage& m) {
  ++questions;
  unsigned long buttons = m.style & IMessageBox::buttonMask;
  if (buttons == IMessageBox::retryCancelButton.asUnsignedLong() ||
      buttons == IMessageBox::abortRetryIgnoreButton.asUnsignedLong())
    return IMessageBox::retry;
  return IMessageBox::defaultResponse(IMessageBox::Style(m.style));
}

}  // namespace

// Started by MultiProcessSave.ThreeProcessesSaveIntoOneTable with the table's
// directory and the worker's number in the environment; writes what it stored
// last to expect-<n>.txt: record number, number field, text.
TEST(MultiProcessSave, DISABLED_Worker) {
  const std::string directory = env("KLV_DB2_DIR");
  const int id = std::atoi(env("KLV_DB2_WORKER").c_str());
  ASSERT_FALSE(directory.empty());
  ITesting::setMessageResponder(retryAll);
  auto t = openTable(directory);
  ASSERT_EQ(t->open(), RC_OK);

  std::vector<std::unique_ptr<VarRec>> own;
  // A short pause after each save, as between users' saves, lets the others in:
  // lock waits poll, and a worker saving without pause would keep the locks.
  unsigned int seed = static_cast<unsigned int>(id) * 7919u;
  auto pause = [&] { usleep(200 + rand_r(&seed) % 1500); };
  auto touchShared = [&](int round, int i) {
    unsigned long n = 1 + (i + id) % kShared;
    auto rec = t->get(n, 0);
    ASSERT_TRUE(rec);
    rec->number().value = 900000 + id * 1000 + round;
    rec->text() = sealed("shared " + std::to_string(id), (round * 7 + i) % 300).c_str();
    ASSERT_EQ(rec->save(), RC_OK);
    pause();
  };
  for (int i = 0; i < kOwnRecords; ++i) {
    auto rec = t->make(id * 100000 + i, sealed("w" + std::to_string(id), i % 50));
    rec->small().value = id;
    ASSERT_EQ(rec->save(), RC_OK);
    ASSERT_NE(rec->recNum, 0u);
    pause();
    own.push_back(std::move(rec));
    if (i % 10 == 0) touchShared(0, i);
  }
  // All workers have appended their records: from here on half of each
  // worker's records stay in use, as in open windows, while they are saved again.
  std::ofstream(directory + "appended-" + std::to_string(id)).put('1');
  for (int w = 1; w <= kWorkers; ++w)
    while (access((directory + "appended-" + std::to_string(w)).c_str(), F_OK) != 0) usleep(1000);
  for (int i = 1; i < kOwnRecords; i += 2) ASSERT_EQ(own[i]->use(), RC_OK);

  for (int round = 1; round <= kResaveRounds; ++round) {
    for (int i = 0; i < kOwnRecords; ++i) {
      VarRec& rec = *own[i];
      rec.number().value = id * 100000 + round * 10000 + i;
      // Bodies grow and shrink, so that some are rewritten in place and some move.
      rec.text() = sealed("w" + std::to_string(id) + " r" + std::to_string(round), (i * 13 + round * 29) % 120).c_str();
      rec.small().value = id * 10 + round;
      ASSERT_EQ(rec.save(), RC_OK);
      pause();
      if (i % 10 == 0) touchShared(round, i);
    }
  }
  std::ofstream out(directory + "expect-" + std::to_string(id) + ".txt");
  for (auto& rec : own) {
    out << rec->recNum << ' ' << rec->number().value << ' ' << rec->text().std() << '\n';
    rec->unuse();
  }
  out << "questions " << questions.load() << '\n';
}

TEST(MultiProcessSave, ThreeProcessesSaveIntoOneTable) {
  ScratchDir dir;
  const std::string directory = dir.file("");
  {
    auto t = openTable(directory);
    ASSERT_EQ(t->open(), RC_OK);
    for (int i = 1; i <= kShared; ++i) {
      auto rec = t->make(800000 + i, sealed("shared", i));
      ASSERT_EQ(rec->save(), RC_OK);
    }
  }

  std::vector<pid_t> pids;
  for (int w = 1; w <= kWorkers; ++w) {
    pid_t pid = StartWorker("MultiProcessSave.DISABLED_Worker",
                            {"KLV_DB2_DIR=" + directory, "KLV_DB2_WORKER=" + std::to_string(w)});
    ASSERT_NE(pid, 0);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker status " << status;
  }

  auto t = openTable(directory);
  ASSERT_EQ(t->open(), RC_OK);
  const unsigned long n = t->db->numRecs();
  EXPECT_EQ(n, unsigned(kShared + kWorkers * kOwnRecords));

  // Every record a worker stored is there as it stored it last.
  std::set<unsigned long> claimed;
  for (int w = 1; w <= kWorkers; ++w) {
    std::ifstream in(directory + "expect-" + std::to_string(w) + ".txt");
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string first;
      fields >> first;
      if (first == "questions") continue;
      unsigned long recNum = std::stoul(first);
      long number = 0;
      std::string text;
      fields >> number;
      std::getline(fields >> std::ws, text);
      EXPECT_TRUE(claimed.insert(recNum).second) << "record " << recNum << " claimed twice";
      auto rec = t->get(recNum);
      ASSERT_TRUE(rec) << recNum;
      EXPECT_EQ(rec->number().value, number) << recNum;
      EXPECT_EQ(rec->text().std(), text) << recNum;
      ++lines;
    }
    EXPECT_EQ(lines, kOwnRecords) << "worker " << w;
  }

  // Every body is whole, and each index holds exactly one entry per record.
  std::multiset<Key> numbers, smalls;
  for (unsigned long r = 1; r <= n; ++r) {
    auto rec = t->get(r);
    ASSERT_TRUE(rec) << r;
    EXPECT_TRUE(isWhole(rec->text().std())) << "record " << r << ": " << rec->text().std();
    numbers.insert({uint32_t(rec->number().value), Table::slot(r)});
    smalls.insert({uint32_t(rec->small().value), Table::slot(r)});
  }
  auto sameEntries = [](const std::vector<Key>& got, const std::multiset<Key>& want) {
    std::multiset<Key> have(got.begin(), got.end());
    std::vector<Key> extra, missing;
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(extra));
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(missing));
    return testing::Message() << extra.size() << " stale entries, " << missing.size() << " missing";
  };
  std::vector<Key> k0 = t->keys(0), k1 = t->keys(1);
  EXPECT_EQ(std::multiset<Key>(k0.begin(), k0.end()), numbers) << sameEntries(k0, numbers);
  EXPECT_EQ(std::multiset<Key>(k1.begin(), k1.end()), smalls) << sameEntries(k1, smalls);
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::no});
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t->db.get(), t->prototype, 0), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}
