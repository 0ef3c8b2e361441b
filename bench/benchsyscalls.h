// System calls of the benchmark's own process while one piece of work runs,
// counted by strace -c attached to it for that time only.
#pragma once
#include <functional>
#include <map>
#include <string>

using SyscallCounts = std::map<std::string, long>;   // calls by name; "" the total

// Empty when strace cannot be started or attached (not installed, not allowed).
SyscallCounts CountSyscalls(const std::function<void()>& work);
// Calls per operation and the three most frequent names: "7.6 (4.0 fcntl, 3.6 pread64)".
std::string SyscallsPer(const SyscallCounts& counts, double operations);
