// How each run ended, through the built collector: time files and the
// runner's log laid out in a temporary folder, the per-test CSV, the
// terminal's details and the JSON compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

using e2e::Crlf;
using e2e::TimeFile;

e2e::ToolRun Collect(e2e::Fixture& f, const std::vector<std::string>& args) {
  return e2e::RunTool(f, SHUNT_STANDINGS_BINARY, args);
}

std::string Records(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\r\n";
  return text;
}

// Expects each of parts somewhere in the collector's JSON; a failure names
// the part and shows the JSON whole.
void ExpectJsonHolds(const std::string& json,
                     const std::vector<std::string>& parts) {
  for (const std::string& part : parts)
    EXPECT_NE(json.find(part), std::string::npos)
        << "missing: " << part << "\nin: " << json;
}

const char kTime[] = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";

// A log line with the runner's keys in the runner's order.
std::string LogLine(const std::string& contestant_json, int test,
                    const std::string& cpu, int ticks, int status,
                    const std::string& code, const std::string& sig,
                    const std::string& limit, const std::string& error,
                    int output_bytes = 0) {
  return "{\"contestant\":" + contestant_json +
         ",\"test\":" + std::to_string(test) + ",\"cpu_seconds\":" + cpu +
         ",\"wall_seconds\":0.5,\"ticks\":" + std::to_string(ticks) +
         ",\"status\":" + std::to_string(status) + ",\"exit_code\":" + code +
         ",\"signal\":" + sig +
         ",\"peak_kib\":900,\"output_bytes\":" + std::to_string(output_bytes) +
         ",\"limit\":" + limit + ",\"error\":" + error + "}\n";
}

// Without the runner's log, the time files alone: status 0 is ok or a time
// limit by the ticks, a positive status a run error, -1 cannot start,
// another negative status a run error (-9 past the limit, the runner's
// stop, a time limit); no time file: not run. The grading program's
// verdicts stand beside each.
TEST(Runs, FromTimeFilesAlone) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 8));
  const struct {
    int32_t ticks, status;
    std::string message;
  } tests[] = {
      {3, 0, "HELYES"},
      {92, 0, kTime},
      {1, 2, "HIBA: Nem teljes a kimeneti sor"},
      {0, -1, "HIBA: Nincs output \xE1llom\xE1ny"},
      {1, -11, "HIBA: A megold\xE1s hib\xA0s"},
      {110, -9, kTime},
      {-1, 0, "TEST ERROR: Time file not found"},  // no time file
      {5, -9, "HELYES"},
  };
  std::vector<e2e::Graded> graded;
  for (size_t j = 0; j < 8; ++j) {
    const std::string suffix = std::to_string(j + 1);
    if (tests[j].ticks >= 0)
      f.Write("c/anna/SHUNT.st" + suffix,
              TimeFile(tests[j].ticks, tests[j].status));
    graded.push_back({tests[j].message, tests[j].status < 0 ? 999 : 1});
  }
  f.Write("c/anna/SHUNT.ki1", "1 2 3\r\n");
  f.Write("c/anna/SHUNT.grd", e2e::OneRowResult(graded));
  e2e::ToolRun o =
      Collect(f, {"--details", "--csv-tests", "tests.csv", "jury", "c/anna"});
  EXPECT_TRUE(processes::OutcomeIs(
      o, 0,
      "Rank  Contestant  SHUNT  Total\n"
      "   1  anna            2      2\n"
      "\n"
      "Contestant  Task   Test  Points  Outcome          Time  Message\n"
      "anna        SHUNT     1       1  ok             165 ms  HELYES\n"
      "anna        SHUNT     2       0  time limit    5055 ms  "
      "HIBA: Id\xC5\x91limit t\xC3\xBAll\xC3\xA9p\xC3\xA9s\n"
      "anna        SHUNT     3       0  run error       55 ms  "
      "HIBA: Nem teljes a kimeneti sor\n"
      "anna        SHUNT     4       0  cannot start     0 ms  "
      "HIBA: Nincs output \xC3\xA1llom\xC3\xA1ny\n"
      "anna        SHUNT     5       0  run error       55 ms  "
      "HIBA: A megold\xC3\xA1s hib\xC3\xA1s\n"
      "anna        SHUNT     6       0  time limit    6044 ms  "
      "HIBA: Id\xC5\x91limit t\xC3\xBAll\xC3\xA9p\xC3\xA9s\n"
      "anna        SHUNT     7       0  not run                "
      "TEST ERROR: Time file not found\n"
      "anna        SHUNT     8       1  run error      275 ms  HELYES\n",
      ""));
  EXPECT_EQ(f.Read("tests.csv"),
            Records({"contestant,task,test,points,message,outcome,"
                     "milliseconds",
                     "anna,SHUNT,1,1,HELYES,ok,165",
                     "anna,SHUNT,2,0,HIBA: Id\xC5\x91limit "
                     "t\xC3\xBAll\xC3\xA9p\xC3\xA9s,time limit,5055",
                     "anna,SHUNT,3,0,HIBA: Nem teljes a kimeneti sor,run "
                     "error,55",
                     "anna,SHUNT,4,0,HIBA: Nincs output \xC3\xA1llom\xC3\xA1ny,"
                     "cannot start,0",
                     "anna,SHUNT,5,0,HIBA: A megold\xC3\xA1s hib\xC3\xA1s,run "
                     "error,55",
                     "anna,SHUNT,6,0,HIBA: Id\xC5\x91limit "
                     "t\xC3\xBAll\xC3\xA9p\xC3\xA9s,time limit,6044",
                     "anna,SHUNT,7,0,TEST ERROR: Time file not found,not run,",
                     "anna,SHUNT,8,1,HELYES,run error,275"}));
  o = Collect(f, {"--json", "jury", "c/anna"});
  // The status and the measured time of the time file; a negative status
  // is a signal, never 999 ticks.
  ExpectJsonHolds(o.out,
                  {"{\"test\":1,\"credit\":\"full\",\"points\":[1],"
                   "\"messages\":[\"HELYES\"],\"run_time\":1,\"run\":{"
                   "\"outcome\":\"ok\",\"status\":0,\"exit_code\":0,"
                   "\"signal\":null,\"cpu_seconds\":0.164835,"
                   "\"milliseconds\":165,\"output_bytes\":7,\"limit\":null,"
                   "\"reason\":null}}",
                   "\"run_time\":999,\"run\":{\"outcome\":\"run error\","
                   "\"status\":-11,\"exit_code\":null,\"signal\":11,"
                   "\"cpu_seconds\":0.054945,\"milliseconds\":55,"});
}

