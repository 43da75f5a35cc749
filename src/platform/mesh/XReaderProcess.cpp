/*
 * Puts a reader's letter in front of a file's bytes, runs the request through one worker, and on
 * the serving end uses that letter to pick the reader.
 */
#include "platform/mesh/XReaderProcess.h"

#include "platform/mesh/IsolatedWorker.h"

namespace platform::mesh {
namespace {

constexpr int kReaderSeconds = 30;

std::string Serve(std::string_view request) {
  if (request.empty()) return {};
  std::string_view file = request.substr(1);
  switch (static_cast<XReader>(request[0])) {
    case XReader::Static: return ServeStaticXRead(file);
    case XReader::Skinned: return ServeSkinnedXRead(file);
  }
  return {};
}

}  // namespace

bool AskXReader(XReader reader, std::string_view file, std::string& answer, bool& started) {
  // Constructed on the first call and kept, so later calls go through the same object.
  static IsolatedWorker helper(&Serve);
  std::string request;
  request.reserve(file.size() + 1);
  request += static_cast<char>(reader);
  request += file;
  started = true;
  return helper.Run(request, answer, kReaderSeconds, &started);
}

}  // namespace platform::mesh
