// The core's readers on their own: the train and the jury's first line by
// the Linux line rules, and the one-file sources a package is written from.
// The number conversion is the grading program's own (number_token_test).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "judges/embedded_sources.h"
#include "judges/judge_core.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tests/support/verdicts.h"

namespace {

// Reads bytes through a ByteReader over a temporary file.
class Bytes {
 public:
  // Writes by length, not as a C string, so a zero byte would not cut the input short. The rewind
  // is needed because the same stream is then read: without it reading would start after the last
  // byte written.
  explicit Bytes(const std::string& bytes) : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  // Closing the stream also deletes the temporary file, so a reader taken from here must not
  // outlive this object.
  ~Bytes() { std::fclose(file_); }
  judges::ByteReader& reader() { return reader_; }

 private:
  // Must stay declared before reader_: members are initialised in declaration order, and reader_
  // is built from this pointer.
  std::FILE* file_;
  judges::ByteReader reader_{file_};
};

TEST(ReadTrain, LinuxLineRules) {
  // An empty fault marks a row that must be read. Cars are expected as signed bytes: 300 becomes
  // 300 - 256 = 44, while -56 fits and stays. A "$" starts a hexadecimal number, so $1F is 31. A
  // negative count such as -5, like an empty file, is a train of no cars and not a fault.
  struct {
    std::string bytes;
    std::vector<int> cars;  // as stored; empty with a fault
    std::string fault;
  } cases[] = {
      {"3\n3 1 2\n", {3, 1, 2}, ""},
      {"3\r\n3 1 2\r\n", {3, 1, 2}, ""},
      {"3 cars follow\n3\n1\n2", {3, 1, 2}, ""},
      {"  3\n\n 3\t1\r\n2  \n\n", {3, 1, 2}, ""},
      {"2\n300 -56\n", {44, -56}, ""},
      {"2\n$1F -$1\n", {31, -1}, ""},
      {"", {}, ""},
      {"-5\n1 2\n", {}, ""},
      {"1000\n", {}, "t: ends after 0 of 1000 cars"},
      // The count's line is skipped whole, so cars on it are not cars.
      {"3 3 1 2\n", {}, "t: ends after 0 of 3 cars"},
      {"3\n3 1 2x\n", {}, "t: car 3, \"2x\", is not a number"},
      {"3\n3\x1A 1 2\n", {}, "t: car 1, \"3\\x1A\", is not a number"},
      {"+\n", {}, "t: the car count \"+\" is not a number"},
      {"1001\n",
       {},
       "t: 1001 cars, more than the check's 1000; split the test"},
  };
  // The ending shared by the fault messages, kept out of the table so that each row holds only
  // what differs.
  const std::string fix =
      "; a test input is the car count on its line, then that many integers";
  for (const auto& c : cases) {
    SCOPED_TRACE(test_files::Escape(c.bytes));
    Bytes bytes(c.bytes);
    judges::Train train;
    std::string fault;
    bool ok = judges::ReadTrain(bytes.reader(), "t", &train, &fault);
    if (c.fault.empty()) {
      ASSERT_TRUE(ok) << fault;
      std::vector<int> cars;
      // Cars are numbered from 1, so values[0] is not compared.
      for (int32_t i = 1; i <= train.n; ++i) cars.push_back(train.values[i]);
      EXPECT_EQ(cars, c.cars);
    } else {
      EXPECT_FALSE(ok);
      // The message for too many cars carries its own advice and lacks the common ending. The
      // semicolon in the search matters: "0 of 1000 cars" also contains 1000 but does end with the
      // common text.
      const bool has_fix = c.fault.find("1000;") == std::string::npos;
      EXPECT_EQ(fault, c.fault + (has_fix ? fix : ""));
    }
  }
}

TEST(ReadExpected, OnlyExactlyNemOnTheFirstLineIsTheNoAnswer) {
  struct {
    std::string bytes;
    bool no_answer;
  } cases[] = {
      {"NEM\n", true},     {"NEM\r\n", true},  {"NEM", true},
      {"NEM\nB1\n", true}, {"NEM \n", false},  {" NEM\n", false},
      {"nem\n", false},    {"NEM\r", false},   {"NEM\r\r\n", false},
      {"", false},         {"\nNEM\n", false}, {"B1\nK1\n", false},
  };
  for (const auto& c : cases) {
    Bytes bytes(c.bytes);
    // Starts as the opposite of what is expected, so a call that leaves the flag untouched fails
    // the test.
    bool no_answer = !c.no_answer;
    std::string fault;
    // The call must succeed on every row, the empty file included: a first line other than NEM
    // means an answer with moves, not a fault.
    ASSERT_TRUE(judges::ReadExpected(bytes.reader(), "a", &no_answer, &fault));
    EXPECT_EQ(no_answer, c.no_answer) << test_files::Escape(c.bytes);
  }
}

// The reader takes the output in blocks of 65,536 bytes: a token cut by a
// block's end is still one token, read whole across it.
TEST(JudgeOutput, ATokenAcrossTheReadersBlockIsOneToken) {
  constexpr size_t kBlock = 1 << 16;
  // Whitespace so that the token's first byte is the block's last.
  auto at_edge = [](const std::string& before, const std::string& token,
                    const std::string& after) {
    // The text before the token comes to 65,535 bytes, which puts the token's first byte at offset
    // 65,535 and its second in the next block. For "B1\n" that takes 65,532 spaces. The leading
    // part must not exceed 65,535 bytes, or the unsigned subtraction would wrap.
    std::string text = before;
    text += std::string(kBlock - 1 - before.size(), ' ');
    return text + token + after;
  };
  // One car is already in order, so B1 then K1 is a complete right answer and a row's verdict
  // depends only on how its tokens are read.
  judges::Train train;
  train.n = 1;
  train.values[1] = 5;
  struct {
    const char* name;
    std::string output;
    bool no_answer;
    const char* verdict;
  } cases[] = {
      {"a move across", at_edge("", "B1", "\nK1\n"), false, verdicts::kCorrect},
      {"the last move across", at_edge("B1\n", "K1", "\n"), false,
       verdicts::kCorrect},
      {"the last move across, the file ending there", at_edge("B1\n", "K1", ""),
       false, verdicts::kCorrect},
      {"a longer token across", at_edge("", "B11", "\nK1\n"), false,
       verdicts::kInvalidStep},
      {"a move and more across", at_edge("B1\n", "K1x", "\n"), false,
       verdicts::kInvalidStep},
      {"the no answer across", at_edge("", "NEM", "\n"), true,
       verdicts::kCorrect},
      {"the no answer and more across", at_edge("", "NEMX", "\n"), true,
       verdicts::kWrongAnswer},
      {"whitespace across, then a move", std::string(kBlock + 5, ' ') + "B1 K1",
       false, verdicts::kCorrect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes(c.output);
    // Compares the text of the verdicts, not their addresses.
    EXPECT_STREQ(judges::JudgeOutput(bytes.reader(), train, c.no_answer),
                 c.verdict);
  }
}

TEST(Bundle, EmbedsTheSourceTreeAndLeavesOutProjectIncludes) {
  // Compares each embedded text with the file on disk, so an edit to a source that was not
  // embedded again fails here under that file's path. An unreadable file compares as "<missing>".
  for (size_t i = 0; i < judges::kEmbeddedFileCount; ++i) {
    const judges::EmbeddedFile& file = judges::kEmbeddedFiles[i];
    EXPECT_EQ(
        test_files::ReadFile(std::string(SHUNT_SOURCE_DIR) + "/" + file.path)
            .value_or("<missing>"),
        file.text)
        << file.path;
  }
  // The header is named first because the parts are joined into one source, where the class must
  // be declared before its methods are defined.
  std::optional<std::string> bundle = judges::Bundle(
      {"shunting_check/track_replay.h", "shunting_check/track_replay.cc"});
  ASSERT_TRUE(bundle.has_value());
  // Quoted includes would name files that a single-file source does not have beside it; the
  // standard ones in angle brackets have to remain.
  EXPECT_EQ(bundle->find("#include \""), std::string::npos);
  EXPECT_NE(bundle->find("#include <string_view>"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // bundle begins with the header's banner.
  EXPECT_EQ(bundle->rfind("// ---- shunting_check/track_replay.h ----\n", 0),
            0u);
  EXPECT_LT(bundle->find("class TrackReplay"),
            bundle->find("TrackReplay::Move"));
  // A path that is not embedded gives no bundle at all, not an empty or partial one.
  EXPECT_FALSE(judges::Bundle({"shunting_check/nothing.h"}).has_value());
}

}  // namespace
