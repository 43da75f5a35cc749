/*
 * Front half of the graphics device: an operation is reported to Record, its arguments are checked
 * or clamped, the state kept here is updated, and then the backend's virtual Apply or Do function
 * carries it out. Targets, buffers and programs are bound as plain pointers that own nothing, so
 * ForgetResource and ForgetTexture must clear them when a resource dies. A draw needs a shader
 * program and a valid layout set beforehand, plus a vertex buffer unless the vertices come
 * straight from memory. The viewport depends on the current target's size and is recomputed when
 * the target changes.
 */
#include "platform/gfx/Device.h"

#include "platform/gfx/Dds.h"

#include <algorithm>

namespace platform::gfx {
namespace {

// A bool prefers this exact overload; the template below takes the enums, through int32_t, so that
// the call log holds plain numbers.
double AsNumber(bool value) { return value ? 1.0 : 0.0; }
template <typename E>
double AsNumber(E value) {
  return static_cast<double>(static_cast<int32_t>(value));
}

}  // namespace

// Sides below 1 become 1, so the viewport and its clamps always have a non-empty back buffer to
// work with.
Device::Device(int backBufferWidth, int backBufferHeight)
    : m_link(std::make_shared<DeviceLink>()),
      m_backBufferWidth(std::max(backBufferWidth, 1)),
      m_backBufferHeight(std::max(backBufferHeight, 1)) {
  m_link->device = this;
  // Stored directly rather than through SetViewport, which would call the pure virtual
  // ApplyViewport before the backend part of the object exists.
  m_viewport = FullViewport();
}

// A second run after a backend's own destructor has already detached changes nothing, since it
// only clears fields.
Device::~Device() { DetachResources(); }

// The link is shared, so it can outlive the device; nulling its pointer tells the remaining
// holders that the device is gone. The bindings are cleared field by field because the public
// setters would call virtual functions of a backend that is being destroyed.
void Device::DetachResources() {
  m_link->device = nullptr;
  m_programs.clear();
  m_textureObservers.clear();
  m_target = nullptr;
  m_vertexBuffer = nullptr;
  m_indexBuffer = nullptr;
  m_program = nullptr;
}

// A resource with id 7 is labelled "#7"; a null pointer gives "none".
std::string Device::LabelOf(const Resource* resource) {
  if (!resource) return "none";
  std::string label(1, '#');
  label += std::to_string(resource->Id());
  return label;
}

// ---- back buffer and frame

int Device::MaxRenderTargetSize() const { return std::clamp(DoMaxRenderTargetSize(), 1, kMaxRenderTargetSide); }

void Device::ResizeBackBuffer(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  Record("ResizeBackBuffer", {double(width), double(height)});
  // The new size must be stored before the viewport is reset, because FullViewport reads these
  // fields when no render target is bound.
  m_backBufferWidth = width;
  m_backBufferHeight = height;
  DoResizeBackBuffer(width, height);
  if (!m_target) SetViewport(FullViewport());
}

// Scenes don't nest: a second begin returns false and leaves the first scene open, and a single
// EndScene closes it.
bool Device::BeginScene() {
  Record("BeginScene");
  if (m_inScene) return false;
  m_inScene = true;
  return true;
}

void Device::EndScene() {
  Record("EndScene");
  m_inScene = false;
}

void Device::Present() {
  Record("Present");
  DoPresent();
}

// ---- viewport

int Device::TargetWidth() const { return m_target ? m_target->Width() : m_backBufferWidth; }
int Device::TargetHeight() const { return m_target ? m_target->Height() : m_backBufferHeight; }

math::Viewport Device::FullViewport() const { return {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f}; }

void Device::SetViewport(const math::Viewport& requested) {
  math::Viewport vp = requested;
  // The origin is clamped first, since the size is limited to what remains to its right and below.
  // On an 800 x 600 target, x 700 with width 200 ends as width 100. A negative x moves to 0
  // without shrinking the width.
  vp.x = std::clamp(vp.x, 0, TargetWidth());
  vp.y = std::clamp(vp.y, 0, TargetHeight());
  vp.width = std::clamp(vp.width, 0, TargetWidth() - vp.x);
  vp.height = std::clamp(vp.height, 0, TargetHeight() - vp.y);
  vp.minZ = std::clamp(vp.minZ, 0.0f, 1.0f);
  // Using minZ as the lower bound keeps the range from inverting: minZ 0.5 with maxZ 0.2 gives 0.5
  // for both.
  vp.maxZ = std::clamp(vp.maxZ, vp.minZ, 1.0f);
  // Logged after clamping, so the log shows the rectangle really used, not the one requested.
  Record("SetViewport", {double(vp.x), double(vp.y), double(vp.width), double(vp.height), vp.minZ, vp.maxZ});
  m_viewport = vp;
  ApplyViewport(vp);
}

// ---- render states

template <typename Change>
void Device::ChangeStates(Change change) {
  // The change is made on a copy, so that ChangeStatesTo can still compare it with the current
  // states.
  RenderStates states = m_states;
  change(states);
  ChangeStatesTo(states);
}

void Device::ChangeStatesTo(const RenderStates& states) {
  // Setting a state to the value it already has is logged by the caller but never reaches the
  // backend.
  if (states == m_states) return;
  // The old states are kept so that the backend can compare both sets and touch only what differs.
  RenderStates previous = m_states;
  m_states = states;
  ApplyStates(m_states, previous);
}

void Device::SetDepthTest(bool enabled) {
  Record("SetDepthTest", {AsNumber(enabled)});
  ChangeStates([&](RenderStates& s) { s.depthTest = enabled; });
}

void Device::SetDepthWrite(bool enabled) {
  Record("SetDepthWrite", {AsNumber(enabled)});
  ChangeStates([&](RenderStates& s) { s.depthWrite = enabled; });
}

void Device::SetDepthFunc(CompareFunc func) {
  Record("SetDepthFunc", {AsNumber(func)});
  ChangeStates([&](RenderStates& s) { s.depthFunc = func; });
}

void Device::SetCullMode(CullMode mode) {
  Record("SetCullMode", {AsNumber(mode)});
  ChangeStates([&](RenderStates& s) { s.cullMode = mode; });
}

void Device::SetFillMode(FillMode mode) {
  Record("SetFillMode", {AsNumber(mode)});
  ChangeStates([&](RenderStates& s) { s.fillMode = mode; });
}

void Device::SetAlphaBlend(bool enabled) {
  Record("SetAlphaBlend", {AsNumber(enabled)});
  ChangeStates([&](RenderStates& s) { s.alphaBlend = enabled; });
}

void Device::SetBlendFunc(BlendFactor src, BlendFactor dest) {
  Record("SetBlendFunc", {AsNumber(src), AsNumber(dest)});
  // Both factors change in one step, so the backend sees a single transition and no half-changed
  // pair.
  ChangeStates([&](RenderStates& s) { s.srcBlend = src; s.destBlend = dest; });
}

void Device::SetBlendOp(BlendOp op) {
  Record("SetBlendOp", {AsNumber(op)});
  ChangeStates([&](RenderStates& s) { s.blendOp = op; });
}

void Device::SetRenderStates(const RenderStates& states) {
  Record("SetRenderStates");
  ChangeStatesTo(states);
}

// ---- clearing

void Device::Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) {
  Record("Clear", {double(flags), double(argb), depth, double(stencil)});
  // Unknown flag bits are dropped. With the depth buffer detached, the depth and stencil bits go
  // too, so a depth-only clear then ends without a backend call.
  flags &= kClearTarget | kClearDepth | kClearStencil;
  if (!m_depthBufferEnabled) flags &= kClearTarget;
  if (flags == 0) return;
  // Only the low 8 bits of the stencil value are passed on: 0x1FF becomes 0xFF.
  DoClear(flags, argb, std::clamp(depth, 0.0f, 1.0f), stencil & 0xFF);
}

