#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qortest {

// A fresh, empty folder in the system's temporary folder, removed with all it
// holds when the object goes. Path() is empty when the folder couldn't be made.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_root = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_root; }
  std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

  // Writes a file, making the folders it needs; returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const {
    const std::string path = Path(relative);
    MakeParent(path);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Copies a file or a whole folder to `relative` here.
  void Copy(const std::string& from, const std::string& relative) const {
    const std::string path = Path(relative);
    MakeParent(path);
    std::filesystem::copy(from, path,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }

 private:
  static void MakeParent(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  }

  std::string m_root;
};

}  // namespace qortest