// Time files the runner did not write (a link, a FIFO, a directory, a file
// cut short) are no time files: the test was not run, and nothing hangs.
TEST(Runs, TimeFilesTheRunnerDidNotWrite) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "1", 5));
  f.Write("elsewhere/SHUNT.st1", TimeFile(1));
  f.Symlink("../../elsewhere/SHUNT.st1", "c/anna/SHUNT.st1");
  f.MakeFifo("c/anna/SHUNT.st2");
  f.MakeDir("c/anna/SHUNT.st3");
  f.Write("c/anna/SHUNT.st4", std::string("\x01\x00\x00", 3));
  f.Write("c/anna/shunt.ST5", TimeFile(2));  // letter case ignored
  e2e::ToolRun o = Collect(f, {"--csv-tests", "t.csv", "jury", "c/anna"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "shunt-standings: warning: c/anna/SHUNT.grd: no result file; "
            "SHUNT counts 0 for anna (grade this contestant)\n"
            "shunt-standings: warning: c/anna/SHUNT.st4: a time file of fewer "
            "than 8 bytes: the test counts as not run (run it again)\n");
  EXPECT_EQ(f.Read("t.csv"),
            Records({"contestant,task,test,points,message,outcome,"
                     "milliseconds",
                     "anna,SHUNT,1,,no result,not run,",
                     "anna,SHUNT,2,,no result,not run,",
                     "anna,SHUNT,3,,no result,not run,",
                     "anna,SHUNT,4,,no result,not run,",
                     "anna,SHUNT,5,,no result,ok,110"}));
}