// ---- render targets

void Device::SetRenderTarget(RenderTarget* target) {
  Record("SetRenderTarget", {}, target ? LabelOf(target) : "backbuffer");
  // A target that no longer has a device selects the back buffer instead; the log above still
  // names the one requested.
  if (target && !target->HasDevice()) target = nullptr;
  // Must come before SetViewport, which measures the current target through this pointer.
  m_target = target;
  ApplyRenderTarget(target, m_depthBufferEnabled);
  SetViewport(FullViewport());
}

void Device::SetDepthBufferEnabled(bool enabled) {
  Record("SetDepthBufferEnabled", {AsNumber(enabled)});
  if (enabled == m_depthBufferEnabled) return;
  m_depthBufferEnabled = enabled;
  // The target stays the same and is applied again with the new depth setting; the viewport is
  // left alone.
  ApplyRenderTarget(m_target, enabled);
}

// ---- resources

std::unique_ptr<Texture> Device::CreateTexture(const TextureDesc& desc, const void* rgba) {
  Record("CreateTexture", {double(desc.width), double(desc.height), AsNumber(desc.mipmaps)});
  if (desc.width <= 0 || desc.height <= 0 || desc.width > 16384 || desc.height > 16384) return nullptr;
  if (desc.format != TextureFormat::RGBA8) return nullptr;  // compressed ones come through CreateCompressedTexture
  return DoCreateTexture(desc, rgba);
}

