// What the steps of the upgrade to data version 110 share: reading a record
// as stored, checking a record before it is written over, adding a folder icon
// only once, and playing single records of the module builders' tables.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <memory>
#include "klvbuildkit.h"

class KLVItem;

// The eight function options, in their stored order.
using FnValues = std::array<int32_t, 8>;

KLVInt Int32(int32_t value);
// A modal notice with an OK button, owned by the active window.
void UpgradeNotice(const KLVString& text);

// Record n as stored (no linking, no scaling), or null.
std::unique_ptr<KLVItem> ReadStored(unsigned long n);
// Whether record n is a view of definition def.
bool IsViewOf(int32_t n, int32_t def);

// The view of definition def with one of the names, which the old layout
// puts at record at: at when it is that view; else the first view of def
// found by one of the names; else 0 after a notice, so that no other record
// is written over.
int32_t ViewOfDefinition(RexxGlobals* g, int32_t at, int32_t def, std::initializer_list<const char*> names);
// The same for a listing's report, which is known by its name.
int32_t ReportNamed(RexxGlobals* g, int32_t at, std::initializer_list<const char*> names);

// Whether the items stored under definition def can still be read with the
// fields of spec: field for field the same type and storage, and no stored
// field that spec drops. Otherwise false after a notice.
bool FieldsKeepItems(int32_t def, const DefSpec& spec);

// The record step named so (record type 1, 3, 9 or 13) of a builder's table.
const Step* TableRecord(const ModuleTable& table, const char* name, unsigned long recType);

// Makes the record of spec and saves it over record over (0: appended); the
// number SaveRec gave, 0 when it was not stored. Every number in spec is a
// literal.
unsigned long SaveSpec(RexxGlobals* g, const Step& spec, int32_t over);

// Adds the icon to the folder record (through "Cur") unless the folder
// holds an icon of that text (case ignored) with these function options
// already; true when it was added and the folder saved.
bool AddIconOnce(RexxGlobals* g, unsigned long folder, const char* text, const char* iconFile, int bits, int iconNum,
                 const FnValues& fn);

int32_t FindNum(RexxGlobals* g, const char* name, int recType, int mode);

// The event details list of definition def: written over the view of that
// name an earlier run made for def, else appended. Its number, 0 when it was
// not stored.
int32_t SaveEventDetailsList(RexxGlobals* g, const ViewSpec& list, int32_t def);

// A module's renames from the names beginning with from to those beginning
// with to: the table of contents "<from> Table of Contents" (definition and
// view); the listing definition listing (0: none) with its view and, with
// report, its report, which gets the title "<to> Listing Report".
void RenameContents(RexxGlobals* g, const char* from, const char* to);
void RenameListing(RexxGlobals* g, int32_t listing, const char* from, const char* to, bool report);

struct IconRename {
  unsigned long folder;
  const char* from;
  const char* to;
};
void RenameIcons(RexxGlobals* g, std::initializer_list<IconRename> renames);
