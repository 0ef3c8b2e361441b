// The benchmark's table: figures of several runs per operation, printed as medians
// with the ratio ours / SQLite.
#pragma once
#include <string>
#include <vector>

// The least time of a row whose work leaves the data as it is (a look-up, a
// walk, a search): it runs again until then, so that a moment of other work on
// the machine does not make the figure.
constexpr double kLeastRowSeconds = 0.4;

class BenchTable {
public:
  void add(const std::string& op, int size, const std::string& medium, double ours, double theirs);
  void print() const;
  // Whether any figure is other than 0 (a table of counts the system may not give).
  bool any() const;
  // The sizes an operation ran at, each with the medians of ours and SQLite's figures.
  struct Medians {
    int size;
    double ours, theirs;
  };
  std::vector<Medians> mediansOf(const std::string& op) const;

private:
  struct Entry {
    std::string op;
    int size;
    std::string medium;
    std::vector<double> ours, theirs;
  };
  std::vector<Entry> entries_;
};

// The middle of the figures (of an even count, the mean of the two middle ones); 0 of none.
double Median(std::vector<double> figures);

// "tmpfs" or "disk": the medium a folder lies on.
std::string BenchMedium(const std::string& dir);
