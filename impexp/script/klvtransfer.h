// Transfer between item databases: definitions, views, reports and records are
// copied from another item database file into the item database, or from the
// item database into a new file made from the shipped required database; the
// copies' types and references then follow their new numbers.
#pragma once
#include "klvstring.h"

class KLVModule;

// type 0 takes every type. A definition the item database has already (by name
// and fields, a built-in type by name) is not copied: its records go to that
// type. 0, or 10012 after a message (a file that is no item database). Both
// directions drop a copy's references to records that were not copied;
// dropped, when given, receives how many. The module owns the messages and the
// other database's definition. Both save in the batches of a bulk job
// (KLVBulkWrites), all of them made safe before they return: RC_WRITE_FAILED
// when one of them could not be.
int ImportFromDbFile(KLVModule* module, KLVString file, int type, int addIcons, int importDefinitions,
                     int importViews, int importRecords, unsigned long* dropped = nullptr);
// 0, or 10012 after a message (the required database missing or not copied).
int ExportToDbFile(KLVModule* module, KLVString file, int type, int exportDefinition, int exportViews,
                   int exportRecords, unsigned long* dropped = nullptr);

// Whether the file is an item database: a record file with its header and a
// body file beside it.
bool IsItemDatabaseFile(const KLVString& file);
// Whether the item database's files are whole: a record file of its header and
// whole slots, a body file beside it, and the body of every record that is not
// deleted inside that body file. Reads only.
bool IsItemDatabaseSound(const KLVString& file);
// Copies the shipped required database (system/required.*) to target (a name
// ending in ".db") and its body and index files: false when it is missing or a
// copy failed.
bool CopyRequiredDatabase(const KLVString& target);
