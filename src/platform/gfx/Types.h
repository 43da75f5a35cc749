#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plain types of the 3-D device. Enumerator values follow the numbers the
// game's data and render-state blocks use (cull 1 none, 2 clockwise,
// 3 counter-clockwise; fill 1 point, 2 wireframe, 3 solid; ...).
namespace platform::gfx {

// Which faces are culled. Front faces are the ones wound clockwise on screen.
enum class CullMode : int32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class FillMode : int32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class CompareFunc : int32_t {
  Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8
};
enum class BlendFactor : int32_t {
  Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
  DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11
};
enum class BlendOp : int32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

// The render states the device keeps. The defaults are the device's state
// after creation: depth test and writes on, less-or-equal, counter-clockwise
// faces culled, solid fill, no blending.
struct RenderStates {
  bool depthTest = true;
  bool depthWrite = true;
  CompareFunc depthFunc = CompareFunc::LessEqual;
  CullMode cullMode = CullMode::CounterClockwise;
  FillMode fillMode = FillMode::Solid;
  bool alphaBlend = false;
  BlendFactor srcBlend = BlendFactor::One;
  BlendFactor destBlend = BlendFactor::Zero;
  BlendOp blendOp = BlendOp::Add;
  bool operator==(const RenderStates&) const = default;
};

// Clear flags, combinable.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kClearStencil = 4;

enum class PrimitiveType : int32_t {
  PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6
};
// Vertices (or indices) that primitiveCount primitives of the type consume; 0 for 0 primitives.
uint32_t VertexCountFor(PrimitiveType type, uint32_t primitiveCount);

enum class IndexFormat : int32_t { Index16 = 16, Index32 = 32 };
uint32_t IndexSize(IndexFormat format);

enum class BufferUsage : int32_t { Static, Dynamic };

// What a vertex element means. Each (semantic, usage index) has one shader
// attribute location and name (AttributeLocation, AttributeName), so that the
// GLSL sources can name their inputs.
enum class VertexSemantic : int32_t { Position, Normal, Color, TexCoord, BlendWeight, BlendIndices, Tangent, Binormal };
enum class VertexElementType : int32_t {
  Float1, Float2, Float3, Float4,
  Color,    // 4 bytes, a packed 0xAARRGGBB word, read as (r, g, b, a) in 0..1
  UByte4,   // 4 bytes read as whole numbers 0..255
  UByte4N,  // 4 bytes read as 0..1, in memory order
};
uint32_t ElementSize(VertexElementType type);

struct VertexElement {
  VertexSemantic semantic = VertexSemantic::Position;
  uint32_t usageIndex = 0;  // TexCoord 0..7, Color 0..1; 0 for the rest
  VertexElementType type = VertexElementType::Float3;
  uint32_t offset = 0;  // bytes from the start of the vertex
  bool operator==(const VertexElement&) const = default;
};

// How the vertices of the bound vertex buffer are laid out.
struct VertexLayout {
  std::vector<VertexElement> elements;
  uint32_t stride = 0;
  bool operator==(const VertexLayout&) const = default;
  // True when every element fits in the stride and its location exists.
  bool IsValid() const;
};

// Attribute locations: position 0, normal 1, colour 2 and 3, texture
// coordinates 4 to 11, blend weight 12, blend indices 13, tangent 14, binormal 15.
// -1 for an element without a location (such as TexCoord 8).
int AttributeLocation(VertexSemantic semantic, uint32_t usageIndex);
// The GLSL input bound to that location: "inPosition", "inNormal", "inColor0",
// "inColor1", "inTexCoord0".."inTexCoord7", "inBlendWeight", "inBlendIndices",
// "inTangent", "inBinormal".
const char* AttributeName(int location);
constexpr int kAttributeCount = 16;

enum class TextureFilter : int32_t { Point, Linear };
enum class TextureAddress : int32_t { Wrap, Clamp, Mirror };

// How a texture's texels are stored. RGBA8 textures can be updated; the
// block-compressed ones (S3TC: DXT1 with 1-bit alpha, DXT3 with explicit
// 4-bit alpha, DXT5 with interpolated alpha) are read-only.
enum class TextureFormat : int32_t { RGBA8, DXT1, DXT3, DXT5 };
// Bytes of one 4x4 block of a compressed format (8 or 16); 0 for RGBA8.
uint32_t BlockBytes(TextureFormat format);
// Bytes of one level of width x height texels in the format (RGBA8: 4 per texel).
uint64_t LevelBytes(TextureFormat format, int width, int height);

struct TextureDesc {
  int width = 0;
  int height = 0;
  bool mipmaps = false;  // a full chain made from level 0
  TextureFormat format = TextureFormat::RGBA8;
};

// Block-compressed texel data: level 0 of width x height first, then each
// smaller level (half the size, at least 1) down to as many as are given.
struct CompressedTextureData {
  TextureFormat format = TextureFormat::DXT1;
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint8_t>> levels;
};

// A rectangle in pixels: left and top inside, right and bottom just outside.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A picture read back from the device: RGBA8, the top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // The pixel at (x, y) as 0xAARRGGBB; 0 outside the picture.
  uint32_t ArgbAt(int x, int y) const;
};

}  // namespace platform::gfx
