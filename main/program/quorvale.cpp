// QUORVALE: the program's entry.
#include "iapp.h"
#include "klvmainprogram.h"

int main(int argc, char** argv) {
  IApplication::initialize(argc, argv);
  return QuorvaleMain(argc, argv);
}
