# The shunting check is a check like any jury's: it includes the grading
# library's installed headers (<testlib/...>) and none of its own.
# Usage: cmake -DSOURCE_DIR=... -P public_face_test.cmake
file(GLOB sources ${SOURCE_DIR}/shunting_check/*.cc ${SOURCE_DIR}/shunting_check/*.h)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^#include \"grading/")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the shunting check includes the library's inner "
          "headers; include <testlib/testlib.h> (and its siblings) only:${found}")
endif()