bool Device::SupportsCompressedFormat(TextureFormat format) const {
  // RGBA8 isn't a compressed format, so it is answered here without asking the backend.
  return format != TextureFormat::RGBA8 && DoSupportsCompressedFormat(format);
}

namespace {

// Levels that follow level 0 in size and hold their bytes; the first one
// that doesn't ends the chain.
size_t UsableLevels(const CompressedTextureData& data) {
  int width = data.width, height = data.height;
  size_t usable = 0;
  for (const std::vector<uint8_t>& level : data.levels) {
    if (level.size() < LevelBytes(data.format, width, height)) break;
    ++usable;
    // Halving stops at 1, so without this exit any surplus levels would count as further 1 x 1
    // ones. An 8 x 4 texture has at most four: 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    if (width == 1 && height == 1) break;
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  }
  return usable;
}

}  // namespace

std::unique_ptr<Texture> Device::CreateCompressedTexture(const CompressedTextureData& data, bool decodeOnCpu) {
  Record("CreateCompressedTexture", {AsNumber(data.format), double(data.width), double(data.height),
                                     double(data.levels.size()), AsNumber(decodeOnCpu)});
  if (data.format == TextureFormat::RGBA8 || data.width <= 0 || data.height <= 0 || data.width > 16384 ||
      data.height > 16384) {
    return nullptr;
  }
  size_t levels = UsableLevels(data);
  if (levels == 0) return nullptr;
  if (!decodeOnCpu && SupportsCompressedFormat(data.format)) {
    if (levels == data.levels.size()) return DoCreateCompressedTexture(data);
    // The backend takes the description whole, so a shortened chain needs a copy. With five levels
    // given and the third too short, the first two are passed on.
    CompressedTextureData trimmed{data.format, data.width, data.height,
                                  {data.levels.begin(), data.levels.begin() + static_cast<ptrdiff_t>(levels)}};
    return DoCreateCompressedTexture(trimmed);
  }
  std::vector<uint8_t> rgba;
  const std::vector<uint8_t>& top = data.levels[0];
  // Only level 0 is decoded on this path; the smaller levels merely decide whether the new texture
  // asks for mipmaps.
  if (!DecodeBlocks(data.format, top.data(), top.size(), data.width, data.height, rgba)) return nullptr;
  return DoCreateTexture(TextureDesc{data.width, data.height, levels > 1, TextureFormat::RGBA8}, rgba.data());
}