// With the runner's log: each record matched to the contestant whose
// directory resolves to the same path, whatever the spelling, the last
// record of a test winning (in one file or the next), a name's bytes that
// are not UTF-8 read back from \udcNN; a record of another directory or
// test is passed over, a line that is no record draws a warning.
TEST(Runs, FromTheRunnersLog) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "1", 4));
  const std::string bela = "c/b\xE9la";
  for (const std::string& dir : {std::string("c/anna"), bela}) {
    f.Write(dir + "/SHUNT.grd",
            e2e::OneRowResult({{"HELYES", 1},
                               {"HIBA: Hib\xA0s l\x82p\x82s", 1},
                               {kTime, 999},
                               {"HELYES", 0}}));
    // The time files alone would say ok everywhere: the log knows better.
    for (const char* t : {"1", "2", "3", "4"})
      f.Write(dir + "/SHUNT.st" + t, TimeFile(0));
  }
  ASSERT_EQ(symlink(f.Path("c/anna").c_str(), f.Path("anna-link").c_str()), 0);
  const std::string anna = "\"" + f.Path("c/anna") + "/\"";
  f.Write(
      "run1.jsonl",
      LogLine(anna, 1, "0.012400", 0, 0, "0", "null", "null", "null", 6) +
          LogLine("\"anna-link\"", 2, "0.003000", 0, -9, "null", "9",
                  "\"output\"", "null", 1048576) +
          LogLine(anna, 3, "1.900000", 35, -9, "null", "9", "\"cpu\"", "null") +
          "not json\n" +
          LogLine("\"c/./b\\udce9la\"", 1, "0.001000", 0, -11, "null", "11",
                  "null", "null") +
          LogLine("\"c/b\\udce9la\"", 2, "0", 0, -1, "null", "null", "null",
                  "\"cannot start the program: Exec format error\"") +
          LogLine("\"c/nobody\"", 1, "0", 0, 3, "3", "null", "null", "null") +
          LogLine(anna, 9, "0", 0, 3, "3", "null", "null", "null"));
  // Test 3 of anna run again: this record wins.
  f.Write(
      "run2.jsonl",
      LogLine("\"c/anna\"", 3, "0.250000", 4, 0, "0", "null", "null", "null") +
          LogLine("\"" + f.Path("c") + "/b\\udce9la\"", 3, "0.04", 0, -9,
                  "null", "9", "\"memory\"", "null") +
          LogLine("\"c/b\\udce9la\"", 4, "0.01", 0, -9, "null", "9",
                  "\"processes\"", "null"));
  e2e::ToolRun o =
      Collect(f, {"--runs", "run1.jsonl", "--runs=run2.jsonl", "--csv-tests",
                  "tests.csv", "jury", "c/anna/", bela});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "shunt-standings: warning: run1.jsonl: line 4: not a run's record "
            "(not a JSON object at byte 1): passed over\n");
  const std::string wrong = "HIBA: Hib\xC3\xA1s l\xC3\xA9p\xC3\xA9s";
  const std::string time =
      "HIBA: Id\xC5\x91limit t\xC3\xBAll\xC3\xA9p\xC3\xA9s";
  EXPECT_EQ(f.Read("tests.csv"),
            Records({"contestant,task,test,points,message,outcome,"
                     "milliseconds",
                     "anna,SHUNT,1,1,HELYES,ok,12",
                     "anna,SHUNT,2,0," + wrong + ",output limit,3",
                     "anna,SHUNT,3,0," + time + ",ok,250",
                     "anna,SHUNT,4,1,HELYES,ok,0",
                     "b\xC3\xA9la,SHUNT,1,1,HELYES,run error,1",
                     "b\xC3\xA9la,SHUNT,2,0," + wrong + ",cannot start,0",
                     "b\xC3\xA9la,SHUNT,3,0," + time + ",memory limit,40",
                     "b\xC3\xA9la,SHUNT,4,1,HELYES,process limit,10"}));
  o = Collect(f, {"--runs", "run1.jsonl", "--json", "jury", bela});
  ExpectJsonHolds(
      o.out, {"\"run\":{\"outcome\":\"cannot start\",\"status\":-1,"
              "\"exit_code\":null,\"signal\":null,\"cpu_seconds\":0.000000,"
              "\"milliseconds\":0,\"output_bytes\":0,\"limit\":null,"
              "\"reason\":\"cannot start the program: Exec format error\"}",
              "\"run\":{\"outcome\":\"run error\",\"status\":-11,"
              "\"exit_code\":null,\"signal\":11,"});
}

