/*
 * Turns the text of a task's flag file into a CompareFlags. Loading goes from a directory scan
 * that settles on one name, through a read of that file's bytes, to the parser, which splits them
 * into words and walks them once from left to right. The parser can also be called alone on bytes
 * read elsewhere. Failures come back as a result and a message, and the loader puts the path in
 * front of the parser's message.
 */
#include "compare/compare_flags.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "compare/float_token.h"

namespace compare {

namespace {

constexpr char kEndMark = 0x1A;

constexpr char kKnownWords[] =
    "the flags are case_sensitive, space_change_sensitive, "
    "float_tolerance E, float_relative_tolerance E and "
    "float_absolute_tolerance E";

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  // The cut comes before the splitting, so a word touching the mark is kept and the rest is
  // dropped: "case_sensitive", 0x1A, "junk" gives one word.
  size_t end = text.find(kEndMark);
  if (end != std::string_view::npos) text = text.substr(0, end);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
    size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 0x20) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal takes b's length on trust and would read past
  // a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

// The whole file at path, followed through links as the jury's files are;
// 0, or the errno (EISDIR for anything but a regular file).
int ReadRegularFile(const std::string& path, std::string* bytes) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; fstat then turns
  // it away as EISDIR.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  int err = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
  char buf[4096];
  while (err == 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return err;
}

}  // namespace

std::string FlagFileName(const std::string& task) { return task + ".cmp"; }

bool ParseCompareFlags(std::string_view text, CompareFlags* flags,
                       std::string* error) {
  CompareFlags read;
  read.words = Words(text);
  const std::vector<std::string>& words = read.words;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "case_sensitive") {
      read.case_sensitive = true;
    } else if (word == "space_change_sensitive") {
      read.space_change_sensitive = true;
    } else if (word == "float_absolute_tolerance" ||
               word == "float_relative_tolerance" ||
               word == "float_tolerance") {
      double value;
      // The end test must stay first: it guards words[i + 1], here and in the message.
      if (i + 1 == words.size() || !ReadsAsFloat(words[i + 1], &value)) {
        *error = word + " needs a real number after it" +
                 (i + 1 == words.size() ? "" : ", not " + words[i + 1]);
        return false;
      }
      ++i;
      // float_tolerance passes both tests and sets both fields. So "float_tolerance 1e-6
      // float_absolute_tolerance 1e-3" ends with relative 1e-6 and absolute 1e-3.
      if (word != "float_relative_tolerance")
        read.float_absolute_tolerance = value;
      if (word != "float_absolute_tolerance")
        read.float_relative_tolerance = value;
    } else {
      *error = "unknown flag " + word + "; " + kKnownWords;
      return false;
    }
  }
  *flags = std::move(read);
  return true;
}

FlagFile LoadCompareFlags(const std::string& jury_dir, const std::string& task,
                          CompareFlags* flags, std::string* error) {
  const std::string name = FlagFileName(task);
  // opendir fails on an empty path, so the current directory is named; the path built below stays
  // relative to it.
  const std::string dir = jury_dir.empty() ? "." : jury_dir;
  std::string found;
  if (DIR* listing = opendir(dir.c_str())) {
    std::vector<std::string> matches;
    while (dirent* entry = readdir(listing)) {
      std::string entry_name = entry->d_name;
      if (entry_name == name) {
        // An exact name replaces matches gathered so far and ends the scan.
        matches = {name};
        break;
      }
      if (EqualIgnoringCase(entry_name, name)) matches.push_back(entry_name);
    }
    closedir(listing);
    if (!matches.empty())
      found = *std::min_element(matches.begin(), matches.end());
  }
  if (found.empty()) return FlagFile::kAbsent;
  const std::string path = jury_dir + found;
  std::string bytes;
  int err = ReadRegularFile(path, &bytes);
  if (err != 0) {
    *error = path + ": cannot be read (" + strerror(err) +
             "); make it a readable file or remove it";
    return FlagFile::kBad;
  }
  std::string why;
  if (!ParseCompareFlags(bytes, flags, &why)) {
    *error = path + ": " + why;
    return FlagFile::kBad;
  }
  return FlagFile::kRead;
}

}  // namespace compare
