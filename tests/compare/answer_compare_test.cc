// The comparison of shunt-compare, as Kattis's default output validator
// compares: tables of a flag file, the jury's bytes and the contestant's
// bytes with the message each ends with; the reading of reals against the C
// library's own; and the flag file.
#include "compare/answer_compare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "compare/compare_flags.h"
#include "compare/float_token.h"
#include "grading/file_system.h"
#include "grading/testlib.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/files.h"
#include "tests/support/read_scripts.h"
#include "tests/support/reference_compare.h"

namespace compare {
namespace {

using read_scripts::kEndMark;

std::string Escape(const std::string& bytes) {
  return test_files::Escape(bytes, 200);
}

// What CompareAnswers says of the files jury/expected and cont/answer:
// "right", the message, or "jury unreadable".
std::string Compare(e2e::Fixture& f, const CompareFlags& flags) {
  testlib::TextFile expected, answer;
  EXPECT_TRUE(testlib::OpenText(expected, f.Path("jury/"), "expected", false));
  EXPECT_TRUE(testlib::OpenText(answer, f.Path("cont/"), "answer", true));
  Comparison result = CompareAnswers(expected, answer, flags);
  switch (result.outcome) {
    case Comparison::Outcome::kRight:
      return "right";
    case Comparison::Outcome::kWrong:
      // The limit is checked here so that each test going through Compare keeps it. It counts
      // bytes in the library's encoding, where an accented letter takes one.
      EXPECT_LE(result.message.size(), 80u) << Escape(result.message);
      return result.message;
    case Comparison::Outcome::kExpectedUnreadable:
      return "jury unreadable";
  }
  // The three outcomes return above, so this is reached only by a value outside them.
  return "?";
}

TEST(CompareAnswers, Table) {
  // Longer than the reader's block of 65536 bytes, so a token of this size has to be compared in
  // pieces.
  const std::string a100k(100000, 'a');
  const struct {
    // With two tolerances it is enough to meet one: 101.9 is off by 1.9 from 100, too much for the
    // relative 0.01 but within the absolute 2. A tolerance applies where the jury's token is a
    // number; x and 1e400 are not, and are compared as text, so X and 1E400 match them.
    const char* flags;
    // The block edge falls inside three of the last cases. After 65535 blanks, the CR is the last
    // byte of the first block and its LF the first of the next. After 65534 blanks, the real
    // 1.5000000001 is cut just behind its point.
    std::string jury;
    // Case is folded for ASCII letters alone, so válasz does not match VÁLASZ. When blanks must
    // match, CR LF equals LF, but a CR by itself is a byte of its own and differs from a line end.
    std::string team;
    // Long words are cut to fit 80 bytes. Two long words get 22 bytes each: 22 for the opening, 22
    // + 3 for the first word and its dots, 8 for ", várt: " and 22 + 3 for the second make exactly
    // 80. Beside a short word the long one gets 40. Control bytes and those above ASCII show as
    // they are or as ?, as the cases tell.
    std::string want;  // UTF-8 as typed, or "right"
  } kCases[] = {
      {"", "3\r\n", "3\r\n", "right"},
      {"", "", "", "right"},
      {"", "", " \r\n\t", "right"},
      {"", "Hello World\n", "hello   WORLD", "right"},
      {"case_sensitive", "Hello\n", "hello\n",
       "HIBA: 1. sor, 1. szó: hello, várt: Hello"},
      {"", "1\n2\n3\n", "1\r\n2\r\n4\r\n", "HIBA: 3. sor, 1. szó: 4, várt: 3"},
      {"", "1 2 3", "1\r\n2\r\n4", "HIBA: 3. sor, 1. szó: 4, várt: 3"},
      {"", "1 2 3 4", "1\n2 3 5", "HIBA: 2. sor, 3. szó: 5, várt: 4"},
      {"", "1 2\n", "1\n", "HIBA: 2. sor, 1. szó: hiányzik, várt: 2"},
      {"", "1 2\n", "1", "HIBA: 1. sor, 2. szó: hiányzik, várt: 2"},
      {"", "5", "", "HIBA: 1. sor, 1. szó: hiányzik, várt: 5"},
      {"", "1\n", "1 2\n", "HIBA: 1. sor, 2. szó fölösleges: 2"},
      {"", "", "x", "HIBA: 1. sor, 1. szó fölösleges: x"},
      {"", "3", "3.0", "HIBA: 1. sor, 1. szó: 3.0, várt: 3"},
      // 0x1A is a byte of a token like any other.
      {"", "a" + kEndMark + "b", "a" + kEndMark + "b", "right"},
      {"", "a" + kEndMark + "b", "a", "HIBA: 1. sor, 1. szó: a, várt: a?b"},
      {"", "5", "5\x1A", "HIBA: 1. sor, 1. szó: 5?, várt: 5"},
      {"", "a", "a\x01", "HIBA: 1. sor, 1. szó: a?, várt: a"},
      {"", "válasz", "valasz", "HIBA: 1. sor, 1. szó: valasz, várt: válasz"},
      {"", "VÁLASZ", "válasz", "HIBA: 1. sor, 1. szó: válasz, várt: VÁLASZ"},
      {"", a100k, a100k, "right"},
      {"", a100k, a100k + "a",
       "HIBA: 1. sor, 1. szó: " + std::string(22, 'a') +
           "..., várt: " + std::string(22, 'a') + "..."},
      {"", "ab", "a" + a100k,
       "HIBA: 1. sor, 1. szó: a" + std::string(39, 'a') + "..., várt: ab"},
      // Reals, with a tolerance.
      {"float_tolerance 1e-6", "3.14159265", "3.1415927", "right"},
      {"float_tolerance 1e-6", "3.14159265", "3.15",
       "HIBA: 1. sor, 1. szó: 3.15, várt: 3.14159265"},
      {"float_tolerance 1e-6", "3.14159265", "abc",
       "HIBA: 1. sor, 1. szó: abc, várt: szám"},
      {"float_tolerance 1e-6", "1", "nan",
       "HIBA: 1. sor, 1. szó: nan, várt: szám"},
      {"float_tolerance 1e-6", "1", "1e400",
       "HIBA: 1. sor, 1. szó: 1e400, várt: szám"},
      {"float_tolerance 1e-6", "1", "1,0",
       "HIBA: 1. sor, 1. szó: 1,0, várt: szám"},
      {"float_tolerance 1e-6", "3.25", "0x1.ap+1", "right"},
      {"float_tolerance 1e-6", "x", "X", "right"},
      {"float_tolerance 1e-6", "1e400", "1E400", "right"},  // not a number
      {"float_tolerance 1e-6", "2 x 3", "2.0000001 x 3", "right"},
      {"float_absolute_tolerance 0.01", "100", "100.005", "right"},
      {"float_absolute_tolerance 0.01", "100", "100.02",
       "HIBA: 1. sor, 1. szó: 100.02, várt: 100"},
      {"float_relative_tolerance 0.01", "100", "100.9", "right"},
      {"float_relative_tolerance 0.01", "100", "101.1",
       "HIBA: 1. sor, 1. szó: 101.1, várt: 100"},
      {"float_relative_tolerance 0.01 float_absolute_tolerance 2", "100",
       "101.9", "right"},
      {"float_tolerance 1e-6", "1.5", "1.5" + std::string(100000, '0'),
       "right"},
      {"float_tolerance 1e-6", "1.5", "1.5" + std::string(100000, 'x'),
       "HIBA: 1. sor, 1. szó: 1.5" + std::string(37, 'x') + "..., várt: szám"},
      // The blanks themselves, when they must match.
      {"space_change_sensitive", "1 2\n", "1 2\n", "right"},
      {"space_change_sensitive", "1 2\n", "1 2\r\n", "right"},
      {"space_change_sensitive", "1 2\r\n", "1 2\n", "right"},
      {"space_change_sensitive", "1 2\n", "1  2\n",
       "HIBA: 1. sor, 3. bájt: szóköz, várt: szó"},
      {"space_change_sensitive", "1 2\n", "1 2",
       "HIBA: 1. sor, 4. bájt: vége, várt: sorvég"},
      {"space_change_sensitive", "1 2\n", "1\t2\n",
       "HIBA: 1. sor, 2. bájt: tabulátor, várt: szóköz"},
      {"space_change_sensitive", "1\n", "1\n\n",
       "HIBA: 2. sor, 1. bájt: sorvég, várt: vége"},
      {"space_change_sensitive", "1\n2", "1\r2",
       "HIBA: 1. sor, 2. bájt: CR, várt: sorvég"},
      {"space_change_sensitive", " 1", "1",
       "HIBA: 1. sor, 1. bájt: szó, várt: szóköz"},
      {"space_change_sensitive", "A\n", "a\n", "right"},
      // Across the reader's 64 KiB block: a token, a real, a CR LF.
      {"", a100k + " 7",
       std::string(65535, 'a') + std::string(34465, 'a') + "\r\n7", "right"},
      {"float_tolerance 1e-6", "1.5 2.5",
       std::string(65534, ' ') + "1.5000000001 2.5", "right"},
      {"space_change_sensitive", std::string(65535, ' ') + "\n1",
       std::string(65535, ' ') + "\r\n1", "right"},
      {"space_change_sensitive case_sensitive", "A\n", "a\n",
       "HIBA: 1. sor, 1. szó: a, várt: A"},
  };
  e2e::Fixture f;
  for (const auto& c : kCases) {
    // Flags and error are made anew for each case, so a tolerance from one cannot leak into the
    // next.
    CompareFlags flags;
    std::string error;
    ASSERT_TRUE(ParseCompareFlags(c.flags, &flags, &error)) << error;
    f.Write("jury/expected", c.jury);
    f.Write("cont/answer", c.team);
    // The table is typed in UTF-8 while the messages are in the library's bytes, so the wanted
    // text is converted and not the result.
    const std::string want =
        c.want == "right" ? c.want : testlib::FromUtf8(c.want);
    std::string got = Compare(f, flags);
    EXPECT_EQ(got, want) << "flags \"" << c.flags << "\" jury \""
                         << Escape(c.jury) << "\" team \"" << Escape(c.team)
                         << "\"\n got " << Escape(got) << "\nwant "
                         << Escape(want);
  }
}

// The letters of the messages are the library's own bytes.
TEST(CompareAnswers, MessageBytes) {
  e2e::Fixture f;
  f.Write("jury/expected", "1 2");
  f.Write("cont/answer", "1");
  // The bytes are spelled out because the other tests convert their wanted text with FromUtf8,
  // where a wrong conversion shared with the messages would go unnoticed. A hex escape runs on
  // through any hex digits, so a letter from a to f right after one would need a break in the
  // literal.
  EXPECT_EQ(Compare(f, CompareFlags()),
            "HIBA: 1. sor, 2. sz\xA2: hi\xA0nyzik, v\xA0rt: 2");
}

// A contestant's output of a few bytes and a hole of 16 GiB is judged in a
// moment: the hole's zeros would only lengthen a token already wrong.
TEST(CompareAnswers, SparseAnswerCostsItsData) {
  e2e::Fixture f;
  f.Write("jury/expected", "5\n");
  f.Write("cont/answer", "5");
  // Growing the file this way leaves a hole that reads as zero bytes. The cast comes before the
  // shift because 16 << 30 does not fit an int.
  ASSERT_EQ(truncate(f.Path("cont/answer").c_str(), int64_t{16} << 30), 0);
  // Both ways of comparing a token are timed, since the one that reads numbers has its own reason
  // to go through the whole token.
  for (const char* flag_text : {"", "float_tolerance 1e-6"}) {
    CompareFlags flags;
    std::string error;
    ASSERT_TRUE(ParseCompareFlags(flag_text, &flags, &error));
    auto start = std::chrono::steady_clock::now();
    std::string got = Compare(f, flags);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    // The zero bytes show as ?, so the 5 and 39 of them fill the 40 bytes a long word gets beside
    // a short one.
    std::string want =
        flags.UsesFloats()
            ? "HIBA: 1. sor, 1. szó: 5" + std::string(39, '?') +
                  "..., várt: szám"
            : "HIBA: 1. sor, 1. szó: 5" + std::string(39, '?') + "..., várt: 5";
    EXPECT_EQ(got, testlib::FromUtf8(want)) << flag_text;
    // Reading all 16 GiB within this limit would take 8 GiB a second, so a pass points to the hole
    // being skipped or the reading cut short.
    EXPECT_LT(seconds, 2.0) << flag_text;
  }
}

TEST(CompareAnswers, FailedReads) {
  e2e::Fixture f;
  f.Write("jury/expected", "1 2 3\n");
  f.Write("cont/answer", "1 2 3\n");
  {
    // The faults are declared before the installer that points to them, so at the end of the block
    // the installer goes first. The block also keeps this fault out of the next comparison.
    testlib::FaultFileSystem faults;
    testlib::ScopedFileSystem install(&faults);
    faults.FailExactly(testlib::FaultFileSystem::Op::kRead,
                       f.Path("cont/answer"), 1, EIO);
    // Both files hold the same bytes, so the failed read alone makes the answer wrong. It counts
    // against the contestant, while a failure on the jury's file below is an outcome of its own.
    EXPECT_EQ(Compare(f, CompareFlags()),
              testlib::FromUtf8("HIBA: a kimenet nem olvasható"));
  }
  {
    testlib::FaultFileSystem faults;
    testlib::ScopedFileSystem install(&faults);
    faults.Fail(testlib::FaultFileSystem::Op::kRead, "expected", 1, EIO);
    EXPECT_EQ(Compare(f, CompareFlags()), "jury unreadable");
  }
}

TEST(FloatToken, AgreesWithTheCLibrary) {
  // Digits and exponent have to be weighed together. The token with 500 zeros after the point and
  // then 1e500 is 10^-501 times 10^500, or 0.1; the hexadecimal one with 300 zeros is 2^-1204
  // times 2^1200, or 0.0625. Others sit at the edges of a double: 1.7976931348623157e308 still
  // fits, and the same with a last digit of 9 does not.
  std::vector<std::string> tokens = {
      "0",
      "-0",
      "+1",
      "1.",
      ".5",
      ".",
      "-.",
      "1e5",
      "1E+5",
      "1e-5",
      "1e",
      "1e+",
      "e5",
      "0x10",
      "0X1P3",
      "0x1.8p1",
      "0x.8",
      "0x",
      "0x.",
      "0xp1",
      "0x1p",
      "00x1",
      "1e400",
      "-1e400",
      "1e-400",
      "4.9e-324",
      "2.4e-324",
      "0x1p-1074",
      "0x1p-1080",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "0x1.fffffffffffffp1023",
      "0x1p1024",
      "inf",
      "-inf",
      "infinity",
      "nan",
      "nan(1)",
      "NAN",
      "1,5",
      "1.5.2",
      "+-1",
      "--1",
      "1e1e1",
      "0x1.8p1.5",
      "1e0000000000000000000000000001",
      "1e-99999999999999999999999",
      "1e99999999999999999999999",
      "0." + std::string(500, '0') + "1e500",
      "0x0." + std::string(300, '0') + "1p1200",
      "1" + std::string(400, '0'),
      "9" + std::string(308, '0'),
  };
  // The fixed seed gives the same tokens on every run, so a failure can be repeated.
  std::mt19937 random(4);
  // Limited to characters that occur in numbers, so that many random tokens are numbers or just
  // miss being one.
  const std::string alphabet = "0123456789.eE+-xXpPaF";
  for (int i = 0; i < 100000; ++i) {
    std::string token;
    size_t size = 1 + random() % 10;
    for (size_t k = 0; k < size; ++k)
      token += alphabet[random() % alphabet.size()];
    tokens.push_back(token);
  }
  for (const std::string& token : tokens) {
    double want = 0, got = 0;
    bool want_ok = reference::CReadsAsFloat(token, &want);
    bool got_ok = ReadsAsFloat(token, &got);
    ASSERT_EQ(got_ok, want_ok) << token;
    if (want_ok) {
      ASSERT_EQ(got, want) << token;
      // The sign is checked apart because -0 and 0 compare equal.
      ASSERT_EQ(std::signbit(got), std::signbit(want)) << token;
    }
  }
  // A token arrives in the pieces the reader's block holds: cut anywhere,
  // it reads the same.
  for (size_t i = 0; i < 2000; ++i) {
    const std::string& token = tokens[i];
    double whole = 0;
    bool whole_ok = ReadsAsFloat(token, &whole);
    // The first and last cuts feed an empty piece, which must change nothing.
    for (size_t cut = 0; cut <= token.size(); ++cut) {
      FloatToken pieces;
      pieces.Feed(std::string_view(token).substr(0, cut));
      pieces.Feed(std::string_view(token).substr(cut));
      double got = 0;
      ASSERT_EQ(pieces.Value(&got), whole_ok) << token << " cut at " << cut;
      if (whole_ok) {
        ASSERT_EQ(got, whole) << token << " cut at " << cut;
      }
    }
  }
}

TEST(CompareAnswers, AgreesWithTheValidatorsLoop) {
  // Pieces are joined with nothing between them, so they also form new tokens: 1 and 2 give 12,
  // and 1e and -3 give the real 1e-3.
  const std::vector<std::string> pieces = {
      "1",  "2",   "-3", "1.5", "1.50", "1.52", "0x1p0", "1e", "a",    "A",
      "ab", "nan", " ",  "  ",  "\n",   "\r\n", "\t",    "\r", "\x1A", "1e400"};
  const char* flag_sets[] = {"",
                             "case_sensitive",
                             "space_change_sensitive",
                             "float_tolerance 0.01",
                             "float_absolute_tolerance 0.01 case_sensitive",
                             "float_relative_tolerance 0.02 "
                             "space_change_sensitive"};
  std::mt19937 random(19);
  e2e::Fixture f;
  int right = 0;
  for (int i = 0; i < 6000; ++i) {
    std::string jury, team;
    int size = static_cast<int>(random() % 7);
    for (int k = 0; k < size; ++k) jury += pieces[random() % pieces.size()];
    // Mostly the jury's answer with a piece or two changed, so that right
    // answers are common.
    team = jury;
    for (int k = static_cast<int>(random() % 3); k > 0; --k) {
      std::string piece = pieces[random() % pieces.size()];
      // The place may be the very end, where there is nothing to erase and the piece is appended.
      size_t at = team.empty() ? 0 : random() % (team.size() + 1);
      // Half the time one byte goes before the piece comes in, which makes it a replacement; this
      // may also split a CR LF.
      if (random() % 2 && at < team.size()) team.erase(at, 1);
      team.insert(at, piece);
    }
    CompareFlags flags;
    std::string error;
    const char* flag_text = flag_sets[random() % std::size(flag_sets)];
    ASSERT_TRUE(ParseCompareFlags(flag_text, &flags, &error));
    f.Write("jury/expected", jury);
    f.Write("cont/answer", team);
    bool want = reference::CompareRight(jury, team, flags);
    std::string got = Compare(f, flags);
    // The reference gives a verdict without a message, so the wording is left to the table above.
    ASSERT_EQ(got == "right", want)
        << "flags \"" << flag_text << "\" jury \"" << Escape(jury)
        << "\" team \"" << Escape(team) << "\": " << Escape(got);
    right += want;
  }
  // Guards the generator itself: if nearly all answers were wrong, agreement would say little
  // about accepting right ones.
  EXPECT_GT(right, 1000);
}

TEST(CompareFlags, Parse) {
  const struct {
    std::string text;
    bool ok;
    // A tolerance of -1 means that it was not given. float_tolerance sets both, and a later flag
    // replaces its own half, so 1 followed by an absolute 2 reads as "2 1". Here the end mark does
    // end the text, unlike in the compared files.
    std::string read;  // flags as case/space/abs/rel, or the error
  } kCases[] = {
      {"", true, "0 0 -1 -1"},
      {"case_sensitive\r\n", true, "1 0 -1 -1"},
      {" space_change_sensitive\tcase_sensitive ", true, "1 1 -1 -1"},
      {"float_tolerance 1e-6", true, "0 0 1e-06 1e-06"},
      {"float_absolute_tolerance 0.5", true, "0 0 0.5 -1"},
      {"float_relative_tolerance 0.25", true, "0 0 -1 0.25"},
      {"float_tolerance 1 float_absolute_tolerance 2", true, "0 0 2 1"},
      {"float_tolerance 0x1p-2", true, "0 0 0.25 0.25"},
      {"case_sensitive" + kEndMark + "garbage", true, "1 0 -1 -1"},
      {"Case_Sensitive", false,
       "unknown flag Case_Sensitive; the flags are case_sensitive, "
       "space_change_sensitive, float_tolerance E, float_relative_tolerance "
       "E and float_absolute_tolerance E"},
      {"float_tolerance", false,
       "float_tolerance needs a real number after it"},
      {"float_tolerance x", false,
       "float_tolerance needs a real number after it, not x"},
      {"float_absolute_tolerance nan", false,
       "float_absolute_tolerance needs a real number after it, not nan"},
  };
  for (const auto& c : kCases) {
    CompareFlags flags;
    std::string error;
    bool ok = ParseCompareFlags(c.text, &flags, &error);
    char read[100];
    snprintf(read, sizeof read, "%d %d %g %g", flags.case_sensitive,
             flags.space_change_sensitive, flags.float_absolute_tolerance,
             flags.float_relative_tolerance);
    EXPECT_EQ(ok, c.ok) << Escape(c.text);
    // The one column serves both outcomes: the flags when the text parsed, the error when it did
    // not.
    EXPECT_EQ(ok ? std::string(read) : error, c.read) << Escape(c.text);
  }
  CompareFlags flags;
  std::string error;
  ASSERT_TRUE(ParseCompareFlags("float_tolerance 1e-6\r\ncase_sensitive\r\n",
                                &flags, &error));
  // The words are kept as typed, 1e-6 and not the number printed back, and without the line ends.
  EXPECT_EQ(flags.words, (std::vector<std::string>{"float_tolerance", "1e-6",
                                                   "case_sensitive"}));
}

TEST(CompareFlags, LoadBesideTheTaskList) {
  e2e::Fixture f;
  const std::string jury = f.Path("jury/");
  CompareFlags flags;
  std::string error;
  EXPECT_EQ(LoadCompareFlags(jury, "SUM", &flags, &error), FlagFile::kAbsent);
  f.Write("jury/sum.CMP", "case_sensitive\r\n");
  EXPECT_EQ(LoadCompareFlags(jury, "SUM", &flags, &error), FlagFile::kRead);
  EXPECT_TRUE(flags.case_sensitive);
  // The exact name wins over one differing in case.
  f.Write("jury/SUM.cmp", "float_tolerance\r\n");
  // sum.CMP is still there and valid, so kBad shows that the exact name was read and that its
  // error did not lead to a second try.
  EXPECT_EQ(LoadCompareFlags(jury, "SUM", &flags, &error), FlagFile::kBad);
  EXPECT_EQ(error, jury +
                       "SUM.cmp: float_tolerance needs a real number "
                       "after it");
  // Both files go, so that the directory made next is the only match for the name.
  unlink(f.Path("jury/SUM.cmp").c_str());
  unlink(f.Path("jury/sum.CMP").c_str());
  f.MakeDir("jury/SUM.cmp");
  // A name that exists but cannot be read is kBad, not kAbsent; otherwise the comparison would run
  // with default flags and nobody would be told.
  EXPECT_EQ(LoadCompareFlags(jury, "SUM", &flags, &error), FlagFile::kBad);
  EXPECT_EQ(error, jury +
                       "SUM.cmp: cannot be read (Is a directory); make it "
                       "a readable file or remove it");
}

}  // namespace
}  // namespace compare
