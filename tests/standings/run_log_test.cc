// One line of the runner's log read back, as a table of lines.
#include "standings/run_log.h"

#include <gtest/gtest.h>

#include <string>

namespace standings {
namespace {

// The record as a canonical line, to compare with a table.
std::string Show(const RunRecord& r) {
  // The comparison sees only what is printed here, so a new field of the record needs a part in
  // this line and in each expected text it changes.
  std::string s = "contestant=" + r.contestant +
                  " test=" + std::to_string(r.test) +
                  " ticks=" + std::to_string(r.ticks) +
                  " status=" + std::to_string(r.status);
  // An absent code or signal prints as "-", which keeps "no exit code" apart from exit code 0.
  s += " exit=" + (r.exit_code ? std::to_string(*r.exit_code) : "-");
  s += " signal=" + (r.signal ? std::to_string(*r.signal) : "-");
  char cpu[32];
  // Four fixed decimals keep the text stable for a double: 0.012 prints as 0.0120.
  snprintf(cpu, sizeof cpu, "%.4f", r.cpu_seconds);
  s += std::string(" cpu=") + cpu;
  s += " bytes=" + std::to_string(r.output_bytes);
  // The limit is a plain string, so a JSON null and a missing key both print as nothing after
  // "limit="; the error prints "-" instead.
  s += " limit=" + r.limit + " error=" + (r.error ? *r.error : "-");
  // Printed only when set, so a task that turns up in a line without one fails the comparison.
  if (!r.task.empty()) s += " task=" + r.task;
  return s;
}

TEST(RunLog, Records) {
  struct Case {
    std::string line;
    std::string want;
  };
  // Keys left out of a line pin the defaults: 0 for ticks and status, but -1 for bytes, since 0 is
  // a real size. The x delimiter is needed where the text itself holds )" and would end a plain
  // raw string.
  const Case cases[] = {
      {R"({"contestant":"c/anna","test":3,"cpu_seconds":0.012000,)"
       R"("wall_seconds":0.020000,"ticks":0,"status":0,"exit_code":0,)"
       R"("signal":null,"peak_kib":1200,"output_bytes":12,"limit":null,)"
       R"("error":null})",
       "contestant=c/anna test=3 ticks=0 status=0 exit=0 signal=- "
       "cpu=0.0120 bytes=12 limit= error=-"},
      {R"({"contestant":"b","test":1,"ticks":110,"status":-9,)"
       R"("exit_code":null,"signal":9,"limit":"cpu","error":null})",
       "contestant=b test=1 ticks=110 status=-9 exit=- signal=9 cpu=0.0000 "
       "bytes=-1 limit=cpu error=-"},
      {R"({"contestant":"b","test":2,"status":-1,"error":)"
       R"x("cannot start the program: No such file or directory (its )x"
       R"x(interpreter /usr/bin/nope is not on this machine)"})x",
       "contestant=b test=2 ticks=0 status=-1 exit=- signal=- cpu=0.0000 "
       "bytes=-1 limit= error=cannot start the program: No such file or "
       "directory (its interpreter /usr/bin/nope is not on this machine)"},
      // Escapes: a byte that was not UTF-8 comes back as that byte, a
      // pair of surrogates as its letter, a lone other surrogate as U+FFFD.
      {R"({"contestant":"c/b\udce9la\\x\"\/\n","test":1})",
       "contestant=c/b\xE9la\\x\"/\n test=1 ticks=0 status=0 exit=- "
       "signal=- cpu=0.0000 bytes=-1 limit= error=-"},
      {R"({"contestant":"\u00e9\ud83d\ude00\ud800x","test":1,"task":"SHUNT"})",
       "contestant=\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx test=1 ticks=0 "
       "status=0 exit=- signal=- cpu=0.0000 bytes=-1 limit= error=- "
       "task=SHUNT"},
      // Keys it does not know, of any kind, are passed over.
      {R"( {"x":[1,{"y":[]}],"contestant":"a","test":2,"z":true} )",
       "contestant=a test=2 ticks=0 status=0 exit=- signal=- cpu=0.0000 "
       "bytes=-1 limit= error=-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new record for each line, so no value of the line before can pass for a default.
    RunRecord r;
    std::string problem;
    // A failed parse ends the whole test here, with the parser's reason; the later lines are not
    // tried.
    ASSERT_TRUE(ParseRunRecord(c.line, &r, &problem)) << problem;
    EXPECT_EQ(Show(r), c.want);
  }
}

TEST(RunLog, NotRecords) {
  struct Case {
    std::string line;
    std::string problem;
  };
  // Bytes count from 1. A bad value is reported where it starts: "a\x" at byte 15, its opening
  // quote, and 01 at byte 26, its 0. A line cut short after 26 bytes is reported at 27, one past
  // its end. Values such as 1.5 and "1" are valid JSON but no whole number, hence the other
  // message.
  const Case cases[] = {
      {"", "not a JSON object at byte 1"},
      {"[1]", "not a JSON object at byte 1"},
      {R"({"contestant":"a","test":1)", "expects ',' or '}' at byte 27"},
      {R"({"contestant":"a","test":1} x)", "more after the object at byte 29"},
      {R"({"contestant":"a\x","test":1})",
       "a value that is not JSON at byte 15"},
      {R"({"contestant":"a","test":01})",
       "a value that is not JSON at byte 26"},
      {R"({"test":1})", "no contestant"},
      {R"({"contestant":"a","test":1.5})", "no test number"},
      {R"({"contestant":"a","test":"1"})", "no test number"},
      {"{\"contestant\":\"a\tb\",\"test\":1}",
       "a value that is not JSON at byte 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunRecord r;
    std::string problem;
    EXPECT_FALSE(ParseRunRecord(c.line, &r, &problem));
    // The wording is pinned exactly; the collector's warning in runs_test.cc quotes it too, so
    // both change together.
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
}  // namespace standings
