/*
 * Carries out the device's work on desktop OpenGL 3.3 or later. Drawing goes to an offscreen
 * framebuffer or a render target, and presenting copies the offscreen one to the window. The base
 * class supplies the current states, viewport, layout and bound objects, and the Apply and Do
 * methods pass them on to GL. Code here that changes GL state for its own use puts it back,
 * because state changes are sent as differences from the previous set. One vertex array serves all
 * draws, and its attributes are specified again when marked dirty. The GL context must be current
 * throughout.
 */
#include "platform/gfx/gl/GlDevice.h"

#include "platform/gfx/gl/GlResources.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

namespace platform::gfx {
namespace {

using gl::GlIndexBuffer;
using gl::GlRenderTarget;
using gl::GlShaderProgram;
using gl::GlTexture;
using gl::GlVertexBuffer;

GLenum GlCompare(CompareFunc func) {
  switch (func) {
    case CompareFunc::Never: return GL_NEVER;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::NotEqual: return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    case CompareFunc::Always: return GL_ALWAYS;
  }
  // Reached only by a number outside the enum; less-or-equal is also the default in RenderStates.
  return GL_LEQUAL;
}

GLenum GlBlend(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha: return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor: return GL_DST_COLOR;
    case BlendFactor::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

GLenum GlBlendEquation(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum GlPolygonMode(FillMode mode) {
  switch (mode) {
    case FillMode::Point: return GL_POINT;
    case FillMode::Wireframe: return GL_LINE;
    case FillMode::Solid: break;
  }
  return GL_FILL;
}

GLenum GlPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

void SetEnabled(GLenum capability, bool enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// Front faces are clockwise on screen (glFrontFace(GL_CW) with the upper-left
// origin), so culling clockwise faces culls the front ones.
void ApplyCull(CullMode mode) {
  // With None the face selection keeps its old value, which has no effect while culling is off.
  SetEnabled(GL_CULL_FACE, mode != CullMode::None);
  if (mode != CullMode::None) glCullFace(mode == CullMode::Clockwise ? GL_FRONT : GL_BACK);
}

// Points one shader input at its bytes. glVertexAttribPointer records the buffer bound to
// GL_ARRAY_BUFFER at that moment, so the caller binds it first; base is a byte offset into that
// buffer. The location must exist, which VertexLayout::IsValid checks, since a -1 would turn into
// a huge unsigned number.
void SpecifyElement(const VertexElement& e, uint32_t stride, uintptr_t base) {
  GLuint location = static_cast<GLuint>(AttributeLocation(e.semantic, e.usageIndex));
  const void* pointer = reinterpret_cast<const void*>(base + e.offset);
  glEnableVertexAttribArray(location);
  switch (e.type) {
    case VertexElementType::Float1:
    case VertexElementType::Float2:
    case VertexElementType::Float3:
    case VertexElementType::Float4:
      // The component count comes from the size: Float3 is 12 bytes, so 12 / 4 = 3.
      glVertexAttribPointer(location, static_cast<GLint>(ElementSize(e.type) / 4), GL_FLOAT, GL_FALSE,
                            static_cast<GLsizei>(stride), pointer);
      break;
    case VertexElementType::Color:  // 0xAARRGGBB little-endian: B, G, R, A in memory
      // GL_BGRA in place of a count swaps red and blue on the way in. GL allows it only with
      // normalized data, hence GL_TRUE.
      glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), pointer);
      break;
    case VertexElementType::UByte4:
      // Not normalized: byte 3 arrives in the shader as 3.0, as an index needs.
      glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, static_cast<GLsizei>(stride), pointer);
      break;
    case VertexElementType::UByte4N:
      glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), pointer);
      break;
  }
}

}  // namespace

