/*
 * Writes files and makes folders under the asset root, checking names before anything on disk is
 * touched. An asset name is split into folder and file name; the folder is resolved as for
 * reading, and the bytes go to a temporary file beside the target. Only when they are written,
 * synced and closed is that file renamed into place.
 */
#include "platform/sys/AtomicWriter.h"

#include "platform/sys/AssetPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform::sys {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take fewer bytes than offered, so the loop goes on with the rest.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Relative, no ".." component, no drive (':').
bool FolderStaysInRoot(std::string_view folder) {
  if (!folder.empty() && IsSeparator(folder.front())) return false;
  size_t start = 0;
  // The test includes the end so that the last part is checked too; an empty folder is one empty
  // part and passes. "a/../b" fails at its second part.
  while (start <= folder.size()) {
    size_t end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    std::string_view part = folder.substr(start, end - start);
    // A zero byte would end the path early once it is passed to the system as a C string.
    if (part == ".." || part.find(':') != std::string_view::npos || part.find('\0') != std::string_view::npos) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

bool IsConfinedName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

WriteResult WriteAssetFile(std::string_view assetName, std::string_view bytes) {
  size_t slash = assetName.find_last_of("/\\");
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : assetName.substr(0, slash);
  std::string_view name = slash == std::string_view::npos ? assetName : assetName.substr(slash + 1);
  // The front is tested on the whole name because "/x" leaves an empty folder, which would pass
  // the folder check.
  if ((!assetName.empty() && IsSeparator(assetName.front())) || !FolderStaysInRoot(folder)) return WriteResult::BadName;
  return WriteFileConfined(folder, name, bytes);
}

WriteResult MakeAssetFolder(std::string_view folder) {
  if (folder.empty() || IsSeparator(folder.front()) || !FolderStaysInRoot(folder)) return WriteResult::BadName;
  // Each folder that exists is found as reading finds it; a missing one is
  // made inside the one found before it.
  std::string made;
  for (size_t start = 0; start <= folder.size();) {
    size_t end = folder.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string_view part = folder.substr(start, end - start);
    start = end + 1;
    // Doubled and trailing separators give empty parts, which name no folder.
    if (part.empty()) continue;
    std::string path = ResolveAssetPath(folder.substr(0, end));
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
      // The new folder goes inside the path as found on disk: for "Data/New" with an existing
      // "data", it becomes "data/New".
      path = made.empty() ? std::string(part) : made + "/" + std::string(part);
      if (::mkdir(path.c_str(), 0755) != 0) return WriteResult::IoError;
    } else if (!S_ISDIR(status.st_mode)) {
      return WriteResult::IoError;
    }
    made = path;
  }
  return WriteResult::Ok;
}

WriteResult WriteFileConfined(std::string_view folder, std::string_view name, std::string_view bytes) {
  if (!IsConfinedName(name)) return WriteResult::BadName;
  std::string dir = ResolveAssetPath(folder);
  // Without the dot, an empty folder would put the target at "/name", in the filesystem's root.
  if (dir.empty()) dir.assign(1, '.');
  std::string target = dir + "/" + std::string(name);
  // The temporary file shares the target's folder because rename can't move a file between
  // filesystems.
  std::string pattern = dir + "/." + std::string(name) + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');

  int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteResult::IoError;
  // The sync comes before the rename, so the target's name doesn't point to bytes that have not
  // reached the disk.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close stands first so that it runs even when the write has failed; its own error also counts
  // as a failure.
  ok = (::close(fd) == 0) && ok;
  // mkstemp creates the file readable by its owner only.
  ok = ok && ::chmod(temp.data(), 0644) == 0;
  if (!ok || ::rename(temp.data(), target.c_str()) != 0) {
    ::unlink(temp.data());
    return WriteResult::IoError;
  }
  return WriteResult::Ok;
}

}  // namespace platform::sys
