#pragma once

#include "platform/gfx/Device.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

// One call made on a NullDevice (or one of its shader programs): the
// operation's name as in Device ("Clear", "SetCullMode", "DrawIndexed",
// "SetUniform", ...), its numeric arguments in order (enums as their
// numbers, booleans 0 or 1) and a label (resource "#id", program or uniform name).
struct RecordedCall {
  std::string name;
  std::vector<double> args;
  std::string label;
};

// A device without a GPU: it validates and records every call, keeps
// texture and render-target pixels on the CPU, and carries out clears on
// them (draws are recorded, not rasterised). Reading back returns what was
// uploaded or cleared. The fixture of tests above the platform layer.
class NullDevice : public Device {
 public:
  NullDevice(int backBufferWidth = 640, int backBufferHeight = 480);
  ~NullDevice() override;

  const std::vector<RecordedCall>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  std::vector<std::string> CallNames() const;
  size_t CountCalls(std::string_view name) const;
  // The last call of that name, or null.
  const RecordedCall* LastCall(std::string_view name) const;

  // A failing creation for tests of error paths: the next creations of
  // textures, render targets, buffers and programs return null while set.
  void SetFailCreations(bool fail) { m_failCreations = fail; }
  // A smaller bound on render targets, as a weaker device has (tests).
  void SetMaxRenderTargetSize(int side) { m_maxRenderTargetSize = side; }

  // The values last uploaded to a uniform of a program of this device
  // (floats; ints converted), empty when never set.
  static std::vector<float> UniformValues(const ShaderProgram& program, const std::string& name);
  // The RGBA8 pixels a texture of this device holds (level 0, top row first);
  // false for another device's texture. Compressed textures never reach a
  // null device: it decodes them on the CPU.
  static bool TexturePixels(const Texture& texture, Image& out);

 protected:
  int DoMaxRenderTargetSize() const override { return m_maxRenderTargetSize; }
  void ApplyStates(const RenderStates& states, const RenderStates& previous) override {}
  void ApplyViewport(const math::Viewport& viewport) override {}
  void ApplyRenderTarget(RenderTarget* target, bool depthBufferEnabled) override {}
  void ApplyShaderProgram(ShaderProgram* program) override {}
  void DoResizeBackBuffer(int width, int height) override;
  void DoClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override;
  void DoPresent() override {}
  void DoDraw(const DrawCall& call) override {}
  bool DoReadPixels(const RenderTarget* target, Image& out) override;
  std::unique_ptr<Texture> DoCreateTexture(const TextureDesc& desc, const void* rgba) override;
  std::unique_ptr<RenderTarget> DoCreateRenderTarget(int width, int height) override;
  std::unique_ptr<VertexBuffer> DoCreateVertexBuffer(uint32_t bytes, const void* data, BufferUsage usage) override;
  std::unique_ptr<IndexBuffer> DoCreateIndexBuffer(IndexFormat format, uint32_t count, const void* indices,
                                                   BufferUsage usage) override;
  std::unique_ptr<ShaderProgram> DoCreateShaderProgram(const std::string& name, const std::string& vertexSource,
                                                       const std::string& fragmentSource, std::string* log) override;
  void Record(std::string_view name, std::initializer_list<double> args, std::string_view label) override;
  bool KeepsCallLog() const override { return true; }

 private:
  Image& CurrentPixels();

  std::vector<RecordedCall> m_calls;
  Image m_backBuffer;
  bool m_failCreations = false;
  int m_maxRenderTargetSize = kMaxRenderTargetSide;
};

}  // namespace platform::gfx
