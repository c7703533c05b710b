/*
 * Answers --help and --version for a program's main, which goes on with its own work only when the
 * result is -1.
 */
#include "common/program_info.h"

#include <cstdio>
#include <cstring>

namespace common {

void PrintUsage(const char* usage) { std::fputs(usage, stdout); }

void PrintVersion(const char* name) {
  std::printf("%s %s\n", name, SHUNT_VERSION);
}

int AnswerHelpOrVersion(int argc, char** argv, const char* name,
                        const char* usage) {
  return AnswerHelpOrVersion(argc, argv, name, usage, "");
}

int AnswerHelpOrVersion(int argc, char** argv, const char* name,
                        const char* usage, const char* details) {
  // argc counts the program's name, so 2 means one argument; "--help x" makes 3 and prints
  // nothing.
  if (argc != 2) return -1;
  if (std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(usage);
    PrintUsage(details);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    PrintVersion(name);
    return 0;
  }
  return -1;
}

}  // namespace common