// Checks what the constructor relies on. The context must already be current; why may be null and
// is written only on refusal.
bool GlDevice::ContextIsAcceptable(std::string* why) {
  if (!epoxy_is_desktop_gl()) {
    if (why) *why = "the context is not desktop OpenGL";
    return false;
  }
  // Epoxy gives ten times the major version plus the minor one, so 3.3 is 33 and 4.1 is 41.
  int version = epoxy_gl_version();
  if (version < 33) {
    if (why) *why = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is below 3.3";
    return false;
  }
  // glClipControl is core from OpenGL 4.5; before that it comes with the extension.
  if (version < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) {
    if (why) *why = "GL_ARB_clip_control is missing";
    return false;
  }
  return true;
}

// A render target is a texture, the back buffer renderbuffers, and either
// is drawn through a viewport: the smallest of the three limits holds.
int GlDevice::MaxRenderTargetSizeOfCurrentContext() {
  GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // With 16384 for textures and renderbuffers and 32768 for both viewport sides, the limit is
  // 16384, before the cap of kMaxRenderTargetSide.
  const int limit = std::min({texture, renderbuffer, viewport[0], viewport[1]});
  return limit > 0 ? std::min(limit, kMaxRenderTargetSide) : kMaxRenderTargetSide;  // 0: the query failed
}

std::unique_ptr<GlDevice> GlDevice::Create(int backBufferWidth, int backBufferHeight, GlSurface surface,
                                           std::string* error) {
  // Has to come before construction, because the constructor starts with glClipControl, which an
  // older context may not have.
  if (!ContextIsAcceptable(error)) return nullptr;
  return std::unique_ptr<GlDevice>(new GlDevice(backBufferWidth, backBufferHeight, std::move(surface)));
}

GlDevice::GlDevice(int backBufferWidth, int backBufferHeight, GlSurface surface)
    : Device(backBufferWidth, backBufferHeight), m_surface(std::move(surface)) {
  // Puts framebuffer row 0 at the top and takes clip-space depth as 0 to 1 instead of GL's usual
  // -1 to 1. Reading back, presenting and the depth range all count on this.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glFrontFace(GL_CW);
  // Pixel rows are tightly packed; the GL default of 4 would expect padding after rows whose
  // length isn't a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The core profile draws only with a vertex array bound. This one stays bound and holds the
  // attribute pointers and the index buffer binding.
  glGenVertexArrays(1, &m_vertexArray);
  glBindVertexArray(m_vertexArray);
  glGenBuffers(1, &m_streamBuffer);
  m_hasS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  m_maxRenderTargetSize = MaxRenderTargetSizeOfCurrentContext();
  // Must precede ApplyRenderTarget below, which binds the framebuffer and attaches the depth
  // buffer made here.
  CreateBackBuffer();
  RenderStates defaults;
  RenderStates opposite;
  opposite.depthTest = !defaults.depthTest;  // forces every state to be applied once
  ApplyStates(defaults, opposite);
  // The two sets differ only in the depth test, so ApplyStates sends just that and the others
  // follow one by one. Depth writes were already set by DoResizeBackBuffer, and blending is off in
  // a new context.
  glDepthFunc(GlCompare(defaults.depthFunc));
  glBlendFunc(GlBlend(defaults.srcBlend), GlBlend(defaults.destBlend));
  glBlendEquation(GlBlendEquation(defaults.blendOp));
  glPolygonMode(GL_FRONT_AND_BACK, GlPolygonMode(defaults.fillMode));
  ApplyCull(defaults.cullMode);
  ApplyRenderTarget(nullptr, true);
  ApplyViewport(GetViewport());
  ReportErrors("device creation");
}

GlDevice::~GlDevice() {
  DetachResources();
  // Deleting needs the context that the names belong to, so it must outlive the device and be
  // current here.
  glDeleteFramebuffers(1, &m_backFramebuffer);
  glDeleteRenderbuffers(1, &m_backColor);
  glDeleteRenderbuffers(1, &m_depthStencil);
  glDeleteBuffers(1, &m_streamBuffer);
  glDeleteVertexArrays(1, &m_vertexArray);
}

