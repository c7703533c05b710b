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

namespace {

// Reads bytes through a ByteReader over a temporary file.
class Bytes {
 public:
  explicit Bytes(const std::string& bytes) : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  ~Bytes() { std::fclose(file_); }
  judges::ByteReader& reader() { return reader_; }

 private:
  std::FILE* file_;
  judges::ByteReader reader_{file_};
};

TEST(ReadTrain, LinuxLineRules) {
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
      for (int32_t i = 1; i <= train.n; ++i) cars.push_back(train.values[i]);
      EXPECT_EQ(cars, c.cars);
    } else {
      EXPECT_FALSE(ok);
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
    bool no_answer = !c.no_answer;
    std::string fault;
    ASSERT_TRUE(judges::ReadExpected(bytes.reader(), "a", &no_answer, &fault));
    EXPECT_EQ(no_answer, c.no_answer) << test_files::Escape(c.bytes);
  }
}

TEST(Bundle, EmbedsTheSourceTreeAndLeavesOutProjectIncludes) {
  for (size_t i = 0; i < judges::kEmbeddedFileCount; ++i) {
    const judges::EmbeddedFile& file = judges::kEmbeddedFiles[i];
    EXPECT_EQ(
        test_files::ReadFile(std::string(SHUNT_SOURCE_DIR) + "/" + file.path)
            .value_or("<missing>"),
        file.text)
        << file.path;
  }
  std::optional<std::string> bundle = judges::Bundle(
      {"shunting_check/track_replay.h", "shunting_check/track_replay.cc"});
  ASSERT_TRUE(bundle.has_value());
  EXPECT_EQ(bundle->find("#include \""), std::string::npos);
  EXPECT_NE(bundle->find("#include <string_view>"), std::string::npos);
  EXPECT_EQ(bundle->rfind("// ---- shunting_check/track_replay.h ----\n", 0),
            0u);
  EXPECT_LT(bundle->find("class TrackReplay"),
            bundle->find("TrackReplay::Move"));
  EXPECT_FALSE(judges::Bundle({"shunting_check/nothing.h"}).has_value());
}

}  // namespace
