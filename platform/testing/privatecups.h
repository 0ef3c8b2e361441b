// A CUPS scheduler of a test's own: cupsd started on a configuration and a
// socket in a temporary folder (never the system's scheduler or its queues),
// CUPS_SERVER pointing at it while the object lives, stopped by its pid. Its
// queues take the CUPS-PDF driver's papers and write each job's output (the
// PDF the filters made) to a file of the folder, so that a test reads what the
// queue printed. Nothing of the system's configuration is read or changed.
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

class PrivateCups {
public:
  struct Queue {
    std::string name;          // the queue's name
    std::string description;   // what the users are shown
    std::string paper;         // the driver's key of its default paper ("A4", "Letter")
  };
  struct Job {
    int id = 0;
    std::string queue;
    std::string title;          // the job's name
    int copies = 1;
    bool done = false;          // completed, cancelled or aborted
    std::string document;       // the file the program sent, as spooled
  };

  // "CUPS-PDF A4" (PDF_A4) and "CUPS-PDF Letter" (PDF, the default), as
  // Debian's CUPS-PDF set up by a user.
  static std::vector<Queue> standardQueues();

  explicit PrivateCups(const std::vector<Queue>& queues = standardQueues(), const std::string& defaultQueue = "PDF");
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // True when the scheduler answers and every queue was added.
  bool running() const { return running_; }
  // What went wrong while it was set up (the commands' output).
  const std::string& failure() const { return failure_; }
  const std::string& folder() const { return folder_; }

  // Stops the scheduler (by its pid) while CUPS_SERVER still names its
  // socket: the program then finds no print server at all.
  void stop();
  // Runs a CUPS command line (lpstat, cupsreject, ...) against this scheduler
  // with its output in output; true when it exited with 0.
  bool run(const std::string& command, std::string* output = nullptr) const;
  // Waits until the queue has no job left pending or printing (at most a
  // minute); false when some are still there.
  bool waitUntilIdle(const std::string& queue) const;
  // The jobs of a queue (every queue for an empty name), oldest first.
  std::vector<Job> jobs(const std::string& queue = std::string()) const;
  // The file that the queue's device writes.
  std::string output(const std::string& queue) const;
  // Removes the queue's output file, so that a test sees whether a job came.
  void clearOutput(const std::string& queue) const;

private:
  bool addQueue(const Queue& queue);
  std::string folder_;
  std::string failure_;
  pid_t pid_ = -1;
  bool running_ = false;
  // The environment put back when the scheduler stops.
  struct Saved {
    std::string name;
    bool set = false;
    std::string value;
  };
  std::vector<Saved> saved_;
};
