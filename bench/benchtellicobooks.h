// The benchmark's books in Tellico's own XML file: a book collection.
#pragma once

// Books 0 .. n-1 of MakeBenchBook as entries 1 .. n, the subject a keyword
// and the note the comments.
void WriteTellicoBooks(const char* file, int n);