std::string GlDevice::Description() const {
  auto text = [](GLenum name) {
    // Null when the query fails, and a std::string can't be built from null.
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return text(GL_RENDERER) + " | " + text(GL_VERSION);
}

void GlDevice::CreateBackBuffer() {
  glGenFramebuffers(1, &m_backFramebuffer);
  glGenRenderbuffers(1, &m_backColor);
  glGenRenderbuffers(1, &m_depthStencil);
  DoResizeBackBuffer(BackBufferWidth(), BackBufferHeight());
  // Set after the resize, because DoResizeBackBuffer takes a zero here to mean that there is no
  // target to return to yet.
  m_boundFramebuffer = m_backFramebuffer;
}

// New storage starts out undefined; it is cleared to black, depth 1 and
// stencil 0 so that the first frame after a reset doesn't depend on it.
void GlDevice::DoResizeBackBuffer(int width, int height) {
  glBindRenderbuffer(GL_RENDERBUFFER, m_backColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  // (Re)attached after the storage exists: a renderbuffer name becomes an object when first bound.
  glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_backColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
  // glClear obeys the scissor box and the write masks, so these are opened first; otherwise part
  // of the new storage could stay undefined.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Back to the recorded state. ApplyStates sends only changes, so it wouldn't notice a mask left
  // open.
  glDepthMask(GetRenderStates().depthWrite ? GL_TRUE : GL_FALSE);
  // The clear left the back buffer bound; a resize while a render target is in use has to return
  // to that target, with its depth setting.
  if (m_boundFramebuffer != 0) ApplyRenderTarget(GetRenderTarget(), IsDepthBufferEnabled());
}

// Sends only the states that differ, so previous must be what GL really holds. The two blend
// factors go together, as glBlendFunc sets both at once.
void GlDevice::ApplyStates(const RenderStates& s, const RenderStates& previous) {
  // GL writes no depth while the depth test is disabled, whatever depthWrite says.
  if (s.depthTest != previous.depthTest) SetEnabled(GL_DEPTH_TEST, s.depthTest);
  if (s.depthWrite != previous.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  if (s.depthFunc != previous.depthFunc) glDepthFunc(GlCompare(s.depthFunc));
  if (s.cullMode != previous.cullMode) ApplyCull(s.cullMode);
  if (s.fillMode != previous.fillMode) glPolygonMode(GL_FRONT_AND_BACK, GlPolygonMode(s.fillMode));
  if (s.alphaBlend != previous.alphaBlend) SetEnabled(GL_BLEND, s.alphaBlend);
  if (s.srcBlend != previous.srcBlend || s.destBlend != previous.destBlend) {
    glBlendFunc(GlBlend(s.srcBlend), GlBlend(s.destBlend));
  }
  if (s.blendOp != previous.blendOp) glBlendEquation(GlBlendEquation(s.blendOp));
}

void GlDevice::ApplyViewport(const math::Viewport& vp) {
  // With the upper-left origin, framebuffer row y is the viewport's row y from the top.
  glViewport(vp.x, vp.y, vp.width, vp.height);
  // Clip depth is already 0 to 1, so it is only scaled into the range: 0.5 with minZ 0 and maxZ
  // 0.5 is stored as 0.25.
  glDepthRange(vp.minZ, vp.maxZ);
}

// A null target selects the back buffer, and so does one that isn't a GlRenderTarget, since the
// cast then gives null.
void GlDevice::ApplyRenderTarget(RenderTarget* target, bool depthBufferEnabled) {
  auto* gl = dynamic_cast<GlRenderTarget*>(target);
  m_boundFramebuffer = gl ? gl->Framebuffer() : m_backFramebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
  // The back buffer and the render targets share one depth-stencil buffer, attached to whichever
  // is bound; 0 detaches it. It has the size of the back buffer, and where attachments differ in
  // size GL defines the result only within the area they share.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthBufferEnabled ? m_depthStencil : 0);
}

void GlDevice::ApplyShaderProgram(ShaderProgram* program) {
  auto* gl = dynamic_cast<GlShaderProgram*>(program);
  glUseProgram(gl ? gl->Name() : 0);
}

void GlDevice::DoClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) {
  const math::Viewport& vp = GetViewport();
  // glClear ignores the viewport, so the scissor box confines the clear to it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, vp.y, vp.width, vp.height);
  GLbitfield mask = 0;
  if (flags & kClearTarget) {
    // 0xFF804000 gives red 128/255, green 64/255, blue 0 and alpha 1.
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 ((argb >> 24) & 0xFF) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kClearDepth) {
    // The clear must reach the depth buffer even when depthWrite is off; the recorded setting is
    // put back after glClear.
    glDepthMask(GL_TRUE);
    glClearDepth(depth);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kClearStencil) {
    glStencilMask(0xFF);
    glClearStencil(static_cast<GLint>(stencil));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
  glDepthMask(GetRenderStates().depthWrite ? GL_TRUE : GL_FALSE);
  // Left on, the scissor box would cut later draws and the copy in DoPresent.
  glDisable(GL_SCISSOR_TEST);
}

void GlDevice::DoPresent() {
  int width = BackBufferWidth(), height = BackBufferHeight();
  // Without this callback the window is taken to be as large as the back buffer.
  if (m_surface.drawableSize) m_surface.drawableSize(width, height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // At equal size nearest copies the pixels exactly; linear smooths a stretch such as 800 x 600 to
  // 1600 x 1200.
  bool sameSize = width == BackBufferWidth() && height == BackBufferHeight();
  // The back buffer keeps the top row first; the window wants it last.
  glBlitFramebuffer(0, 0, BackBufferWidth(), BackBufferHeight(), 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  if (m_surface.swapBuffers) m_surface.swapBuffers();
  // Binds both the read and the draw side again, so drawing after a present goes on into the
  // current target, not into the window.
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
  ReportErrors("frame");
}

void GlDevice::SpecifyAttributes(unsigned buffer, uint32_t offset) {
  const VertexLayout& layout = GetVertexLayout();
  // Arrays left enabled from an earlier layout would go on reading their old buffer, perhaps
  // beyond its end.
  for (int location = 0; location < kAttributeCount; ++location) glDisableVertexAttribArray(location);
  // Has to be bound before the loop, since each attribute pointer records the buffer bound at the
  // time.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (const VertexElement& e : layout.elements) SpecifyElement(e, layout.stride, offset);
  auto* indices = dynamic_cast<GlIndexBuffer*>(GetIndexBuffer());
  // Indexed draws take their indices from this binding, so a change of index buffer must mark the
  // attributes dirty too.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices ? indices->Name() : 0);
}

// Binds the program's textures to the units before each draw. A program must be set, as it is used
// without a null check.
void GlDevice::BindSamplers() {
  ShaderProgram* program = GetShaderProgram();
  for (uint32_t unit = 0; unit < program->SamplerCount(); ++unit) {
    auto* texture = dynamic_cast<const GlTexture*>(program->SamplerTexture(unit));
    glActiveTexture(GL_TEXTURE0 + unit);
    // An empty slot unbinds its unit, so a texture from an earlier draw doesn't show up there.
    glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Draws from the caller's memory, copied into the stream buffer, or from the bound vertex buffer.
// Only the second way can skip specifying attributes, when nothing has changed since the last
// draw.
void GlDevice::DoDraw(const DrawCall& call) {
  if (call.userVertices) {
    GLsizeiptr bytes = static_cast<GLsizeiptr>(call.vertexCount) * GetVertexLayout().stride;
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    // GL copies the data during the call, so the caller's memory isn't needed afterwards. Four
    // vertices with a stride of 32 make 128 bytes.
    glBufferData(GL_ARRAY_BUFFER, bytes, call.userVertices, GL_STREAM_DRAW);
    SpecifyAttributes(m_streamBuffer, 0);
    m_attributesDirty = true;  // the next buffer draw specifies its own again
  } else if (m_attributesDirty) {
    auto* vertices = dynamic_cast<GlVertexBuffer*>(GetVertexBuffer());
    SpecifyAttributes(vertices ? vertices->Name() : 0, GetVertexOffset());
    m_attributesDirty = false;
  }
  BindSamplers();
  GLenum mode = GlPrimitive(call.type);
  GLsizei count = static_cast<GLsizei>(call.vertexCount);
  if (call.indexed) {
    IndexFormat format = GetIndexBuffer()->Format();
    GLenum type = format == IndexFormat::Index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // GL wants a byte offset into the index buffer: startIndex 6 is byte 12 with 16-bit indices
    // and byte 24 with 32-bit ones. The count is then in indices, and baseVertex is added to each
    // index read.
    const void* first = reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * IndexSize(format));
    glDrawElementsBaseVertex(mode, count, type, first, call.baseVertex);
  } else {
    glDrawArrays(mode, static_cast<GLint>(call.startVertex), count);
  }
}

bool GlDevice::DoReadPixels(const RenderTarget* target, Image& out) {
  const auto* gl = dynamic_cast<const GlRenderTarget*>(target);
  // Null means the back buffer; a target of another class is refused rather than mistaken for it.
  if (target && !gl) return false;
  // Empties the error queue first, so that the check at the end reports this read alone.
  ReportErrors("drawing");
  out.width = target ? target->Width() : BackBufferWidth();
  out.height = target ? target->Height() : BackBufferHeight();
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl ? gl->Framebuffer() : m_backFramebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Row 0 is the top row under the upper-left origin, so the picture needs no flipping. The buffer
  // holds exactly width x height x 4 bytes because rows are packed with an alignment of 1.
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
  // On failure out has already been resized, so the result must be checked before the picture is
  // used.
  return glGetError() == GL_NO_ERROR;
}

std::unique_ptr<Texture> GlDevice::DoCreateTexture(const TextureDesc& desc, const void* rgba) {
  return std::make_unique<GlTexture>(Link(), desc, rgba);
}

std::unique_ptr<Texture> GlDevice::DoCreateCompressedTexture(const CompressedTextureData& data) {
  return std::make_unique<GlTexture>(Link(), data);
}

std::unique_ptr<RenderTarget> GlDevice::DoCreateRenderTarget(int width, int height) {
  return std::make_unique<GlRenderTarget>(Link(), width, height);
}

std::unique_ptr<VertexBuffer> GlDevice::DoCreateVertexBuffer(uint32_t bytes, const void* data, BufferUsage usage) {
  return std::make_unique<GlVertexBuffer>(Link(), bytes, data, usage);
}

std::unique_ptr<IndexBuffer> GlDevice::DoCreateIndexBuffer(IndexFormat format, uint32_t count, const void* indices,
                                                           BufferUsage usage) {
  return std::make_unique<GlIndexBuffer>(Link(), format, count, indices, usage);
}

std::unique_ptr<ShaderProgram> GlDevice::DoCreateShaderProgram(const std::string& name,
                                                               const std::string& vertexSource,
                                                               const std::string& fragmentSource, std::string* log) {
  return GlShaderProgram::Build(Link(), name, vertexSource, fragmentSource, log);
}

// GL errors are looked at once a frame, not after every call; the first few
// are reported so that a broken frame is noticed without flooding the log.
void GlDevice::ReportErrors(const char* where) {
  // GL can hold several errors at once and hands out one per call, hence the loop.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    // The counter isn't reset between frames: eight lines are printed in the life of the device,
    // and later errors are still removed from the queue.
    if (m_errorsSeen++ < 8) std::fprintf(stderr, "GL error 0x%04x during %s\n", error, where);
  }
}

}  // namespace platform::gfx