// A log does not say its task: in a contest of several tasks --runs
// TASK=FILE names it; the other task's tests keep their time files.
TEST(Runs, LogOfOneTaskAmongSeveral) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat",
          Crlf({"2", "SHUNT", "1", "1", "1", "1", "SUM", "1", "1", "1", "1"}));
  f.Write("c/anna/SHUNT.grd", e2e::OneRowResult({{"HELYES", 1}}));
  f.Write("c/anna/SUM.grd", e2e::OneRowResult({{"HELYES", 1}}));
  f.Write("c/anna/SHUNT.st1", TimeFile(1));
  f.Write("c/anna/SUM.st1", TimeFile(1));
  f.Write("sum.jsonl",
          LogLine("\"c/anna\"", 1, "0.002", 0, 2, "2", "null", "null", "null"));
  // Neither task's time files hold what the log records (ticks 0, status
  // 2): the log cannot be placed, and the time files alone speak.
  e2e::ToolRun o = Collect(
      f, {"--runs", "sum.jsonl", "--csv-tests", "t.csv", "jury", "c/anna"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "shunt-standings: warning: sum.jsonl: the log does not say its "
            "task, verseny.dat lists 2 and the time files do not tell which: "
            "its records are passed over; give it as --runs "
            "TASK=sum.jsonl\n");
  EXPECT_EQ(
      f.Read("t.csv"),
      Records({"contestant,task,test,points,message,outcome,"
               "milliseconds",
               "anna,SHUNT,1,1,HELYES,ok,55", "anna,SUM,1,1,HELYES,ok,55"}));
  const std::string placed = Records(
      {"contestant,task,test,points,message,"
       "outcome,milliseconds",
       "anna,SHUNT,1,1,HELYES,ok,55", "anna,SUM,1,1,HELYES,run error,2"});
  o = Collect(
      f, {"--runs", "sum=sum.jsonl", "--csv-tests", "t.csv", "jury", "c/anna"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(f.Read("t.csv"), placed);
  // The runner wrote SUM.st1 from the run the log records: that is the
  // log's task, with no TASK= needed.
  f.Write("c/anna/SUM.st1", TimeFile(0, 2));
  o = Collect(
      f, {"--runs", "sum.jsonl", "--csv-tests", "t.csv", "jury", "c/anna"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(f.Read("t.csv"), placed);
  // A log from elsewhere: its directories are none of these.
  f.Write("other.jsonl", LogLine("\"elsewhere/anna\"", 1, "0.002", 0, 2, "2",
                                 "null", "null", "null"));
  o = Collect(f, {"--runs", "SHUNT=other.jsonl", "jury", "c/anna"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "shunt-standings: warning: other.jsonl: no record names a "
            "contestant directory given here (a relative path in the log is "
            "taken from the current directory: run the collector where the "
            "runner ran)\n");
  o = Collect(f, {"--runs", "missing.jsonl", "jury", "c/anna"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "shunt-standings: missing.jsonl: cannot be read (No such file or "
            "directory): give the file shunt-run wrote with --log\n");
}

// Pins of the files other programs read: a CSV field holding a carriage
// return or a line feed is quoted (a name, a message of several rows); the
// JSON escapes a backslash and shows a name's bytes that are not UTF-8 as
// letters, so it stays valid JSON for any directory name.
TEST(Runs, CsvAndJsonForAnyName) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", Crlf({"1", "SHUNT", "1", "1", "2", "1", "1"}));
  const std::string two_rows =
      Crlf({"  1", "  0", " 1.1 HELYES", " 1.2 HIBA: rossz", "1 "});
  const std::string names[] = {"a\nb", "c\rd", "e\\f\xFF"};
  std::vector<std::string> args = {"--json",      "--csv", "s.csv",
                                   "--csv-tests", "t.csv", "jury"};
  for (const std::string& n : names) {
    f.Write("c/" + n + "/SHUNT.grd", two_rows);
    args.push_back("c/" + n);
  }
  e2e::ToolRun o = Collect(f, args);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(f.Read("s.csv"),
            Records({"rank,contestant,SHUNT,total", "1,\"a\nb\",1,1",
                     "1,\"c\rd\",1,1", "1,e\\f\xCB\x99,1,1"}));
  EXPECT_EQ(f.Read("t.csv"),
            Records({"contestant,task,test,points,message,outcome,"
                     "milliseconds",
                     "\"a\nb\",SHUNT,1,1 0,\"HELYES\nHIBA: rossz\",not run,",
                     "\"c\rd\",SHUNT,1,1 0,\"HELYES\nHIBA: rossz\",not run,",
                     "e\\f\xCB\x99,SHUNT,1,1 0,\"HELYES\nHIBA: rossz\",not "
                     "run,"}));
  ExpectJsonHolds(o.out,
                  {"\"name\":\"a\\u000ab\",\"dir\":\"c/a\\u000ab\"",
                   "\"name\":\"e\\\\f\xCB\x99\",\"dir\":\"c/e\\\\f\xCB\x99\"",
                   // A test with a point in one row of two is partial credit.
                   "{\"test\":1,\"credit\":\"partial\",\"points\":[1,0]"});
}

}  // namespace
