// One test's preparation, from its time file to its three open text files.
// NextTest, which runs it, is part of the public face, in testlib.h.
#ifndef GRADING_TEST_LOOP_H_
#define GRADING_TEST_LOOP_H_

namespace testlib {

// Prepares test CurrentTest: reads its time file, records its run time,
// applies the time limit and opens the contestant's output, the test input
// and the expected output, in that order. True when all three are open;
// false once a failure's message is stored in row 1 of the test.
bool PrepareTest();

}  // namespace testlib

#endif  // GRADING_TEST_LOOP_H_
