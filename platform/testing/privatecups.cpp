/*
 * Starts a cupsd of its own in a temporary folder and reads back what it printed. The constructor
 * works in a fixed order: folder, configuration files, environment, fork, wait for an answer,
 * queues, default queue. Where it gives up, it leaves the reason in failure_ and returns with
 * running_ still false. Commands go through run(), whose child processes find the scheduler by the
 * CUPS_SERVER set in this process, so the variable must be set before the first of them. jobs()
 * asks no scheduler but parses the control files in the spool, so it also works after stop().
 */
#include "privatecups.h"

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* driver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// A file that cannot be opened gives an empty string, so a log that was not written yet simply
// adds nothing to a failure text.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Makes one shell word of the text. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// libcups keeps the server it read per thread: a thread that asked before the
// variable changed forgets it (nothing to do while libcups is not loaded).
void forgetCachedServer() {
  using SetServer = void (*)(const char*);
  // Qt's print plugin loads libcups privately: it is looked up by name, as
  // already loaded, before the process's global symbols.
  void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
  // Without a handle the global symbols are searched, which finds the function when the program
  // itself is linked with libcups.
  void* symbol = cups ? dlsym(cups, "cupsSetServer") : dlsym(RTLD_DEFAULT, "cupsSetServer");
  // A null server takes back the cached name, so that the next request reads CUPS_SERVER again.
  if (auto set = reinterpret_cast<SetServer>(symbol)) set(nullptr);
  if (cups) dlclose(cups);
}

// The driver with its defaults set to one paper; its PDF goes to the device
// as the filters made it, so that the device's file is the printed PDF.
std::string driverFor(const std::string& paper) {
  std::string ppd = readAll(driver);
  std::string out;
  size_t at = 0;
  while (at < ppd.size()) {
    size_t end = ppd.find('\n', at);
    // A last line without a line end is taken up to the end of the text; at then lies past the
    // size and the loop ends.
    if (end == std::string::npos) end = ppd.size();
    std::string line = ppd.substr(at, end - at);
    // The key counts only at the start of a line and with its colon: with paper A4,
    // "*DefaultPageSize: Letter" becomes "*DefaultPageSize: A4".
    for (const char* key : {"*DefaultPageSize:", "*DefaultPageRegion:", "*DefaultImageableArea:", "*DefaultPaperDimension:"})
      if (line.rfind(key, 0) == 0) line = std::string(key) + " " + paper;
    // The active line takes PDF in and gives PDF out at cost 0, and "-" names no filter program,
    // so nothing converts the file on its way to the device.
    if (line.rfind("*% cupsFilter:", 0) == 0) line = "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"";
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// Attributes of a job's control file (IPP encoding): name, copies, state, queue.
void readControlFile(const std::string& bytes, PrivateCups::Job& job) {
  // An IPP message starts with 8 bytes (version 2, operation or status 2, request id 4); the first
  // group tag follows them.
  size_t at = 8;
  std::string name;
  // Two bytes, high one first: 0x01 0x04 is 260. It checks no bounds itself, so each use below
  // comes after a check that both bytes are there.
  auto u16 = [&](size_t i) { return (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]); };
  while (at < bytes.size()) {
    const unsigned char tag = static_cast<unsigned char>(bytes[at++]);
    if (tag == 0x03) break;
    // Tags below 0x10 only open a group of attributes; no name or value follows them.
    if (tag < 0x10) continue;
    if (at + 2 > bytes.size()) break;
    const size_t nameLength = u16(at);
    at += 2;
    if (at + nameLength + 2 > bytes.size()) break;
    // An empty name marks a further value of the attribute before it, so the last name is kept.
    if (nameLength) name = bytes.substr(at, nameLength);
    at += nameLength;
    const size_t valueLength = u16(at);
    at += 2;
    if (at + valueLength > bytes.size()) break;
    const std::string value = bytes.substr(at, valueLength);
    at += valueLength;
    auto integer = [&] {
      int v = 0;
      for (unsigned char c : value) v = (v << 8) | c;
      return v;
    };
    // A state of 7 or more is final (7 cancelled, 8 aborted, 9 completed). The queue is what
    // follows the last slash of the printer's URI: /printers/PDF_A4 gives PDF_A4, and a value
    // without a slash is taken whole.
    if (name == "job-name") job.title = value;
    else if (name == "copies" && valueLength == 4) job.copies = integer();
    else if (name == "job-state" && valueLength == 4) job.done = integer() >= 7;
    else if (name == "job-printer-uri") job.queue = value.substr(value.rfind('/') + 1);
  }
}

}  // namespace

