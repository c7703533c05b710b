// The runner's version, shown by --version of shunt-run and its init.
#ifndef RUNNER_VERSION_H_
#define RUNNER_VERSION_H_

namespace runner {

inline constexpr char kVersion[] = "1.0";

}  // namespace runner

#endif  // RUNNER_VERSION_H_
