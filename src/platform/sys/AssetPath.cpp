#include "platform/sys/AssetPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace platform::sys {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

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
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!handle) return {};
  std::string found;
  while (dirent* entry = ::readdir(handle)) {
    if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(handle);
  return found;
}

std::string Join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  if (dir == "/") return "/" + part;
  return dir + "/" + part;
}

}  // namespace

std::string ResolveAssetPath(std::string_view name) {
  std::string normalised(name);
  for (char& c : normalised) {
    if (c == '\\') c = '/';
  }
  if (normalised.empty() || Exists(normalised)) return normalised;

  std::string resolved = normalised.front() == '/' ? "/" : "";
  for (const std::string& part : SplitComponents(normalised)) {
    std::string exact = Join(resolved, part);
    if (part == "." || part == ".." || Exists(exact)) {
      resolved = exact;
      continue;
    }
    std::string match = FindCaseless(resolved, part);
    if (match.empty()) return normalised;
    resolved = Join(resolved, match);
  }
  return resolved;
}

bool ReadAssetFile(std::string_view name, std::string& out) {
  std::ifstream in(ResolveAssetPath(name), std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  out = buffer.str();
  return true;
}

}  // namespace platform::sys