std::vector<PrivateCups::Queue> PrivateCups::standardQueues() {
  return {{"PDF_A4", "CUPS-PDF A4", "A4"}, {"PDF", "CUPS-PDF Letter", "Letter"}};
}

PrivateCups::PrivateCups(const std::vector<Queue>& queues, const std::string& defaultQueue) {
  char name[] = "/tmp/klvcups.XXXXXX";
  if (!mkdtemp(name)) {
    failure_ = "no temporary folder";
    return;
  }
  folder_ = name;
  const fs::path dir(folder_);
  std::error_code ec;
  // The scheduler's user (not root when it runs as root) reads the spool and the drivers.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec, ec);
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "out", "drivers"}) fs::create_directories(dir / sub, ec);
  fs::permissions(dir / "out", fs::perms::all, ec);

  std::string user = "lp", group = "lp", systemGroup = "root";
  // Only root can hand the scheduler's work to another user; otherwise it runs as the caller. An
  // id without a name in the system's tables is written as its number.
  if (getuid() != 0) {
    const passwd* pw = getpwuid(getuid());
    const struct group* gr = getgrgid(getgid());
    user = pw ? pw->pw_name : std::to_string(getuid());
    group = systemGroup = gr ? gr->gr_name : std::to_string(getgid());
  }
  // FileDevice must be on, since addQueue() gives each queue a file: device.
  writeAll(dir / "cups-files.conf",
           "ServerRoot " + folder_ + "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
           "DocumentRoot /usr/share/cups/doc-root\nRequestRoot " + folder_ + "/spool\nTempDir " + folder_ +
               "/spool/tmp\nCacheDir " + folder_ + "/cache\nStateDir " + folder_ + "/state\nAccessLog " + folder_ +
               "/log/access_log\nErrorLog " + folder_ + "/log/error_log\nPageLog " + folder_ +
               "/log/page_log\nFileDevice Yes\nUser " + user + "\nGroup " + group + "\nSystemGroup " + systemGroup + "\n");
  // Only the socket listens; everyone on it may do everything, jobs are kept for the test to read.
  writeAll(dir / "cupsd.conf",
           "Listen " + folder_ + "/cups.sock\nBrowsing No\nWebInterface No\nLogLevel info\nDefaultAuthType None\n"
           "PreserveJobFiles Yes\nPreserveJobHistory Yes\nDirtyCleanInterval 0\nMaxJobs 0\n"
           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
           "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n</Limit>\n</Policy>\n");

  // The test talks to this scheduler only: no other server, no user's or system's default.
  for (const char* var : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
    // An unset variable and an empty one are kept apart, so that the destructor can unset the
    // first and set the second.
    const char* v = getenv(var);
    saved_.push_back({var, v != nullptr, v ? v : ""});
  }
  setenv("CUPS_SERVER", (folder_ + "/cups.sock").c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  forgetCachedServer();

  // These strings are made before the fork, so that the child has only to redirect its output and
  // start the program.
  const std::string conf = folder_ + "/cupsd.conf", files = folder_ + "/cups-files.conf";
  const std::string log = folder_ + "/log/cupsd.out";
  pid_ = fork();
  if (pid_ == 0) {
    FILE* out = freopen(log.c_str(), "w", stdout);
    if (out) dup2(fileno(stdout), 2);
    // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and stop() can signal
    // it and wait for it.
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    // Reached only when cupsd could not be started. _exit runs none of the exit handlers inherited
    // from the test, and the loop below sees the child end.
    _exit(127);
  }
  if (pid_ < 0) {
    failure_ = "fork failed";
    return;
  }
  std::string answer;
  bool up = false;
  // Up to 300 looks with 0.1 s between them: about 30 s, plus the time the commands take.
  for (int i = 0; i < 300 && !up; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped here, and its pid may be given to another process: stop() must
      // not signal it.
      pid_ = -1;
      failure_ = "cupsd ended: " + readAll(log) + readAll(dir / "log/error_log");
      return;
    }
    up = run("lpstat -r", &answer) && answer.find("scheduler is running") != std::string::npos &&
         answer.find("not") == std::string::npos;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!up) {
    failure_ = "cupsd does not answer: " + answer + readAll(dir / "log/error_log");
    return;
  }
  for (const Queue& q : queues)
    if (!addQueue(q)) return;
  if (!defaultQueue.empty() && !run("lpadmin -d " + quoted(defaultQueue), &answer)) {
    failure_ = "lpadmin -d: " + answer;
    return;
  }
  // Set last, so a queue or default that failed leaves running_ false although cupsd is up; the
  // destructor still stops it by pid_.
  running_ = true;
}

