// The journal of a table (the data file's name with the extension .dbj): one
// flush makes a save safe. A save keeps its writes back (KLVWriteBatch), puts
// the new bytes of its data and body files into one block at the end of the
// journal, flushes the journal alone, and only then writes its files, without
// a flush each. The files are flushed together once the journal is full (or the
// table closes), and the journal then starts afresh. A save that returned is
// so on the disk: in its files, or in the journal, from which a crash is
// repaired. Index files are not in the journal: after a repair from it they are
// rebuilt from the records.
//
// Journal file, little-endian. Header, 64 bytes: 0-7 "KLVJRNL1", 8-11 the
// generation, 12-15 the end of the last block, 16-19 the offset of the last
// block (0 when there is none), 20-59 the boot id of the system that wrote the
// header (text, zero-filled). Blocks from byte 64 on, one a save: 0-3 "KLVJ",
// 4-7 the generation, 8 the state (0 to be made, 1 made, 2 void: the save
// failed), 9-11 zero, 12-15 the length n of the changes, 16-23 a check sum
// (64-bit FNV-1a of bytes 4-7, 12-15 and the changes), then the changes: 1 byte
// kind (0 bytes written, 1 size set), 4 offset (or size), 4 length of the
// bytes, 2 length of the file's name (without its directory: the table's files
// lie beside the journal), the name, the bytes.
//
// A block is replayed when its save may not have reached the files: the last
// block is not marked made (its writer ended in the middle), or the system
// started anew since the header was written (writes not yet flushed are lost).
// Where the table's change counter is mapped into memory a block is marked
// made there instead of by its state (which stays 0): one write less a save.
// Every block of the generation is then made again in order, which leaves the
// files as after the last save. Users that keep pages of the journal watch the
// table's change counter: it is raised after every change of the header, also
// when the header is stored through a mapping of the file's first page.
#pragma once
#include <string>

class KLVDb;
class KLVWriteBatch;

// Under the save's locks, before its writes: takes the journal's lock (held
// until JournalEnd) unless the thread holds every index of the table, which
// keeps the other writers out already, and repairs the table's data files from
// the journal when a crash may have cut a save short. replayed: files were repaired, so every
// index of the table must be rebuilt. 0, or RC_WRITE_FAILED when the journal
// cannot be opened, locked or repaired from (the save must not go on).
int JournalBegin(KLVDb* db, bool& replayed);
// The save's writes: the batch's changes of the data files into a block of the
// journal, flushed; then every change made in its file. An index file that
// cannot take its change is flagged for rebuilding and emptied. 0, or
// RC_WRITE_FAILED when the journal or a data file could not be written (the
// save failed; a data file keeps what was written before the failure).
int JournalCommit(KLVDb* db, KLVWriteBatch& batch);
void JournalEnd(KLVDb* db);

// Opening a table: whether its journal asks for a repair (read without locks;
// the caller then takes the index locks and runs JournalBegin).
bool JournalNeedsRepair(KLVDb* db);
// A table closing: its files flushed and the journal emptied, when no other user
// is in the middle of a save and nothing waits for a repair.
void JournalClose(KLVDb* db);

// For tests: the boot id the journal takes for the running system ("" the real one).
namespace KLVJournalTesting {
void setBootId(const std::string& id);
}
