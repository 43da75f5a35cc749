/*
 * Turns the device's plain enums and sizes into the numbers that drawing and storage need, such as
 * vertex counts, texture level sizes and shader attribute locations. The free functions keep no
 * state, and in their switches a value outside the enum ends at 0 or -1. Layout checking rests on
 * the location and element size functions, so a layout that passes has a real location for each
 * element.
 */
#include "platform/gfx/Types.h"

namespace platform::gfx {

uint32_t VertexCountFor(PrimitiveType type, uint32_t primitiveCount) {
  // Strips and fans add a fixed number to the count, so without this they would ask for 1 or 2
  // vertices to draw nothing.
  if (primitiveCount == 0) return 0;
  switch (type) {
    case PrimitiveType::PointList: return primitiveCount;
    case PrimitiveType::LineList: return primitiveCount * 2;
    case PrimitiveType::LineStrip: return primitiveCount + 1;
    case PrimitiveType::TriangleList: return primitiveCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitiveCount + 2;
  }
  return 0;
}

uint32_t BlockBytes(TextureFormat format) {
  switch (format) {
    case TextureFormat::DXT1: return 8;
    case TextureFormat::DXT3:
    case TextureFormat::DXT5: return 16;
    case TextureFormat::RGBA8: break;
  }
  return 0;
}

uint64_t LevelBytes(TextureFormat format, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  if (format == TextureFormat::RGBA8) return uint64_t(width) * uint64_t(height) * 4;
  // Partly filled blocks at the edges count whole: a 5 x 5 DXT1 level takes 2 x 2 blocks of 8
  // bytes, 32 in all, and a 1 x 1 level still takes 8.
  uint64_t blocksAcross = (uint64_t(width) + 3) / 4;
  uint64_t blocksDown = (uint64_t(height) + 3) / 4;
  return blocksAcross * blocksDown * BlockBytes(format);
}

uint32_t IndexSize(IndexFormat format) { return format == IndexFormat::Index32 ? 4 : 2; }

uint32_t ElementSize(VertexElementType type) {
  switch (type) {
    case VertexElementType::Float1: return 4;
    case VertexElementType::Float2: return 8;
    case VertexElementType::Float3: return 12;
    case VertexElementType::Float4: return 16;
    case VertexElementType::Color:
    case VertexElementType::UByte4:
    case VertexElementType::UByte4N: return 4;
  }
  return 0;
}

bool VertexLayout::IsValid() const {
  if (stride == 0 || elements.empty()) return false;
  for (const VertexElement& e : elements) {
    if (AttributeLocation(e.semantic, e.usageIndex) < 0) return false;
    uint32_t size = ElementSize(e.type);
    // Testing the offset first keeps the subtraction from wrapping below zero. With a stride of
    // 36, a Float1 at offset 32 just fits and a Float2 there doesn't.
    if (size == 0 || e.offset > stride || size > stride - e.offset) return false;
  }
  return true;
}

int AttributeLocation(VertexSemantic semantic, uint32_t usageIndex) {
  switch (semantic) {
    case VertexSemantic::Position: return usageIndex == 0 ? 0 : -1;
    case VertexSemantic::Normal: return usageIndex == 0 ? 1 : -1;
    case VertexSemantic::Color: return usageIndex < 2 ? 2 + static_cast<int>(usageIndex) : -1;
    case VertexSemantic::TexCoord: return usageIndex < 8 ? 4 + static_cast<int>(usageIndex) : -1;
    case VertexSemantic::BlendWeight: return usageIndex == 0 ? 12 : -1;
    case VertexSemantic::BlendIndices: return usageIndex == 0 ? 13 : -1;
    case VertexSemantic::Tangent: return usageIndex == 0 ? 14 : -1;
    case VertexSemantic::Binormal: return usageIndex == 0 ? 15 : -1;
  }
  return -1;
}

const char* AttributeName(int location) {
  // Indexed by location, so the order must match AttributeLocation: entry 4 is TexCoord 0.
  static const char* const kNames[kAttributeCount] = {
      "inPosition",  "inNormal",    "inColor0",    "inColor1",      "inTexCoord0",    "inTexCoord1",
      "inTexCoord2", "inTexCoord3", "inTexCoord4", "inTexCoord5",   "inTexCoord6",    "inTexCoord7",
      "inBlendWeight", "inBlendIndices", "inTangent", "inBinormal"};
  if (location < 0 || location >= kAttributeCount) return "";
  return kNames[location];
}

uint32_t Image::ArgbAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  // The fields are set independently, so rgba may be shorter than width and height promise.
  if (i + 3 >= rgba.size()) return 0;
  // Bytes 10 20 30 FF (hex, in memory order) give 0xFF102030.
  return (uint32_t{rgba[i + 3]} << 24) | (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
}

}  // namespace platform::gfx
