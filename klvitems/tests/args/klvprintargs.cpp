// Started by the launcher's tests: writes each argument it was given, one per
// line, into the file KLV_ARGS_FILE names (through a temporary, so the file
// appears whole).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* target = std::getenv("KLV_ARGS_FILE");
  if (!target) return 2;
  std::string temporary = std::string(target) + ".part";
  FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) return 3;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return std::rename(temporary.c_str(), target) == 0 ? 0 : 4;
}
