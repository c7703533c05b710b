// Closing a descriptor once, for code that holds descriptors in ints.
#ifndef COMMON_DESCRIPTOR_H_
#define COMMON_DESCRIPTOR_H_

#include <unistd.h>

namespace common {

// Closes *fd when it is open and marks it closed (-1).
inline void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace common

#endif  // COMMON_DESCRIPTOR_H_
