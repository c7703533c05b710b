/*
 * Binds the forwarder once: to inner, or to RealFs(), not Fs().
 */
#include "grading/forwarding_file_system.h"

namespace testlib {

ForwardingFileSystem::ForwardingFileSystem(FileSystem* inner)
    : inner_(inner != nullptr ? *inner : RealFs()) {}

}  // namespace testlib
