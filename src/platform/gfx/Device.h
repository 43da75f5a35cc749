#pragma once

#include "platform/gfx/Resources.h"
#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

// The 3-D device: one back buffer, one depth buffer of the back buffer's
// size shared by every render target, render states, resources and draws.
// Two backends exist: gl/GlDevice (OpenGL 3.3 core) and null/NullDevice
// (CPU only, records every call).
//
// Conventions, the same in every backend: matrices are for row vectors
// (v * M), left-handed, clip depth 0..1, pixel (0, 0) is the top-left corner
// and screen y grows downward; front faces are wound clockwise on screen.
//
// Every operation is validated here before a backend sees it: a call with a
// missing binding or a range outside its buffer does nothing and returns
// false. Draws are allowed outside BeginScene/EndScene.
class Device {
 public:
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The engine's bound on a side of a render target or of the back buffer;
  // a backend may allow less.
  static constexpr int kMaxRenderTargetSide = 8192;
  // The largest side of a render target (the back buffer among them) that
  // this device makes.
  int MaxRenderTargetSize() const;

  // ---- back buffer and frame
  int BackBufferWidth() const { return m_backBufferWidth; }
  int BackBufferHeight() const { return m_backBufferHeight; }
  // New back-buffer size (the window's); the depth buffer follows. When the
  // back buffer is the current target the viewport becomes its full size.
  void ResizeBackBuffer(int width, int height);
  // False when a scene is already begun.
  bool BeginScene();
  void EndScene();
  bool InScene() const { return m_inScene; }
  // Shows the back buffer.
  void Present();

  // ---- viewport (clamped to the current target)
  void SetViewport(const math::Viewport& viewport);
  const math::Viewport& GetViewport() const { return m_viewport; }

  // ---- render states
  void SetDepthTest(bool enabled);
  void SetDepthWrite(bool enabled);
  void SetDepthFunc(CompareFunc func);
  void SetCullMode(CullMode mode);
  void SetFillMode(FillMode mode);
  void SetAlphaBlend(bool enabled);
  void SetBlendFunc(BlendFactor src, BlendFactor dest);
  void SetBlendOp(BlendOp op);
  void SetRenderStates(const RenderStates& states);
  const RenderStates& GetRenderStates() const { return m_states; }

  // ---- clearing: flags from kClearTarget | kClearDepth | kClearStencil;
  // the colour is 0xAARRGGBB; only the viewport's rectangle is cleared.
  void Clear(uint32_t flags, uint32_t argb, float depth = 1.0f, uint32_t stencil = 0);

  // ---- render targets. Null selects the back buffer. The viewport becomes
  // the target's full size, as after every change of target.
  void SetRenderTarget(RenderTarget* target);
  RenderTarget* GetRenderTarget() const { return m_target; }
  // Detaches (false) or re-attaches (true) the shared depth buffer.
  void SetDepthBufferEnabled(bool enabled);
  bool IsDepthBufferEnabled() const { return m_depthBufferEnabled; }

