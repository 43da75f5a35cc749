#pragma once

#include "core/XmlCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qortest {

// A scratch asset folder that becomes the working directory for the test,
// so that the game's fixed asset names ("Assets\\...") resolve inside it.
// Files can be copied from the real assets and replaced one by one.
class ScratchAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qor_assets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    char* cwd = getcwd(nullptr, 0);
    m_previous = cwd;
    std::free(cwd);
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    FreeXmlDocuments();
  }
  void TearDown() override {
    FreeXmlDocuments();
    ASSERT_EQ(chdir(m_previous.c_str()), 0);
    std::string command = "rm -rf '" + m_dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Writes a file (folders made as needed) relative to the scratch folder.
  void Write(const std::string& path, const std::string& text) {
    MakeParent(path);
    std::ofstream(m_dir + "/" + path, std::ios::binary) << text;
  }
  // Copies a file or folder of the repository into the same place here.
  void CopyFromRepository(const std::string& path) {
    MakeParent(path);
    std::string command = "cp -r '" + m_previous + "/" + path + "' '" + m_dir + "/" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  const std::string& Dir() const { return m_dir; }

 private:
  void MakeParent(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return;
    std::string command = "mkdir -p '" + m_dir + "/" + path.substr(0, slash) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string m_dir;
  std::string m_previous;
};

}  // namespace qortest
