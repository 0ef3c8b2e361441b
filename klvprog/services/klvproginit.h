// Start-up of the core library.
#pragma once

class KLVProgram;

// Keeps the program object for the library (null forgets it), loads its title and
// decides whether the lock file is used. Always 0.
int KLVProgInit(KLVProgram* program, int startHelp);
