// Names found the way the old file system found them: ignoring ASCII
// letter case, the exact name first.
#include "grading/name_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"

namespace {

using e2e::Fixture;

TEST(FindEntry, LetterCase) {
  Fixture f;
  for (const char* name : {"Exact.txt", "exact.txt", "SHUNT.KI1", "shunt.ki1",
                           "Shunt.Ki1", "one.Be1",
                           "\xE1"
                           "b.txt"})
    f.Write(std::string("d/") + name, "");
  f.Symlink("nowhere", "d/dangling");
  f.Write("d/DANGLING", "");
  const std::string dir = f.Path("d/");
  const struct {
    const char* name;
    const char* entry;
  } kCases[] = {
      {"Exact.txt", "Exact.txt"},  // the exact name wins over the others
      {"exact.txt", "exact.txt"},
      {"EXACT.TXT", "Exact.txt"},  // else the first in byte order
      {"Shunt.ki1", "SHUNT.KI1"},
      {"ONE.BE1", "one.Be1"},
      {"one.be2", "one.be2"},  // no entry: the name itself
      {"\xC1"
       "b.txt",
       "\xC1"
       "b.txt"},                 // not an ASCII letter
      {"dangling", "dangling"},  // a dangling link is an entry all the same
  };
  for (const auto& c : kCases)
    EXPECT_EQ(testlib::FindEntry(dir, c.name), c.entry) << c.name;
}

}  // namespace
