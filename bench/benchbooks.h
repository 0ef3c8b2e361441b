// Books for the benchmarks of the books import: the same records written as a
// spreadsheet's file for this program and as another program's own file.
#pragma once
#include <string>

struct BenchBook {
  std::string title, author, publisher, year, isbn, subject, note;
};

// Book i: an author with a comma in the name, accents in the subject and in
// a note of about 100 characters, now and then over two lines.
BenchBook MakeBenchBook(int i);

// n books as a spreadsheet writes them: a byte order mark, a header line
// (Title, Author, Publisher, Year, ISBN, Subject, Notes), CR LF, quotes around
// values with a comma or a line break.
void WriteBooksCsv(const char* file, int n);
