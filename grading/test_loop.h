// The test loop: one test's preparation, from its time file to its three
// open text files, and the closing of its files. NextTest, which runs both,
// is part of the public face, in testlib.h.
#ifndef GRADING_TEST_LOOP_H_
#define GRADING_TEST_LOOP_H_

namespace testlib {

// Prepares test CurrentTest: reads its time file, records its run time,
// applies the time limit and opens the contestant's output, the test input
// and the expected output, in that order. True when all three are open;
// false once a failure's message is stored in row 1 of the test.
bool PrepareTest();

// Closes the four per-test files, ignoring their errors, as every per-test
// file is closed; harmless for a file never opened or already closed.
void CloseTestFiles();

}  // namespace testlib

#endif  // GRADING_TEST_LOOP_H_
