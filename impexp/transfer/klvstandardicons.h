// The standard folder icons of a definition, view or report record that a
// transfer brings into the item database.
#pragma once

class KLVItem;

// By the record's type: a definition gets its template icon in the new-item
// folder and its icon in the data folder, a view its icon in the design folder,
// a report its icons in the report-design and reports folders; other records
// none. The record carries the number it is stored under.
void AddStandardIcons(KLVItem* rec);
