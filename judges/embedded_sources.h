// The project's own source files, embedded at build time, and the one-file
// programs made of them for a problem package: a judge builds a program
// from one source with its own compiler, so the package carries the same
// code the adapters here are built from, never a second copy.
#ifndef JUDGES_EMBEDDED_SOURCES_H_
#define JUDGES_EMBEDDED_SOURCES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace judges {

struct EmbeddedFile {
  const char* path;  // relative to the project's root
  const char* text;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

// The text of the embedded file path; nullptr when it is not embedded.
const char* EmbeddedText(std::string_view path);

// One standalone source: the files' texts in the order given, each after a
// comment naming it, with every #include of a project file ("...") left
// out, since its text comes earlier in the bundle or is not needed there.
// nullopt when a path is not embedded.
std::optional<std::string> Bundle(const std::vector<std::string>& paths);

}  // namespace judges

#endif  // JUDGES_EMBEDDED_SOURCES_H_
