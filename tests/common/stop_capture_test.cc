// A stop of the grading library as a value: the status and the line come
// back, the library's state and the caller's files here stay as they were.
#include "common/stop_capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "grading/standard_descriptors.h"
#include "grading/stop.h"
#include "grading/task_record.h"
#include "grading/text_reader.h"
#include "tests/support/e2e.h"

namespace {

TEST(StopCapture, StopIsAValue) {
  std::string out;
  // What the call printed and the stop come back separately: out holds both lines with their CR
  // LF, while stop->line holds the last one without it.
  std::optional<common::Stop> stop = common::RunCapturingStop(
      [] {
        testlib::WriteStdoutLine("first");
        testlib::IoStop(106, "reading jury/SHUNT.be3");
      },
      &out);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 106);
  EXPECT_EQ(stop->line, "Runtime error 106 at reading jury/SHUNT.be3");
  EXPECT_EQ(out, "first\r\nRuntime error 106 at reading jury/SHUNT.be3\r\n");
}

TEST(StopCapture, EveryEndOfTheRunIsAStop) {
  // An empty optional means that the call returned. Exit(0) does not return, so it is a stop too,
  // with status 0 and no line because nothing was reported.
  std::optional<common::Stop> stop =
      common::RunCapturingStop([] { testlib::Exit(0); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 0);
  EXPECT_EQ(stop->line, "");
}

TEST(StopCapture, ReturnedCallHandsBackItsReply) {
  std::string reply, out;
  // The length 3 is given because a plain C string would end at the zero byte; the reply has to
  // come back by length, as "a", zero, "b".
  std::optional<common::Stop> stop = common::RunCapturingStop(
      [](std::string* r) { *r = std::string("a\0b", 3); }, &reply, &out);
  EXPECT_FALSE(stop);
  EXPECT_EQ(reply, std::string("a\0b", 3));
  EXPECT_EQ(out, "");
}

TEST(StopCapture, ProgressBeforeTheStopComesBack) {
  std::string reply;
  std::optional<common::Stop> stop = common::RunCapturingStop(
      [](std::string* r) {
        *r = "read so far";
        testlib::IoStop(162, "reading x");
      },
      &reply);
  ASSERT_TRUE(stop);
  EXPECT_EQ(reply, "read so far");
}

TEST(StopCapture, LibraryStateHereIsUntouched) {
  const std::string before = testlib::TaskName;
  struct Counts {
    int32_t n;
  } counts{0};
  // Two writes are made inside the call and one survives: the 42 in counts comes back as the
  // reply, and the new TaskName is lost.
  std::optional<common::Stop> stop =
      common::RunCapturingStopInto(&counts, [](Counts* c) {
        testlib::TaskName = "CHANGED";
        c->n = 41 + 1;
      });
  EXPECT_FALSE(stop);
  EXPECT_EQ(counts.n, 42);
  EXPECT_EQ(testlib::TaskName, before);
}

TEST(StopCapture, ReaderStopNamesTheFile) {
  e2e::Fixture f;
  f.Write("jury/SHUNT.be1", "12x\r\n");
  int32_t value = -1;
  std::optional<common::Stop> stop =
      common::RunCapturingStopInto(&value, [&f](int32_t* v) {
        // The name is asked for as shunt.BE1 and the stop names SHUNT.be1, the spelling on disk.
        // Reading 12x as an integer stops before the assignment, so value keeps its -1.
        testlib::TextFile file;
        if (testlib::OpenText(file, f.Path("jury/"), "shunt.BE1", false))
          *v = testlib::ReadInteger(file);
      });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 106);
  EXPECT_EQ(stop->line,
            "Runtime error 106 at reading " + f.Path("jury/SHUNT.be1"));
  EXPECT_EQ(value, -1);
}

TEST(StopCapture, CrashIsAStopThatSaysSo) {
  // SIGKILL cannot be caught, so the call must run in a process of its own for the test to go on.
  // No exit status exists then, hence -1.
  std::optional<common::Stop> stop =
      common::RunCapturingStop([] { std::raise(SIGKILL); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, -1);
  EXPECT_EQ(stop->line, "the library's call ended by signal 9");
  // _Exit skips the exit handlers, so the process ends without reporting a stop, and the line has
  // to say so.
  stop = common::RunCapturingStop([] { std::_Exit(3); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->line,
            "the library's call ended with exit status 3 and no report");
}

}  // namespace
