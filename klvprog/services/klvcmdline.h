// Command line, environment, directories, file names and sessions.
#pragma once
#include "klvfile.h"
#include "klvstring.h"

// The first argument after the program name that begins with prefix (case ignored),
// or the text behind the prefix when valueOnly is not 0; null when there is none.
char* GetArgument(int argc, char** argv, const char* prefix, int valueOnly);
// 1 when an argument after the program name equals name (prefixOnly 0) or begins
// with it (prefixOnly not 0), case ignored.
int IsArgument(int argc, char** argv, const char* name, int prefixOnly);
KLVString GetEnvironmentVariable(const char* name);

int MakeDirectory(const char* path);        // 0 or RC_FAILED
int DoesDirectoryExist(const char* path);   // 1 or 0
// There are no drive letters on this platform: the default drive is empty text, and
// SetDefaultDrive checks its text and changes nothing.
void GetDefaultDrive(KLVString& out);
void GetCurDirectory(KLVString& out, int trailingSeparator);
void GetCurDirectoryPath(KLVString& out, int trailingSeparator);
int SetDefaultDrive(const char* path);               // 0, RC_NOTHING_TO_DO or RC_DIRECTORY_NOT_SET
int SetCurDirectory(const char* path);               // 0 or RC_DIRECTORY_NOT_SET
int SetDefaultDriveAndDirectory(const char* path);   // 0, RC_NOTHING_TO_DO or RC_DIRECTORY_NOT_SET

// File-name operations; out (may be null: work on name in place) and name are
// buffers of 256 bytes.
enum : unsigned int {
  FILENAME_REPLACE_EXTENSION = 7,
  FILENAME_ADD_EXTENSION = 8,
  FILENAME_SEARCH_PATH = 9,   // extra: the environment variable of the path, null for PATH
};
int FormatFileName(unsigned int options, unsigned int operation, char* name, char* out, const char* extra);

// Starts command with arguments (given to it as one argument, never through a
// shell). 0, or RC_SESSION_FAILED after message 1115.
int StartSession(unsigned int options, const char* title, const char* command, const char* arguments);
