// Files and their bytes, for the tests and the fuzz targets alike (the fuzz
// targets are built without GoogleTest, so nothing here may need it).
#ifndef TESTS_SUPPORT_FILES_H_
#define TESTS_SUPPORT_FILES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace test_files {

// The bytes with everything outside printable ASCII, and the backslash, as
// \xNN, for diagnostics. Text longer than limit characters is cut there and
// ended with "...".
std::string Escape(const std::string& bytes, size_t limit = std::string::npos);

// The whole file's bytes; nullopt when it cannot be opened as a regular
// file. Never blocks on a FIFO.
std::optional<std::string> ReadFile(const std::string& path);

// The names in dir, but "." and "..", in byte order; nullopt when it cannot
// be listed.
std::optional<std::vector<std::string>> ListDir(const std::string& dir);

}  // namespace test_files

#endif  // TESTS_SUPPORT_FILES_H_
