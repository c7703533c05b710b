// The jury tools' version, shown by --version.
#ifndef TOOLS_VERSION_H_
#define TOOLS_VERSION_H_

namespace tools {

inline constexpr char kVersion[] = "1.1";

}  // namespace tools

#endif  // TOOLS_VERSION_H_
