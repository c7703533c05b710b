// The answers every program of the project gives to --help and --version
// (the grading programs themselves take no arguments).
#ifndef COMMON_PROGRAM_INFO_H_
#define COMMON_PROGRAM_INFO_H_

namespace common {

// Writes usage, as it is, to standard output.
void PrintUsage(const char* usage);
// Writes "NAME VERSION" and a line feed to standard output: one version for
// every program of the build.
void PrintVersion(const char* name);

// Answers a call of "--help" or "--version" alone: the usage, or the
// program's name and version, on standard output; returns 0 then, and -1
// for any other call, which the program goes on to handle.
int AnswerHelpOrVersion(int argc, char** argv, const char* name,
                        const char* usage);
// The same for a help text of two parts: the usage lines, then the rest
// (which the program does not repeat on a wrong call).
int AnswerHelpOrVersion(int argc, char** argv, const char* name,
                        const char* usage, const char* details);

}  // namespace common

#endif  // COMMON_PROGRAM_INFO_H_