void Device::AddTextureObserver(TextureObserver* observer) {
  // Null and repeated registrations are ignored, so an observer hears of a destroyed texture once
  // and one removal is enough.
  if (observer && std::find(m_textureObservers.begin(), m_textureObservers.end(), observer) ==
                      m_textureObservers.end()) {
    m_textureObservers.push_back(observer);
  }
}

void Device::RemoveTextureObserver(TextureObserver* observer) { std::erase(m_textureObservers, observer); }

std::unique_ptr<RenderTarget> Device::CreateRenderTarget(int width, int height) {
  Record("CreateRenderTarget", {double(width), double(height)});
  // The backend's limit is clamped to 1..8192, so one that reports 16384 still gets 8192 here.
  const int maxSide = MaxRenderTargetSize();
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return nullptr;
  return DoCreateRenderTarget(width, height);
}

std::unique_ptr<VertexBuffer> Device::CreateVertexBuffer(uint32_t bytes, const void* data, BufferUsage usage) {
  Record("CreateVertexBuffer", {double(bytes), AsNumber(usage)});
  if (bytes == 0) return nullptr;
  return DoCreateVertexBuffer(bytes, data, usage);
}

std::unique_ptr<IndexBuffer> Device::CreateIndexBuffer(IndexFormat format, uint32_t count, const void* indices,
                                                       BufferUsage usage) {
  Record("CreateIndexBuffer", {AsNumber(format), double(count), AsNumber(usage)});
  if (count == 0 || (format != IndexFormat::Index16 && format != IndexFormat::Index32)) return nullptr;
  // The product is taken in 64 bits: at 4 bytes each, 0x40000000 indices need 0x100000000 bytes,
  // which would wrap to 0 in 32 bits and pass.
  if (uint64_t{count} * IndexSize(format) > 0xFFFFFFFFu) return nullptr;
  return DoCreateIndexBuffer(format, count, indices, usage);
}

std::unique_ptr<ShaderProgram> Device::CreateShaderProgram(const std::string& name, const std::string& vertexSource,
                                                           const std::string& fragmentSource, std::string* log) {
  Record("CreateShaderProgram", {}, name);
  if (vertexSource.empty() || fragmentSource.empty()) {
    // Only this early refusal writes the log here; otherwise the pointer goes on to the backend.
    if (log) *log = "empty shader source";
    return nullptr;
  }
  return DoCreateShaderProgram(name, vertexSource, fragmentSource, log);
}

// A dying target or program is unbound through its public setter, so the backend switches away
// from it at once and a lost target also resets the viewport. Buffers are just cleared, followed
// by one OnBindingsChanged.
void Device::ForgetResource(const Resource& resource) {
  if (&resource == m_target) SetRenderTarget(nullptr);
  if (&resource == m_program) SetShaderProgram(nullptr);
  bool bindingsChanged = false;
  if (&resource == m_vertexBuffer) {
    m_vertexBuffer = nullptr;
    bindingsChanged = true;
  }
  if (&resource == m_indexBuffer) {
    m_indexBuffer = nullptr;
    bindingsChanged = true;
  }
  if (bindingsChanged) OnBindingsChanged();
}

void Device::ForgetTexture(const Texture& texture) {
  // Programs drop the texture before the observers are told.
  for (ShaderProgram* program : m_programs) program->DropTexture(&texture);
  // A copy: an observer may remove itself while being told.
  std::vector<TextureObserver*> observers = m_textureObservers;
  for (TextureObserver* observer : observers) observer->OnTextureDestroyed(texture);
}

// ---- bindings and draws

void Device::SetVertexLayout(const VertexLayout& layout) {
  Record("SetVertexLayout", {double(layout.elements.size()), double(layout.stride)});
  if (layout == m_layout) return;
  // An invalid layout is accepted here; it is the draws that refuse it, through CheckDrawBindings.
  m_layout = layout;
  OnBindingsChanged();
}

void Device::SetVertexBuffer(VertexBuffer* buffer, uint32_t offset) {
  Record("SetVertexBuffer", {double(offset)}, LabelOf(buffer));
  if (buffer && !buffer->HasDevice()) buffer = nullptr;
  m_vertexBuffer = buffer;
  // The offset isn't checked against the buffer until Draw, where the vertex range is known.
  m_vertexOffset = offset;
  OnBindingsChanged();
}

