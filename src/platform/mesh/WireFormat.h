#pragma once

// The byte format in which the .x reader's helper process answers: plain
// values, strings and arrays of trivially copyable values, each array and
// string led by a 32-bit count. The reading side checks every count against
// the bytes left, so a short or broken answer fails instead of overrunning.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::mesh::wire {

// Closes every answer, so that a cut-off one is told from a whole one.
constexpr uint32_t kEndMark = 0x454E4421;  // "!DNE"

class Writer {
 public:
  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&value, sizeof(T));
  }
  void Bytes(const void* data, size_t size) {
    if (size == 0) return;
    m_bytes.append(static_cast<const char*>(data), size);
  }
  void String(const std::string& text) {
    Put(static_cast<uint32_t>(text.size()));
    Bytes(text.data(), text.size());
  }
  template <typename T>
  void Array(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    Put(static_cast<uint32_t>(values.size()));
    Bytes(values.data(), values.size() * sizeof(T));
  }
  const std::string& Result() const { return m_bytes; }

 private:
  std::string m_bytes;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
  template <typename T>
  bool Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Bytes(&value, sizeof(T));
  }
  bool Bytes(void* out, size_t size) {
    if (size > m_bytes.size() - m_at) return false;
    if (size == 0) return true;
    std::memcpy(out, m_bytes.data() + m_at, size);
    m_at += size;
    return true;
  }
  bool String(std::string& text) {
    uint32_t n = 0;
    if (!Get(n) || n > m_bytes.size() - m_at) return false;
    text.assign(m_bytes, m_at, n);
    m_at += n;
    return true;
  }
  template <typename T>
  bool Array(std::vector<T>& values) {
    uint32_t n = 0;
    if (!Get(n) || uint64_t{n} * sizeof(T) > m_bytes.size() - m_at) return false;
    values.resize(n);
    return Bytes(values.data(), size_t(n) * sizeof(T));
  }
  // A count of items each at least minBytes long: false when the bytes left can't hold them.
  bool Count(uint32_t& n, size_t minBytes) {
    return Get(n) && uint64_t{n} * minBytes <= m_bytes.size() - m_at;
  }
  bool AtEnd() const { return m_at == m_bytes.size(); }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

}  // namespace platform::mesh::wire
