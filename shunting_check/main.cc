// The grading program for the shunting task. Started in a contestant's
// directory through a link named after the task, beside verseny.dat.
#include <testlib/testlib.h>

#include "shunting_check/answer_check.h"

int main(int argc, char** argv) {
  testlib::Run(argc, argv, shunting::CheckAnswer);
}
