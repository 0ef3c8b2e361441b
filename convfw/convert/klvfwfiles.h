// File access of the import to another program's directory: names found without
// regard to case, only regular files read and never through a symbolic link,
// new files made only where no file is, and the private copy of the data set.
#pragma once
#include <string>
#include <vector>

// The typed path as an absolute path without trailing separators (relative
// paths against the current directory, which is never changed).
std::string FwAbsolutePath(const std::string& typed);

// Opens for reading the entry reached from dir through names (each found
// without regard to case): every name but the last a directory, the last a
// regular file, none of them a symbolic link. The descriptor, or -1.
int FwOpenRegular(const std::string& dir, const std::vector<std::string>& names);
// The whole file so reached; false when it cannot be opened or read.
bool FwReadRegular(const std::string& dir, const std::vector<std::string>& names, std::string& bytes);

// Copies what remains of the open file into a new file at path; never over a
// file that is there (false with exists set), and no part left after a
// failure. The source descriptor stays open.
bool FwCopyToNewFile(int fromFd, const std::string& path, bool& exists);

// A new directory that only this user may enter, under the system's temporary
// directory; empty when none can be made.
std::string FwMakePrivateDirectory();
// Removes the directory and what it holds; a directory of nothing is no error.
void FwRemoveTree(const std::string& dir);
