#pragma once

#include "platform/gfx/Device.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::gfx {

// The window a GL device presents to.
struct GlSurface {
  // The size of the window's default framebuffer in pixels.
  std::function<void(int& width, int& height)> drawableSize;
  // Shows the default framebuffer (SDL_GL_SwapWindow).
  std::function<void()> swapBuffers;
};

// The device on OpenGL 3.3 core. The back buffer is an offscreen colour
// buffer that shares the one depth buffer with every render target; Present
// copies it to the window, flipped, since the device keeps the top row
// first. Clip space is set up once with glClipControl(GL_UPPER_LEFT,
// GL_ZERO_TO_ONE), and matrices are uploaded transposed for row vectors.
class GlDevice final : public Device {
 public:
  // Needs a current GL context and keeps using it. Null, with the reason in
  // *error, when the context lacks GL 3.3 or clip control.
  static std::unique_ptr<GlDevice> Create(int backBufferWidth, int backBufferHeight, GlSurface surface,
                                          std::string* error = nullptr);
  // True when the current context is GL 3.3 or later with ARB_clip_control.
  static bool ContextIsAcceptable(std::string* why = nullptr);
  // The largest render-target side the current context makes (at most
  // kMaxRenderTargetSide; that when the context can't say).
  static int MaxRenderTargetSizeOfCurrentContext();
  ~GlDevice() override;

  // "renderer | version" of the context, for logs.
  std::string Description() const;
  // GL errors seen so far; they are looked for at every Present and ReadPixels.
  int ErrorsSeen() const { return m_errorsSeen; }

 protected:
  void ApplyStates(const RenderStates& states, const RenderStates& previous) override;
  void ApplyViewport(const math::Viewport& viewport) override;
  void ApplyRenderTarget(RenderTarget* target, bool depthBufferEnabled) override;
  void ApplyShaderProgram(ShaderProgram* program) override;
  void DoResizeBackBuffer(int width, int height) override;
  void DoClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override;
  void DoPresent() override;
  void DoDraw(const DrawCall& call) override;
  bool DoReadPixels(const RenderTarget* target, Image& out) override;
  std::unique_ptr<Texture> DoCreateTexture(const TextureDesc& desc, const void* rgba) override;
  bool DoSupportsCompressedFormat(TextureFormat format) const override { return m_hasS3tc; }
  std::unique_ptr<Texture> DoCreateCompressedTexture(const CompressedTextureData& data) override;
  std::unique_ptr<RenderTarget> DoCreateRenderTarget(int width, int height) override;
  std::unique_ptr<VertexBuffer> DoCreateVertexBuffer(uint32_t bytes, const void* data, BufferUsage usage) override;
  std::unique_ptr<IndexBuffer> DoCreateIndexBuffer(IndexFormat format, uint32_t count, const void* indices,
                                                   BufferUsage usage) override;
  std::unique_ptr<ShaderProgram> DoCreateShaderProgram(const std::string& name, const std::string& vertexSource,
                                                       const std::string& fragmentSource, std::string* log) override;
  void OnBindingsChanged() override { m_attributesDirty = true; }
  int DoMaxRenderTargetSize() const override { return m_maxRenderTargetSize; }

 private:
  GlDevice(int backBufferWidth, int backBufferHeight, GlSurface surface);
  void CreateBackBuffer();
  void SpecifyAttributes(unsigned buffer, uint32_t offset);
  void BindSamplers();
  void ReportErrors(const char* where);

  GlSurface m_surface;
  unsigned m_vertexArray = 0;
  unsigned m_streamBuffer = 0;
  unsigned m_backFramebuffer = 0;
  unsigned m_backColor = 0;
  unsigned m_depthStencil = 0;
  unsigned m_boundFramebuffer = 0;
  bool m_attributesDirty = true;
  bool m_hasS3tc = false;
  int m_maxRenderTargetSize = kMaxRenderTargetSide;
  int m_errorsSeen = 0;
};

}  // namespace platform::gfx
