#pragma once

// The parts of the .x readers' answers that both readers share: the load
// result, mesh geometry, and the asking side's round trip through the helper.

#include "platform/gfx/LoadResult.h"
#include "platform/mesh/StaticXMesh.h"
#include "platform/mesh/WireFormat.h"
#include "platform/mesh/XReaderProcess.h"

#include <cstddef>
#include <string>

namespace platform::mesh {

// The most vertices one .x file may hold.
constexpr size_t kMaxXVertices = 16u * 1024 * 1024;

void WriteResult(wire::Writer& w, const gfx::LoadResult& result);
bool ReadResult(wire::Reader& r, gfx::LoadResult& result);
void WriteGeometry(wire::Writer& w, const XMeshGeometry& g);
bool ReadGeometry(wire::Reader& r, XMeshGeometry& g);
// Sizes agree and every index names a vertex and every attribute a material;
// there is at least one face and one material.
bool GeometryConsistent(const XMeshGeometry& g);

// What the asking side says when the helper's answer can't be used.
gfx::LoadResult ReaderGaveUp();

// How one reader's result crosses from the helper: read here (in the
// helper, or in this process when there is no helper), written into the
// answer, read back from it, and checked (Corrupt where it doesn't hold
// together; the check only sees a successful result).
template <typename Out>
struct XReaderFormat {
  gfx::LoadResult (*readHere)(const void* data, size_t size, Out& out);
  void (*write)(wire::Writer& w, const Out& out);
  bool (*read)(wire::Reader& r, Out& out);
  gfx::LoadResult (*check)(const Out& out);
};

// The helper's side: the file read, and the result with what was read.
template <typename Out>
std::string ServeXRead(std::string_view file, const XReaderFormat<Out>& format) {
  Out out;
  gfx::LoadResult result = format.readHere(file.data(), file.size(), out);
  wire::Writer w;
  WriteResult(w, result);
  format.write(w, out);
  w.Put(wire::kEndMark);
  return w.Result();
}

// The asking side: the file read through the helper, its answer checked.
// Without any helper process the file is read here.
template <typename Out>
gfx::LoadResult ReadThroughHelper(XReader reader, const void* data, size_t size, Out& out,
                                  const XReaderFormat<Out>& format) {
  out = Out{};
  if (!data || size == 0) return gfx::LoadResult::Failure(gfx::LoadError::Corrupt, ".x: no bytes");
  std::string answer;
  bool started = true;
  if (!AskXReader(reader, std::string_view(static_cast<const char*>(data), size), answer, started)) {
    if (!started) return format.readHere(data, size, out);
    return ReaderGaveUp();
  }
  wire::Reader r(answer);
  gfx::LoadResult result;
  uint32_t end = 0;
  if (!ReadResult(r, result) || !format.read(r, out) || !r.Get(end) || end != wire::kEndMark) {
    result = ReaderGaveUp();
  } else if (result) {
    result = format.check(out);
  }
  if (!result) out = Out{};
  return result;
}

}  // namespace platform::mesh
