/*
 * Asks CUPS about one queue, the scheduler and the last job, and turns its option texts into
 * flags.
 */
#include "icupsqueue.h"

#include <cups/cups.h>
#include <cstring>

ICupsQueue::State ICupsQueue::state(const IString& queue) {
  State s;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  // An unknown queue still shows accepting as true, so callers must look at known first.
  if (!dest) return s;
  s.known = true;
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  s.accepting = !accepting || std::strcmp(accepting, "false") != 0;
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  // IPP numbers the printer states 3 idle, 4 processing and 5 stopped.
  s.stopped = state && std::strcmp(state, "5") == 0;
  const char* type = cupsGetOption("printer-type", dest->num_options, dest->options);
  // The type is a bit mask written as a decimal number.
  s.copies = type && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_COPIES);
  cupsFreeDests(1, dest);
  return s;
}

bool ICupsQueue::schedulerAnswers() {
  // Waits at most 5000 ms for a connection.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

IString ICupsQueue::lastJobError() {
  if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return IString();
  const char* text = cupsLastErrorString();
  return IString(text && *text ? text : ippErrorString(cupsLastError()));
}
