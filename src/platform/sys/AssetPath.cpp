/*
 * Finds asset files by name and reads them whole or opens them as streams. Every open goes through
 * the resolver and then through one function that accepts regular files only. Whole reads check
 * the reported size first and then count the bytes as they arrive, because the size may change in
 * between. Failures travel back as a status with a reason.
 */
#include "platform/sys/AssetPath.h"

#include "platform/sys/TextUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::sys {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Empty pieces are dropped, so "/a//b/" gives "a" and "b"; the leading slash is lost and the
// caller has to restore it.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// The entry of dir whose name equals part without regard to case, or "".
std::string FindCaseless(const std::string& dir, const std::string& part) {
  // An empty dir stands for the working directory, which opendir knows only as ".".
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!handle) return {};
  std::string found;
  while (dirent* entry = ::readdir(handle)) {
    if (EqualsNoCase(entry->d_name, part)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(handle);
  return found;
}

std::string Join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  // Without this case the root would give "//part".
  if (dir == "/") return "/" + part;
  return dir + "/" + part;
}

}  // namespace

std::string ResolveAssetPath(std::string_view name) {
  std::string normalised(name);
  for (char& c : normalised) {
    if (c == '\\') c = '/';
  }
  // The name as spelled wins, and no folder is searched when it exists.
  if (normalised.empty() || Exists(normalised)) return normalised;

  std::string resolved = normalised.front() == '/' ? "/" : "";
  for (const std::string& part : SplitComponents(normalised)) {
    std::string exact = Join(resolved, part);
    // Dot components are kept as they are, and an exact match is preferred to one that differs in
    // case. For "Data/a.txt" beside an existing "data/A.txt", both steps fall through to the
    // search and give "data/A.txt".
    if (part == "." || part == ".." || Exists(exact)) {
      resolved = exact;
      continue;
    }
    std::string match = FindCaseless(resolved, part);
    // One component without a match gives up the whole walk; the partly resolved path is dropped.
    if (match.empty()) return normalised;
    resolved = Join(resolved, match);
  }
  return resolved;
}

namespace {

using Status = FileRead::Status;

FileRead Failure(Status status, std::string reason) { return FileRead{status, std::move(reason)}; }

FileRead OpenFailure(int error) {
  // ENOTDIR means that a component used as a folder is something else, so the file can't exist
  // there and it counts as not found.
  return Failure(error == ENOENT || error == ENOTDIR ? Status::NotFound : Status::Failed, std::strerror(error));
}

FileRead TooLarge(size_t maxBytes) {
  // Whole multiples of 2^20 are shown in MB, others in bytes: 67108864 gives "64 MB", 1000 gives
  // "1000 bytes".
  const bool megabytes = maxBytes % (size_t{1} << 20) == 0;
  return Failure(Status::Refused, "larger than " + (megabytes ? std::to_string(maxBytes >> 20) + " MB"
                                                              : std::to_string(maxBytes) + " bytes"));
}

// Opens a regular file; -1, with the reason, for anything else. The open
// never waits for a pipe's writer.
int OpenRegularFile(std::string_view name, FileRead& result, off_t& size) {
  const std::string path = ResolveAssetPath(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    result = OpenFailure(errno);
    return -1;
  }
  struct stat info {};
  // The type is asked of the open descriptor, not the path, so the answer is about the very file
  // that will be read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result = Failure(Status::Refused, "not a regular file");
    return -1;
  }
  size = info.st_size;
  return fd;
}

// Reads to the end of the file, but never more than maxBytes + 1 bytes: the
// file may grow while it is read.
template <typename Bytes>
FileRead ReadAll(int fd, size_t expected, size_t maxBytes, Bytes& bytes) {
  // The extra byte lets the end be seen without growing the buffer: for a 10-byte file, the first
  // read can take 10 and the next asks for 1 and gets 0.
  bytes.resize(std::min(expected, maxBytes) + 1);
  size_t got = 0;
  while (got <= maxBytes) {
    // A full buffer doubles, to at least 4096 bytes but not past maxBytes + 1. As got is at most
    // maxBytes here, the new size always leaves room for another read.
    if (got == bytes.size()) bytes.resize(std::min(std::max<size_t>(got * 2, 4096), maxBytes + 1));
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(Status::Failed, std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // Holding maxBytes + 1 bytes proves the file too large, while one of exactly maxBytes passes.
  if (got > maxBytes) return TooLarge(maxBytes);
  bytes.resize(got);
  return {};
}

template <typename Bytes>
FileRead ReadWholeFile(std::string_view name, Bytes& out, size_t maxBytes) {
  FileRead result;
  off_t size = 0;
  const int fd = OpenRegularFile(name, result, size);
  if (fd < 0) return result;
  if (static_cast<unsigned long long>(size) > maxBytes) {
    ::close(fd);
    return TooLarge(maxBytes);
  }
  Bytes bytes;
  result = ReadAll(fd, static_cast<size_t>(size), maxBytes, bytes);
  ::close(fd);
  // The bytes are gathered in a local buffer and moved only on success, which leaves the caller's
  // old contents in place after a failed read.
  if (result) out = std::move(bytes);
  return result;
}

}  // namespace

FileRead ReadAssetFile(std::string_view name, std::string& out, size_t maxBytes) {
  return ReadWholeFile(name, out, maxBytes);
}

FileRead ReadAssetFile(std::string_view name, std::vector<unsigned char>& out, size_t maxBytes) {
  return ReadWholeFile(name, out, maxBytes);
}

std::FILE* OpenAssetFile(std::string_view name, FileRead& result) {
  result = {};
  off_t size = 0;
  const int fd = OpenRegularFile(name, result, size);
  if (fd < 0) return nullptr;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns the descriptor, and closing the stream closes both.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    // The reason is taken before the descriptor is closed, since close may change errno.
    result = Failure(Status::Failed, std::strerror(errno));
    ::close(fd);
  }
  return file;
}

}  // namespace platform::sys
