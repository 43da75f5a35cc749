/*
 * Describes the mesh vertex structs to the device as lists of elements, each with a semantic, a
 * type and a byte offset. Each layout is built on the first call of its function, and later calls
 * return a reference to the same object. The offsets are written by hand and must follow the
 * member order of the struct, while the stride comes from sizeof.
 */
#include "platform/gfx/VertexFormats.h"

namespace platform::gfx {
namespace {

constexpr VertexElement Element(VertexSemantic semantic, uint32_t usage, VertexElementType type, uint32_t offset) {
  return VertexElement{semantic, usage, type, offset};
}

}  // namespace

const VertexLayout& InstancingVertexLayout() {
  // Each offset is the sum of the sizes before it: 12 + 12 + 8 puts copyIndex at 32, and its 4
  // bytes end at the stride of 36.
  static const VertexLayout layout{{Element(VertexSemantic::Position, 0, VertexElementType::Float3, 0),
                                    Element(VertexSemantic::Normal, 0, VertexElementType::Float3, 12),
                                    Element(VertexSemantic::TexCoord, 0, VertexElementType::Float2, 24),
                                    Element(VertexSemantic::TexCoord, 1, VertexElementType::Float1, 32)},
                                   sizeof(InstancingVertex)};
  return layout;
}

const VertexLayout& ScreenQuadVertexLayout() {
  // As long as a StaticVertex, but with the texture coordinates before the normal. Mixing up the
  // two layouts would pass the stride check and read the wrong fields.
  static const VertexLayout layout{{Element(VertexSemantic::Position, 0, VertexElementType::Float3, 0),
                                    Element(VertexSemantic::TexCoord, 0, VertexElementType::Float2, 12),
                                    Element(VertexSemantic::Normal, 0, VertexElementType::Float3, 20)},
                                   sizeof(ScreenQuadVertex)};
  return layout;
}

const VertexLayout& WorldVertexLayout() {
  // The second texture coordinate shares location 5 with the copy index of InstancingVertex, but
  // has two floats instead of one.
  static const VertexLayout layout{{Element(VertexSemantic::Position, 0, VertexElementType::Float3, 0),
                                    Element(VertexSemantic::Normal, 0, VertexElementType::Float3, 12),
                                    Element(VertexSemantic::TexCoord, 0, VertexElementType::Float2, 24),
                                    Element(VertexSemantic::TexCoord, 1, VertexElementType::Float2, 32)},
                                   sizeof(WorldVertex)};
  return layout;
}

const VertexLayout& StaticVertexLayout() {
  static const VertexLayout layout{{Element(VertexSemantic::Position, 0, VertexElementType::Float3, 0),
                                    Element(VertexSemantic::Normal, 0, VertexElementType::Float3, 12),
                                    Element(VertexSemantic::TexCoord, 0, VertexElementType::Float2, 24)},
                                   sizeof(StaticVertex)};
  return layout;
}

const VertexLayout& SkinnedVertexLayout() {
  // The four bone bytes fill 24 to 27, so the normal starts at 28. UByte4 keeps the indices whole:
  // byte 7 reaches the shader as 7, not as 7/255.
  static const VertexLayout layout{{Element(VertexSemantic::Position, 0, VertexElementType::Float3, 0),
                                    Element(VertexSemantic::BlendWeight, 0, VertexElementType::Float3, 12),
                                    Element(VertexSemantic::BlendIndices, 0, VertexElementType::UByte4, 24),
                                    Element(VertexSemantic::Normal, 0, VertexElementType::Float3, 28),
                                    Element(VertexSemantic::TexCoord, 0, VertexElementType::Float2, 40)},
                                   sizeof(SkinnedVertex)};
  return layout;
}

}  // namespace platform::gfx
