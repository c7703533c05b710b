/*
 * Turns a jury directory and an optional task name into a filled Jury, or into a message telling
 * the user what to change. LoadJury takes the task name from its caller or, through TaskFromLink,
 * from the executables in the directory, looks it up in the task list and then opens each test
 * input once. Failures travel as returned strings, an empty one meaning success. The Jury is
 * written along the way, so its contents count only after an empty return.
 */
#include "runner/jury.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "common/task_entries.h"
#include "grading/open_policy.h"
#include "grading/task_list.h"

namespace runner {

namespace {

// The failure of a task list the grading program would stop on.
std::string StopFailure(const std::string& dir, const common::Stop& stop) {
  return PathIn(dir, "verseny.dat") +
         ": the grading program would stop on it (" + stop.line +
         "); fix the task list";
}

// The tasks the list names, each once, upper-cased, in the list's order;
// empty when the grading program could not read it.
std::vector<std::string> ListedTasks(
    const std::optional<common::TaskList>& list) {
  std::vector<std::string> tasks;
  // A list with a stop yields no names even if it holds entries, so the hints fall back to their
  // general wording.
  if (!list || list->stop) return tasks;
  for (const common::TaskEntry& entry : list->entries) {
    std::string task = testlib::UpperAscii(entry.name);
    // A linear search instead of a set keeps the list's order, and the first name serves as the
    // example in the hint.
    if (std::find(tasks.begin(), tasks.end(), task) == tasks.end())
      tasks.push_back(task);
  }
  return tasks;
}

// The tasks of the grading programs in dir: every executable file there
// (links followed) whose name, read as the grading program reads its own,
// is a task of the task list (none when there is no list).
std::string TaskFromLink(const std::string& dir,
                         const std::optional<common::TaskList>& list,
                         std::string* task) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return "cannot read the jury directory " + dir;
  std::set<std::string> names;
  while (struct dirent* e = readdir(d)) {
    std::string path = PathIn(dir, e->d_name);
    struct stat st;
    // stat follows links, so a link counts by its target and a dangling one is skipped; one
    // execute bit of the three is enough.
    if (e->d_name[0] == '.' || stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || (st.st_mode & 0111) == 0)
      continue;
    names.insert(common::TaskFromProgramName(e->d_name));
  }
  closedir(d);
  std::set<std::string> tasks;
  for (const std::string& name : names) {
    if (!list) break;
    common::TaskLookup lookup = common::FindTask(*list, name);
    // A refused entry counts as a match too, so that LoadJury can report its test and row counts
    // instead of a missing grading program.
    if (lookup.result == common::Lookup::kFound ||
        lookup.result == common::Lookup::kRefused)
      tasks.insert(testlib::UpperAscii(lookup.entry->name));
  }
  // *task is written only here; with no match or several it keeps the caller's value.
  if (tasks.size() == 1) {
    *task = *tasks.begin();
    return "";
  }
  if (tasks.empty()) {
    // The hint names the task the link is missing for.
    std::vector<std::string> listed = ListedTasks(list);
    std::string example = listed.empty() ? "TASK" : listed.front();
    std::string link =
        "(ln -s /path/to/" +
        std::string(example == "SHUNT" ? "shunt" : "its-grader") + " " +
        PathIn(dir, example) + ")";
    if (listed.size() == 1)
      return dir + ": no grading program for task " + example +
             " of verseny.dat; link it there under the task's name " + link +
             " or give --task " + example;
    // Tasks A and B become "A, B"; the string stays empty when no task is listed, and the
    // parentheses are then left out.
    std::string names;
    for (const std::string& t : listed)
      names += (names.empty() ? "" : ", ") + t;
    return dir + ": no grading program named after a task of verseny.dat" +
           (names.empty() ? "" : " (" + names + ")") +
           "; link the task's grading program there under its name " + link +
           " or give --task NAME";
  }
  std::string several;
  for (const std::string& t : tasks)
    several += (several.empty() ? "" : ", ") + t;
  return dir + ": grading programs for several tasks (" + several +
         "); give --task NAME";
}

}  // namespace

// For callers that append a name directly: "jury" gives "jury/", while "jury/" and the empty
// string stay as they are.
std::string DirPrefix(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

// Trailing slashes collapse, so "jury//" and "A" give "jury/A"; the loop keeps one character, so
// the root gives "/A".
std::string PathIn(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string prefix = dir;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  return prefix == "/" ? prefix + name : prefix + "/" + name;
}

std::string LoadJury(const std::string& dir, const std::string& task,
                     Jury* jury) {
  jury->dir = dir;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return dir +
           ": no such jury directory; give the directory that holds "
           "verseny.dat and the test files";
  const std::optional<common::TaskList> list = common::LoadTaskList(dir);
  std::string name = task;
  if (name.empty()) {
    std::string failure = TaskFromLink(dir, list, &name);
    if (!failure.empty()) return failure;
  }
  // Reached without a list only when the caller named the task, since TaskFromLink finds no match
  // then and returns its own message.
  if (!list)
    return PathIn(dir, "verseny.dat") +
           ": missing or unreadable; put the task list in the jury "
           "directory";
  const common::TaskLookup lookup = common::FindTask(*list, name);
  if (lookup.result == common::Lookup::kStopped)
    return StopFailure(dir, *list->stop);
  if (lookup.result == common::Lookup::kNone)
    return PathIn(dir, "verseny.dat") + ": no entry for task " +
           testlib::UpperAscii(name) + "; add one or give the right --task";
  const common::TaskEntry& entry = *lookup.entry;
  if (lookup.result == common::Lookup::kRefused)
    return PathIn(dir, "verseny.dat") + ": task " + entry.name + " lists " +
           std::to_string(entry.tests) + " tests and " +
           std::to_string(entry.rows) +
           " rows, more than the grading program takes (20 tests, 5 rows); "
           "fix its entry";
  // With no test the loop below would not run, and an empty Jury would pass as success.
  if (entry.tests <= 0)
    return PathIn(dir, "verseny.dat") + ": task " + entry.name +
           " has no test; give its test count";
  jury->task = entry.name;
  jury->time_limit = entry.time_limit;
  jury->tests = entry.tests;
  jury->inputs.clear();
  for (int t = 1; t <= entry.tests; ++t) {
    // Tests count from 1 and suffixes from 0, so test 1 takes kTestSuffixes[0].
    std::string input = entry.name + ".be" + testlib::kTestSuffixes[t - 1];
    std::string path;
    int fd = testlib::OpenExisting(DirPrefix(dir), input,
                                   testlib::Place::kGradingDir,
                                   /*binary=*/false, &path);
    if (fd < 0)
      return PathIn(dir, input) + ": missing or unreadable; add test " +
             std::to_string(t) +
             "'s input or lower the test count in "
             "verseny.dat";
    // The open only proves that the input can be read; the path kept is the one OpenExisting
    // reported, and test t's lands at index t - 1.
    close(fd);
    jury->inputs.push_back(path);
  }
  return "";
}

}  // namespace runner