void Device::SetIndexBuffer(IndexBuffer* buffer) {
  Record("SetIndexBuffer", {}, LabelOf(buffer));
  if (buffer && !buffer->HasDevice()) buffer = nullptr;
  m_indexBuffer = buffer;
  OnBindingsChanged();
}

void Device::SetShaderProgram(ShaderProgram* program) {
  Record("SetShaderProgram", {}, program ? program->Name() : "none");
  if (program && !program->HasDevice()) program = nullptr;
  m_program = program;
  ApplyShaderProgram(program);
}

// DrawUser passes false as it brings its own vertices; the index buffer is checked by DrawIndexed
// itself.
bool Device::CheckDrawBindings(bool needVertexBuffer) const {
  if (!m_program || !m_layout.IsValid()) return false;
  return !needVertexBuffer || m_vertexBuffer;
}

bool Device::Draw(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  Record("Draw", {AsNumber(type), double(startVertex), double(primitiveCount)},
         m_program ? m_program->Name() : "none");
  uint32_t count = VertexCountFor(type, primitiveCount);
  if (!CheckDrawBindings(true)) return false;
  // Drawing nothing counts as success, but only once the bindings are in place; the backend isn't
  // called.
  if (count == 0) return true;
  // End of the bytes read, exclusive. Offset 64, start vertex 4, two list triangles (6 vertices)
  // and stride 32 give 64 + 10 * 32 = 384, so a buffer of 384 bytes is just large enough. Widening
  // startVertex first keeps the sum from wrapping in 32 bits.
  uint64_t end = uint64_t{m_vertexOffset} + (uint64_t{startVertex} + count) * m_layout.stride;
  if (end > m_vertexBuffer->SizeBytes()) return false;
  DoDraw({type, primitiveCount, count, false, startVertex, 0, 0, nullptr});
  return true;
}

bool Device::DrawIndexed(PrimitiveType type, int32_t baseVertex, uint32_t startIndex, uint32_t primitiveCount) {
  Record("DrawIndexed", {AsNumber(type), double(baseVertex), double(startIndex), double(primitiveCount)},
         m_program ? m_program->Name() : "none");
  uint32_t count = VertexCountFor(type, primitiveCount);
  if (!CheckDrawBindings(true) || !m_indexBuffer) return false;
  if (count == 0) return true;
  // Start index 30 with two list triangles needs 36 indices in the buffer.
  if (uint64_t{startIndex} + count > m_indexBuffer->Count()) return false;
  DoDraw({type, primitiveCount, count, true, 0, baseVertex, startIndex, nullptr});
  return true;
}

bool Device::DrawUser(PrimitiveType type, uint32_t primitiveCount, const void* vertices) {
  Record("DrawUser", {AsNumber(type), double(primitiveCount)}, m_program ? m_program->Name() : "none");
  uint32_t count = VertexCountFor(type, primitiveCount);
  if (!CheckDrawBindings(false) || !vertices) return false;
  if (count == 0) return true;
  // Caps one call at 64 MiB of vertex data, which is 2,097,152 vertices at stride 32. The length
  // of the caller's memory can't be checked here, so it must hold count * stride bytes.
  if (uint64_t{count} * m_layout.stride > 64u * 1024 * 1024) return false;
  DoDraw({type, primitiveCount, count, false, 0, 0, 0, vertices});
  return true;
}

// ---- reading back

bool Device::ReadPixels(const RenderTarget* target, Image& out) {
  Record("ReadPixels", {}, target ? LabelOf(target) : "backbuffer");
  // Unlike SetRenderTarget, a target without a device fails here instead of falling back to the
  // back buffer, so the caller never gets another surface's pixels.
  if (target && !target->HasDevice()) return false;
  return DoReadPixels(target, out);
}

}  // namespace platform::gfx
