#include "benchtellico.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "benchbooks.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// The benchmark's environment without what would lead to the user's display,
// session, home or settings, and with the peer's own.
std::vector<std::string> PeerEnvironment(const std::string& folder, const std::string& display,
                                         const std::string& bus) {
  static const char* const dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "SESSION_MANAGER=",
                                        "DBUS_SESSION_BUS_ADDRESS=", "HOME=", "QT_QPA_PLATFORM=", "XDG_",
                                        "KDE_"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (std::none_of(std::begin(dropped), std::end(dropped), [&](const char* p) { return entry.rfind(p, 0) == 0; }))
      env.push_back(entry);
  }
  const std::string home = folder + "/home";
  env.insert(env.end(), {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                         "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
                         "XDG_RUNTIME_DIR=" + folder + "/run", "QT_QPA_PLATFORM=xcb",
                         // Its web view's sandbox refuses to start as root.
                         "QTWEBENGINE_DISABLE_SANDBOX=1"});
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  if (!bus.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
  return env;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (const std::string& s : strings) p.push_back(const_cast<char*>(s.c_str()));
  p.push_back(nullptr);
  return p;
}

// The program of argv[0] started with its output to out and its errors to err.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid = -1;
  const std::vector<char*> args = Pointers(argv), vars = Pointers(env);
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

bool Exited(pid_t pid, bool wait) {
  int status = 0;
  pid_t r;
  do r = waitpid(pid, &status, wait ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  return r == pid;
}

// A child of the benchmark asked to end, then made to.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (auto until = Clock::now() + 15s; Clock::now() < until; std::this_thread::sleep_for(20ms))
    if (Exited(pid, false)) return;
  kill(pid, SIGKILL);
  Exited(pid, true);
}

struct Fd {
  int fd;
  ~Fd() { close(fd); }
};

int OpenLog(const std::string& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + file);
  return fd;
}

// A program's output once it has ended; false unless it ended with 0.
bool Capture(const std::vector<std::string>& argv, const std::vector<std::string>& env, int err, std::string& out) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  pid_t pid;
  try {
    pid = Spawn(argv, env, fds[1], err);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  out.clear();
  char buffer[65536];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// User and system seconds of a process and its threads so far.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (stat.rfind(')') == std::string::npos) throw std::runtime_error("no times of process " + std::to_string(pid));
  // The fields after the command's name in parentheses: state is the third.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double user = 0, system = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) user = std::stod(field);
    if (k == 15) system = std::stod(field);
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The entry ids of a printed list of integers, "([3, 1, 2],)".
std::vector<int> Ids(const std::string& printed) {
  std::vector<int> ids;
  for (size_t at = printed.find_first_of("0123456789"); at != std::string::npos;
       at = printed.find_first_of("0123456789", at)) {
    size_t end = printed.find_first_not_of("0123456789", at);
    ids.push_back(std::stoi(printed.substr(at, end - at)));
    at = end;
  }
  return ids;
}

// One running Tellico, its output in the peer's log.
class Tellico {
public:
  Tellico(std::vector<std::string> env, int log) : env_(std::move(env)), log_(log) {
    pid_ = Spawn({"tellico", "--nofile"}, env_, log_, log_);
  }
  ~Tellico() { Stop(pid_); }
  pid_t pid() const { return pid_; }

  // A method of the object at path; throws unless the call returned.
  std::string call(const char* path, const char* method, std::vector<std::string> args = {}) {
    std::string out;
    if (!tryCall(path, method, std::move(args), out)) throw std::runtime_error(std::string(method) + " failed");
    return out;
  }
  bool tryCall(const char* path, const char* method, std::vector<std::string> args, std::string& out) {
    std::vector<std::string> argv = {"gdbus", "call", "--session", "--timeout", "3600", "--dest", "org.kde.tellico",
                                     "--object-path", path, "--method", std::string("org.kde.tellico.") + method};
    argv.insert(argv.end(), args.begin(), args.end());
    return Capture(argv, env_, log_, out);
  }

  // Waits until the main window answers on the bus.
  void waitReady() {
    std::string out;
    for (auto until = Clock::now() + 120s; Clock::now() < until; std::this_thread::sleep_for(100ms)) {
      if (Exited(pid_, false)) {
        pid_ = -1;
        throw std::runtime_error("tellico ended while starting");
      }
      if (tryCall("/Tellico", "filteredEntries", {}, out)) return;
    }
    throw std::runtime_error("tellico did not answer on its bus");
  }

private:
  std::vector<std::string> env_;
  int log_;
  pid_t pid_ = -1;
};

}  // namespace

std::string TellicoMissing() {
  for (const char* program : {"tellico", "Xvfb", "dbus-daemon", "gdbus"})
    if (!OnPath(program)) return std::string(program) + " not installed";
  return "";
}