  // ---- resources. Null (and, for programs, the compile or link log in
  // *log) when the request is invalid or the backend refuses it.
  // rgba may be null for a texture whose pixels come later (black).
  std::unique_ptr<Texture> CreateTexture(const TextureDesc& desc, const void* rgba);
  std::unique_ptr<RenderTarget> CreateRenderTarget(int width, int height);
  std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, const void* data, BufferUsage usage);
  std::unique_ptr<IndexBuffer> CreateIndexBuffer(IndexFormat format, uint32_t count, const void* indices,
                                                 BufferUsage usage);
  // A block-compressed texture with the levels given (at least level 0).
  // When the backend can't sample the format (SupportsCompressedFormat), or
  // decodeOnCpu is set, the levels are decoded here and an RGBA8 texture is
  // made instead. Null when the data is too short for the sizes.
  std::unique_ptr<Texture> CreateCompressedTexture(const CompressedTextureData& data, bool decodeOnCpu = false);
  bool SupportsCompressedFormat(TextureFormat format) const;
  // GLSL 330 sources without the #version line or with it.
  std::unique_ptr<ShaderProgram> CreateShaderProgram(const std::string& name, const std::string& vertexSource,
                                                     const std::string& fragmentSource, std::string* log = nullptr);

  // ---- bindings and draws. Primitive counts as in PrimitiveType's
  // VertexCountFor: a triangle list of n triangles uses 3n vertices.
  // False when the layout is invalid, no program or vertex buffer is bound,
  // or the vertices or indices leave their buffer.
  void SetVertexLayout(const VertexLayout& layout);
  const VertexLayout& GetVertexLayout() const { return m_layout; }
  // Vertex i is read at offset + i * stride of the buffer.
  void SetVertexBuffer(VertexBuffer* buffer, uint32_t offset = 0);
  void SetIndexBuffer(IndexBuffer* buffer);
  void SetShaderProgram(ShaderProgram* program);
  ShaderProgram* GetShaderProgram() const { return m_program; }
  VertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
  IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
  uint32_t GetVertexOffset() const { return m_vertexOffset; }
  bool Draw(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
  // Index i names vertex baseVertex + index[startIndex + i].
  bool DrawIndexed(PrimitiveType type, int32_t baseVertex, uint32_t startIndex, uint32_t primitiveCount);
  // Vertices straight from memory (layout stride apart); no vertex buffer needed.
  bool DrawUser(PrimitiveType type, uint32_t primitiveCount, const void* vertices);

  // ---- reading back: the whole target (null: the back buffer) as RGBA8.
  bool ReadPixels(const RenderTarget* target, Image& out);

  // ---- for helpers that outlive nothing they use: the link that every
  // resource of this device shares; its device becomes null when the device
  // goes away (meshes, effects, fonts and sprite batches keep it).
  std::shared_ptr<DeviceLink> SharedLink() const { return m_link; }

  // Told when a texture of this device is destroyed, so that a helper that
  // keeps texture pointers (an effect's texture parameters) drops them.
  class TextureObserver {
   public:
    virtual void OnTextureDestroyed(const Texture& texture) = 0;

   protected:
    ~TextureObserver() = default;
  };
  void AddTextureObserver(TextureObserver* observer);
  void RemoveTextureObserver(TextureObserver* observer);

 protected:
  Device(int backBufferWidth, int backBufferHeight);
  std::shared_ptr<DeviceLink> Link() const { return m_link; }
  // Called by backends' destructors first thing, so that resources still
  // alive stop referring to the device.
  void DetachResources();

  struct DrawCall {
    PrimitiveType type;
    uint32_t primitiveCount;
    uint32_t vertexCount;  // vertices or indices read
    bool indexed;
    uint32_t startVertex;
    int32_t baseVertex;
    uint32_t startIndex;
    const void* userVertices;  // DrawUser only
  };

  // The backend's own bound on a render target's side.
  virtual int DoMaxRenderTargetSize() const { return kMaxRenderTargetSide; }
  // ---- what a backend does; every argument is validated.
  virtual void ApplyStates(const RenderStates& states, const RenderStates& previous) = 0;
  virtual void ApplyViewport(const math::Viewport& viewport) = 0;
  virtual void ApplyRenderTarget(RenderTarget* target, bool depthBufferEnabled) = 0;
  virtual void ApplyShaderProgram(ShaderProgram* program) = 0;
  virtual void DoResizeBackBuffer(int width, int height) = 0;
  virtual void DoClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) = 0;
  virtual void DoPresent() = 0;
  virtual void DoDraw(const DrawCall& call) = 0;
  virtual bool DoReadPixels(const RenderTarget* target, Image& out) = 0;
  virtual std::unique_ptr<Texture> DoCreateTexture(const TextureDesc& desc, const void* rgba) = 0;
  // Only called for formats DoSupportsCompressedFormat accepts, with level
  // sizes checked.
  virtual bool DoSupportsCompressedFormat(TextureFormat format) const { return false; }
  virtual std::unique_ptr<Texture> DoCreateCompressedTexture(const CompressedTextureData& data) { return nullptr; }
  virtual std::unique_ptr<RenderTarget> DoCreateRenderTarget(int width, int height) = 0;
  virtual std::unique_ptr<VertexBuffer> DoCreateVertexBuffer(uint32_t bytes, const void* data, BufferUsage usage) = 0;
  virtual std::unique_ptr<IndexBuffer> DoCreateIndexBuffer(IndexFormat format, uint32_t count, const void* indices,
                                                           BufferUsage usage) = 0;
  virtual std::unique_ptr<ShaderProgram> DoCreateShaderProgram(const std::string& name, const std::string& vertexSource,
                                                               const std::string& fragmentSource, std::string* log) = 0;
  // A binding the backend keeps (vertex layout, buffers) changed.
  virtual void OnBindingsChanged() {}

  // Every public operation reports itself here first: the null device keeps
  // the list; the GL device ignores it.
  virtual void Record(std::string_view name, std::initializer_list<double> args = {}, std::string_view label = {}) {}
  // Whether Record keeps what it is told, so that a caller whose label costs
  // a heap allocation (a texture binding, once per sprite flush) can skip it.
  virtual bool KeepsCallLog() const { return false; }

  static std::string LabelOf(const Resource* resource);

 private:
  friend class Resource;
  friend class Texture;
  friend class ShaderProgram;
  // A resource is being destroyed: bindings to it are dropped. Only its
  // address is used, since its derived parts are already gone.
  void ForgetResource(const Resource& resource);
  void ForgetTexture(const Texture& texture);
  template <typename Change>
  void ChangeStates(Change change);
  void ChangeStatesTo(const RenderStates& states);
  math::Viewport FullViewport() const;
  int TargetWidth() const;
  int TargetHeight() const;
  bool CheckDrawBindings(bool needVertexBuffer) const;

  std::shared_ptr<DeviceLink> m_link;
  int m_backBufferWidth;
  int m_backBufferHeight;
  bool m_inScene = false;
  math::Viewport m_viewport;
  RenderStates m_states;
  RenderTarget* m_target = nullptr;
  bool m_depthBufferEnabled = true;
  VertexLayout m_layout;
  VertexBuffer* m_vertexBuffer = nullptr;
  uint32_t m_vertexOffset = 0;
  IndexBuffer* m_indexBuffer = nullptr;
  ShaderProgram* m_program = nullptr;
  std::vector<ShaderProgram*> m_programs;  // live ones, to drop destroyed textures
  std::vector<TextureObserver*> m_textureObservers;
};

}  // namespace platform::gfx
