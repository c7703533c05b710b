/*
 * Moves the run from one test to the next: NextTest closes the old files, advances CurrentTest and
 * has PrepareTest open the new ones. CurrentTest selects both the file suffix and the slot in
 * Task, so it must change before preparation starts. When preparation fails, files already opened
 * stay open until CloseTestFiles runs.
 */
#include "grading/test_loop.h"

#include "grading/file_system.h"
#include "grading/library_texts.h"
#include "grading/open_policy.h"
#include "grading/standard_descriptors.h"
#include "grading/stop.h"
#include "grading/task_list.h"
#include "grading/task_record.h"
#include "grading/testlib.h"

namespace testlib {

namespace {

// Bytes are widened to unsigned before shifting, so a top byte of 0x80 or more cannot overflow a
// signed int; 5B 01 00 00 gives 347.
int32_t LittleEndian32(const unsigned char* p) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Reads the 8 bytes the runner wrote; a shorter file stops the run (100).
void ReadTimeFile(int fd, const std::string& path, int32_t* ticks,
                  int32_t* status) {
  unsigned char bytes[8];
  size_t got = 0;
  while (got < sizeof bytes) {
    // A read may return fewer bytes than asked, so got carries the progress until all 8 are in.
    long n = Fs().Read(fd, bytes + got, sizeof bytes - got);
    if (n < 0)
      IoStop(ExitStatusForErrno(static_cast<int>(-n)), "reading " + path);
    if (n == 0) IoStop(100, "reading " + path);
    got += static_cast<size_t>(n);
  }
  *ticks = LittleEndian32(bytes);
  *status = LittleEndian32(bytes + 4);
}

// Stores a preparation failure as the test's message; false for NextTest.
bool Failed(const char* message) {
  Task.messages[1][CurrentTest] = message;
  return false;
}

}  // namespace

bool PrepareTest() {
  if (CurrentTest < 1 || CurrentTest > kMaxTests) return false;
  // Test 9 gets "9", test 10 "a" and test 20 "k"; the range check above keeps the index inside the
  // array.
  const std::string suffix(1, kTestSuffixes[CurrentTest - 1]);
  std::string time_path;
  if (!OpenBinary(TaskName + ".st" + suffix, &TimeFileFd, &time_path)) {
    TimeFileFd = -1;
    WriteStdoutLine(kNoTimeFileLine);
    return Failed(kNoTimeFileVerdict);
  }
  int32_t ticks, status;
  ReadTimeFile(TimeFileFd, time_path, &ticks, &status);
  // The time is stored before the limit is applied, so a test over the
  // limit still shows how long it ran.
  Task.run_times[CurrentTest] = status < 0 ? 999 : ticks;
  // Working in double avoids integer overflow and keeps fractions: 182 ticks are 10.0 seconds. A
  // time equal to the limit passes.
  double seconds = static_cast<double>(ticks) * 5 / 91;
  if (seconds > Task.time_limit) return Failed(kTimeLimitVerdict);
  if (!OpenText(ContestantOutput, "", TaskName + ".ki" + suffix,
                /*contestant=*/true))
    return Failed(kNoOutputVerdict);
  if (!OpenText(TestInput, CheckerDir, TaskName + ".be" + suffix,
                /*contestant=*/false)) {
    WriteStdoutLine(kNoTestInputLine);
    return Failed(kNoTestInputVerdict);
  }
  if (!OpenText(ExpectedOutput, CheckerDir, TaskName + ".ki" + suffix,
                /*contestant=*/false)) {
    WriteStdoutLine(kNoTestOutputLine);
    return Failed(kNoTestOutputVerdict);
  }
  return true;
}

void CloseTestFiles() {
  if (TimeFileFd >= 0) Fs().Close(TimeFileFd);
  // With -1 here, a second call does not close a descriptor number that may since have been
  // reused.
  TimeFileFd = -1;
  CloseText(ContestantOutput);
  CloseText(TestInput);
  CloseText(ExpectedOutput);
}

bool NextTest() {
  if (CurrentTest > 0) CloseTestFiles();
  ++CurrentTest;
  return PrepareTest();
}

}  // namespace testlib
