// The bytes a child process hands back to its parent over a pipe: fixed
// fields in this machine's own layout and byte strings as an 8-byte length
// and their bytes. Both ends are the same program, so no layout is agreed
// beyond that.
#ifndef COMMON_REPORT_BYTES_H_
#define COMMON_REPORT_BYTES_H_

#include <cstdint>
#include <cstring>
#include <string>

namespace common {

template <typename T>
void Put(std::string* out, const T& value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline void PutBytes(std::string* out, const std::string& bytes) {
  Put(out, static_cast<uint64_t>(bytes.size()));
  out->append(bytes);
}

// Takes the fields back in the order they were put; each Take is false
// when the bytes are cut short.
class Taker {
 public:
  explicit Taker(const std::string& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  template <typename T>
  bool Take(T* value) {
    if (bytes_.size() - at_ < sizeof *value) return false;
    memcpy(value, bytes_.data() + at_, sizeof *value);
    at_ += sizeof *value;
    return true;
  }
  bool TakeBytes(std::string* bytes) {
    uint64_t size = 0;
    if (!Take(&size) || bytes_.size() - at_ < size) return false;
    bytes->assign(bytes_, at_, size);
    at_ += size;
    return true;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

}  // namespace common

#endif  // COMMON_REPORT_BYTES_H_
