#pragma once

#include "core/XmlCache.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qortest {

// A scratch folder that is the working directory for the test, so that the
// game's fixed asset names ("Assets\\...") resolve inside it. Files can be
// copied from the repository and replaced one by one. The XML cache starts
// and ends empty.
class ScratchAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_folder.Path().empty());
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    FreeXmlDocuments();
  }
  void TearDown() override {
    FreeXmlDocuments();
    std::filesystem::current_path(m_previous);
  }
  // Writes a file (folders made as needed) relative to the scratch folder.
  void Write(const std::string& path, const std::string& text) { m_folder.Write(path, text); }
  // Copies a file or folder of the repository into the same place here.
  void CopyFromRepository(const std::string& path) { m_folder.Copy(SourceDir() + "/" + path, path); }
  const std::string& Dir() const { return m_folder.Path(); }

 private:
  ScratchFolder m_folder;
  std::filesystem::path m_previous;
};

}  // namespace qortest
