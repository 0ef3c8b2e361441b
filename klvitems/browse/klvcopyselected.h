// Copying the record chosen in a search window into the window that opened it:
// into the opener's fields, or as a new line of its list of sub-records.
#pragma once

class KLVFunctionOptions;
class KLVRecView;

// The record selected in the view's search-results list (else its business
// address list) goes to the parent view; this view's window then closes. 0.
int CopySelectedRecord(const KLVFunctionOptions& options, KLVRecView* view);