bool PrivateCups::addQueue(const Queue& q) {
  const fs::path ppd = fs::path(folder_) / "drivers" / (q.name + ".ppd");
  writeAll(ppd, driverFor(q.paper));
  std::string answer;
  // The -E after -p enables the queue and lets it accept jobs. The device is the path of output(),
  // so the two must stay in step.
  if (!run("lpadmin -p " + quoted(q.name) + " -E -D " + quoted(q.description) + " -v " +
               quoted("file://" + output(q.name)) + " -P " + quoted(ppd.string()),
           &answer)) {
    failure_ = "lpadmin -p " + q.name + ": " + answer;
    return false;
  }
  return true;
}

// The scheduler ends first because it still writes into the folder, which is removed last. When no
// folder could be made, folder_ is empty and nothing is removed.
PrivateCups::~PrivateCups() {
  stop();
  for (const Saved& s : saved_) {
    if (s.set)
      setenv(s.name.c_str(), s.value.c_str(), 1);
    else
      unsetenv(s.name.c_str());
  }
  forgetCachedServer();
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

// Waits for the process to end, so no child is left over. A second call finds pid_ at -1 and does
// nothing, which lets the destructor follow a test's own stop().
void PrivateCups::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  running_ = false;
}

// The shell runs the line with its error output joined to the rest. The text is handed over on
// failure too, as the failure messages are built from it.
bool PrivateCups::run(const std::string& command, std::string* output) const {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return false;
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  const int status = pclose(p);
  if (output) *output = text;
  return status == 0;
}

// A failing lpstat does not count as idle: after stop() this uses up its 600 looks, 0.1 s apart,
// and returns false.
bool PrivateCups::waitUntilIdle(const std::string& queue) const {
  for (int i = 0; i < 600; ++i) {
    std::string listed;
    if (run("lpstat -o " + quoted(queue), &listed) && listed.empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::vector<PrivateCups::Job> PrivateCups::jobs(const std::string& queue) const {
  std::vector<Job> result;
  std::error_code ec;
  const fs::path spool = fs::path(folder_) / "spool";
  // Job ids count from 1 in the fresh spool, and the kept history leaves no gaps, so the first
  // missing file ends the search: c00001, c00002 and no c00003 means two jobs.
  for (int id = 1;; ++id) {
    char file[16];
    std::snprintf(file, sizeof file, "c%05d", id);
    if (!fs::exists(spool / file, ec)) break;
    Job job;
    job.id = id;
    readControlFile(readAll(spool / file), job);
    // Job 1 has its first document in d00001-001; only the path is given, the file is not opened
    // here.
    std::snprintf(file, sizeof file, "d%05d-001", id);
    job.document = (spool / file).string();
    if (queue.empty() || job.queue == queue) result.push_back(job);
  }
  return result;
}

std::string PrivateCups::output(const std::string& queue) const { return folder_ + "/out/" + queue; }

void PrivateCups::clearOutput(const std::string& queue) const {
  std::error_code ec;
  fs::remove(output(queue), ec);
}