TellicoPeer::TellicoPeer() {
  std::string folder = (std::filesystem::temp_directory_path() / "klvtellico-XXXXXX").string();
  if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a folder for tellico");
  folder_ = folder;
  try {
    std::filesystem::create_directory(folder_ + "/run");
    chmod((folder_ + "/run").c_str(), 0700);
    const Fd log{OpenLog(folder_ + "/peer.log")};
    const std::vector<std::string> env = PeerEnvironment(folder_, "", "");

    // Xvfb picks a free display and writes its number when it accepts clients.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    display_fd_ = fds[0];
    {
      const Fd out{fds[1]};
      xvfb_ = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, env, out.fd,
                    log.fd);
    }
    std::string number;
    pollfd p{display_fd_, POLLIN, 0};
    char c;
    while (number.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0 && read(display_fd_, &c, 1) == 1)
      number += c;
    if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb gave no display");
    display_.assign(1, ':').append(number, 0, number.size() - 1);

    // The session bus forks away from its first process: its address and the
    // daemon's process id come back in its output.
    const std::string busFile = folder_ + "/bus.txt";
    pid_t first;
    {
      const Fd out{OpenLog(busFile)};
      first = Spawn({"dbus-daemon", "--session", "--fork", "--print-pid", "--print-address"}, env, out.fd, log.fd);
    }
    Exited(first, true);
    std::ifstream in(busFile);
    std::string pid;
    if (!std::getline(in, bus_) || !std::getline(in, pid) || bus_.empty() || pid.empty())
      throw std::runtime_error("dbus-daemon gave no address");
    bus_pid_ = std::stoi(pid);
  } catch (...) {
    shutDown();
    throw;
  }
}

TellicoPeer::~TellicoPeer() { shutDown(); }

void TellicoPeer::shutDown() {
  if (bus_pid_ > 0) {
    // Not a child of the benchmark once forked: asked to end, then made to.
    kill(bus_pid_, SIGTERM);
    auto until = Clock::now() + 5s;
    while (kill(bus_pid_, 0) == 0 && Clock::now() < until) std::this_thread::sleep_for(20ms);
    if (kill(bus_pid_, 0) == 0) kill(bus_pid_, SIGKILL);
    bus_pid_ = -1;
  }
  Stop(xvfb_);
  xvfb_ = -1;
  if (display_fd_ >= 0) close(display_fd_);
  display_fd_ = -1;
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
  folder_.clear();
}

Figure TellicoPeer::load(const std::string& file, int n) {
  // Each load on a fresh home, as on the first start.
  std::filesystem::remove_all(folder_ + "/home");
  std::filesystem::create_directory(folder_ + "/home");
  const Fd log{OpenLog(folder_ + "/peer.log")};
  Tellico tellico(PeerEnvironment(folder_, display_, bus_), log.fd);
  tellico.waitReady();

  // What a call costs that does no work: the client started, the bus, the
  // reply read. An empty collection's list of entries, three times.
  double empty[3];
  for (double& e : empty) {
    const auto start = Clock::now();
    tellico.call("/Tellico", "filteredEntries");
    e = std::chrono::duration<double>(Clock::now() - start).count();
  }

  const double cpuBefore = CpuSeconds(tellico.pid());
  const auto start = Clock::now();
  const std::string done = tellico.call("/Tellico", "importTellico", {file, "replace"});
  Figure f;
  f.wall = std::chrono::duration<double>(Clock::now() - start).count() - Median(empty[0], empty[1], empty[2]);
  f.cpu = CpuSeconds(tellico.pid()) - cpuBefore;
  if (done.rfind("(true,)", 0) != 0) throw std::runtime_error("importTellico returned " + done);

  // All n entries, numbered as in the file, and the last book's values as written.
  std::vector<int> ids = Ids(tellico.call("/Tellico", "filteredEntries"));
  std::sort(ids.begin(), ids.end());
  if (ids.size() != static_cast<size_t>(n) || ids.front() != 1 || ids.back() != n ||
      std::adjacent_find(ids.begin(), ids.end()) != ids.end())
    throw std::runtime_error("tellico holds " + std::to_string(ids.size()) + " entries, not " + std::to_string(n));
  // A note on one line: printed between single quotes as it is.
  const int last = (n - 1) % 50 == 0 ? n - 2 : n - 1;
  const BenchBook book = MakeBenchBook(last);
  const std::pair<const char*, const std::string*> values[] = {
      {"title", &book.title}, {"author", &book.author}, {"keyword", &book.subject}, {"comments", &book.note}};
  for (const auto& [field, value] : values) {
    const std::string got = tellico.call("/Collections", "entryValues", {std::to_string(last + 1), field});
    if (got.rfind("(['" + *value + "'],)", 0) != 0)
      throw std::runtime_error(std::string("tellico's ") + field + " of book " + std::to_string(last) + " is " + got);
  }
  return f;
}
