/*
 * Creates, fills and deletes the OpenGL objects behind textures, render targets, buffers and
 * shader programs. Constructors make their object and upload to it at once, so a context must be
 * current; destructors call GL only while HasDevice() holds. Uploads bind the object they need and
 * leave it bound, so other code can't count on earlier texture or buffer bindings, whereas the
 * framebuffer and program bindings are put back. A program is compiled, linked and then scanned
 * for its uniforms, and the table from that scan decides which later uniform uploads are accepted.
 */
#include "platform/gfx/gl/GlResources.h"

#include "platform/gfx/Device.h"

#include <vector>

namespace platform::gfx::gl {
namespace {

// With mipmaps, Point takes the nearest texel of the nearest level, while every other filter
// blends between two levels as well as between texels.
GLint GlFilter(TextureFilter filter, bool mipmaps) {
  if (filter == TextureFilter::Point) return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  return mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

// Wrap leaves the switch to share the final return, so a value outside the enum also repeats.
GLint GlAddress(TextureAddress address) {
  switch (address) {
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddress::Wrap: break;
  }
  return GL_REPEAT;
}

GLenum GlUsage(BufferUsage usage) { return usage == BufferUsage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

// The info log of a shader or program, without its trailing line breaks.
std::string InfoLog(GLuint object, void (*getIv)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
  // Stays 0 if the query fails, which gives an empty log. The length GL reports counts the closing
  // null, so the string has room for it and the loop below trims it off.
  GLint length = 0;
  getIv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) getLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::string ShaderLog(GLuint shader) { return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string ProgramLog(GLuint program) { return InfoLog(program, glGetProgramiv, glGetProgramInfoLog); }

// Puts a version line in front unless the first text after blanks is already "#version", since
// GLSL would otherwise assume version 1.10. "\n#version 330" comes back unchanged; "void main()
// {}" gets the prefix, and line numbers in its compile log are then one higher than in the
// caller's source. A blank source gets the prefix too.
std::string WithVersion(const std::string& source) {
  size_t first = source.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && source.compare(first, 8, "#version") == 0) return source;
  return "#version 330 core\n" + source;
}

// Zero with the log appended to *log when the stage doesn't compile.
GLuint CompileStage(GLenum stage, const std::string& source, const char* stageName, std::string* log) {
  GLuint shader = glCreateShader(stage);
  std::string text = WithVersion(source);
  const char* chars = text.c_str();
  // GL copies the text here, so the local string may go once the call returns. The null length
  // array means the text ends at its first null character.
  glShaderSource(shader, 1, &chars, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  // The stage name keeps the entries apart, because both stages append to the same log.
  if (log) *log += std::string(stageName) + " shader: " + ShaderLog(shader) + "\n";
  glDeleteShader(shader);
  return 0;
}

// A type must be listed here for CollectUniforms to give its uniforms a texture unit.
bool IsSampler(GLenum type) {
  switch (type) {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_1D: return true;
    default: return false;
  }
}

// Components of a float vector uniform type, 0 for other types.
int VectorComponents(GLenum type) {
  switch (type) {
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    default: return 0;
  }
}

}  // namespace

// ---- GlTexture

GlTexture::GlTexture(std::shared_ptr<DeviceLink> link, const TextureDesc& desc, const void* rgba)
    : Texture(std::move(link), desc) {
  glGenTextures(1, &m_name);
  glBindTexture(GL_TEXTURE_2D, m_name);
  // Declared outside the branch so that the zeros are still alive when glTexImage2D reads them.
  std::vector<uint8_t> black;
  // GL leaves a texture's contents undefined when it is given no pixels, so zeros are uploaded
  // instead: 16 bytes for a 2x2 texture. Alpha is zero too, which makes it transparent black.
  if (!rgba) {
    black.assign(static_cast<size_t>(desc.width) * desc.height * 4, 0);
    rgba = black.data();
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc.width, desc.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (desc.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  // GL's default minification filter expects a full mipmap chain; without this call a texture that
  // has only level 0 would be incomplete and couldn't be sampled.
  DoSetSampling(Filter(), Address());
}

namespace {

GLenum GlCompressedFormat(TextureFormat format) {
  switch (format) {
    case TextureFormat::DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case TextureFormat::DXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case TextureFormat::DXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case TextureFormat::RGBA8: break;
  }
  return GL_RGBA8;
}

// The mipmap flag follows from the data: false for a single level, true for two or more. It is a
// function so that the base class can be initialised with the result.
TextureDesc CompressedDesc(const CompressedTextureData& data) {
  return TextureDesc{data.width, data.height, data.levels.size() > 1, data.format};
}

}  // namespace

GlTexture::GlTexture(std::shared_ptr<DeviceLink> link, const CompressedTextureData& data)
    : Texture(std::move(link), CompressedDesc(data)) {
  glGenTextures(1, &m_name);
  glBindTexture(GL_TEXTURE_2D, m_name);
  int width = data.width, height = data.height;
  for (size_t level = 0; level < data.levels.size(); ++level) {
    // The size is worked out from the format and the level's dimensions, not from the vector, so
    // each level must hold at least this many bytes or GL reads past its end.
    GLsizei bytes = static_cast<GLsizei>(LevelBytes(data.format, width, height));
    glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GlCompressedFormat(data.format), width, height,
                           0, bytes, data.levels[level].data());
    // Each side halves, rounding down, and stops at 1: an 8x2 texture goes 8x2, 4x1, 2x1, 1x1.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  // A chain that stops early is complete up to its last level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(data.levels.size()) - 1);
  DoSetSampling(Filter(), Address());
}

GlTexture::~GlTexture() {
  // Deleting a name needs the context, so without a device the name is just dropped.
  if (HasDevice()) glDeleteTextures(1, &m_name);
}

void GlTexture::DoUpdate(int x, int y, int width, int height, const void* rgba) {
  glBindTexture(GL_TEXTURE_2D, m_name);
  // Rows are taken as tightly packed. With four bytes per pixel each row is a multiple of four
  // bytes long, so GL's default unpack alignment adds no padding.
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Only level 0 was written; the smaller levels would keep showing the old pixels. The whole
  // chain is rebuilt even for a small rectangle.
  if (HasMipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTexture::DoSetSampling(TextureFilter filter, TextureAddress address) {
  glBindTexture(GL_TEXTURE_2D, m_name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GlFilter(filter, HasMipmaps()));
  // GL has no mipmap filters for magnification, so false is passed even when the texture has a
  // chain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GlFilter(filter, false));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlAddress(address));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlAddress(address));
}

// ---- GlRenderTarget

GlRenderTarget::GlRenderTarget(std::shared_ptr<DeviceLink> link, int width, int height)
    : RenderTarget(link, width, height), m_color(link, TextureDesc{width, height, false}, nullptr) {
  // Clamping keeps linear filtering at one edge from blending in texels of the opposite edge.
  m_color.SetSampling(TextureFilter::Linear, TextureAddress::Clamp);
  // The current framebuffer is remembered and bound again below, so that making a target between
  // draws doesn't redirect the draws that follow.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  // Only colour is attached here; the depth buffer that targets share belongs to the device.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color.Name(), 0);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

GlRenderTarget::~GlRenderTarget() {
  // This runs before m_color is destroyed, so the framebuffer goes before the texture attached to
  // it.
  if (HasDevice()) glDeleteFramebuffers(1, &m_framebuffer);
}

// ---- buffers

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<DeviceLink> link, uint32_t bytes, const void* data, BufferUsage usage)
    : VertexBuffer(std::move(link), bytes, usage) {
  glGenBuffers(1, &m_name);
  glBindBuffer(GL_ARRAY_BUFFER, m_name);
  // Null data still allocates the full size, but the contents are undefined until they are
  // updated.
  glBufferData(GL_ARRAY_BUFFER, bytes, data, GlUsage(usage));
}

GlVertexBuffer::~GlVertexBuffer() {
  if (HasDevice()) glDeleteBuffers(1, &m_name);
}

void GlVertexBuffer::DoUpdate(uint32_t offset, uint32_t bytes, const void* data) {
  glBindBuffer(GL_ARRAY_BUFFER, m_name);
  // Offset and size are in bytes and must lie within the size given at creation; GL never grows
  // the buffer here.
  glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
}

// Index buffers are filled through GL_COPY_WRITE_BUFFER so that the vertex
// array's element-buffer binding is left alone.
GlIndexBuffer::GlIndexBuffer(std::shared_ptr<DeviceLink> link, IndexFormat format, uint32_t count,
                             const void* indices, BufferUsage usage)
    : IndexBuffer(std::move(link), format, count, usage) {
  glGenBuffers(1, &m_name);
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  // The count is widened before the multiplication so that a large buffer's byte size isn't cut to
  // 32 bits where pointers have 64.
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(count) * IndexSize(format), indices, GlUsage(usage));
}

GlIndexBuffer::~GlIndexBuffer() {
  if (HasDevice()) glDeleteBuffers(1, &m_name);
}

void GlIndexBuffer::DoUpdate(uint32_t first, uint32_t count, const void* indices) {
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  // The range comes in indices and GL wants bytes: with two-byte indices, first 3 starts at byte
  // 6.
  glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(first) * IndexSize(Format()),
                  static_cast<GLsizeiptr>(count) * IndexSize(Format()), indices);
}

// ---- GlShaderProgram

std::unique_ptr<GlShaderProgram> GlShaderProgram::Build(std::shared_ptr<DeviceLink> link, const std::string& name,
                                                        const std::string& vertexSource,
                                                        const std::string& fragmentSource, std::string* log) {
  if (log) log->clear();
  GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, "vertex", log);
  // Compiled even when the vertex stage failed, so that one attempt reports the errors of both.
  GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, "fragment", log);
  if (!vertex || !fragment) {
    // One stage may have compiled although the other didn't, and nothing else holds its name.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Locations set this way take effect only at the next link, so this must come before
  // glLinkProgram. Every program gets the same numbering, which lets one attribute setup serve
  // them all.
  for (int location = 0; location < kAttributeCount; ++location) {
    glBindAttribLocation(program, location, AttributeName(location));
  }
  glLinkProgram(program);
  // An attached shader is only marked for deletion and goes away with the program, so this can be
  // done before the link result is known.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (log) *log += "link: " + ProgramLog(program) + "\n";
    glDeleteProgram(program);
    return nullptr;
  }
  // The constructor is private, which rules out make_unique. From here on the result owns the
  // program name.
  std::unique_ptr<GlShaderProgram> result(new GlShaderProgram(std::move(link), name, program));
  result->CollectUniforms();
  return result;
}

GlShaderProgram::GlShaderProgram(std::shared_ptr<DeviceLink> link, const std::string& name, GLuint program)
    : ShaderProgram(std::move(link), name), m_program(program) {}

GlShaderProgram::~GlShaderProgram() {
  if (HasDevice()) glDeleteProgram(m_program);
}

// Samplers get texture units in the order GL lists them; arrays are known
// by their name without "[0]".
void GlShaderProgram::CollectUniforms() {
  GLint count = 0, maxLength = 0;
  glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  std::vector<char> buffer(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1);
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  // glUniform1i below writes to the program in use, so this one is made current for the loop and
  // the previous one comes back afterwards.
  glUseProgram(m_program);
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(m_program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                       buffer.data());
    std::string name(buffer.data(), static_cast<size_t>(length));
    // GL lists an array by its first element: "bones[0]" is stored as "bones", and asking for the
    // location of the plain name still gives the first element.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    GLint location = glGetUniformLocation(m_program, name.c_str());
    if (location < 0) continue;  // a member of a uniform block
    m_uniforms[name] = {location, type, size};
    if (IsSampler(type)) {
      // The count is read before AddSampler, so the first sampler gets unit 0, the next one unit
      // 1, and so on.
      glUniform1i(location, static_cast<GLint>(SamplerCount()));
      AddSampler(name);
    }
  }
  glUseProgram(static_cast<GLuint>(previous));
}

// Returns false, with nothing uploaded, for an unknown name or a kind that doesn't fit the
// declared type. The linker may drop a uniform the shaders don't use, so even a declared name can
// be unknown.
bool GlShaderProgram::DoSetUniform(const std::string& name, UniformKind kind, const void* data, uint32_t count) {
  auto it = m_uniforms.find(name);
  if (it == m_uniforms.end()) return false;
  const Uniform& u = it->second;
  // The count is cut to the declared array size: 80 values for an array of 60 upload the first 60.
  // A uniform that isn't an array has size 1.
  GLsizei n = static_cast<GLsizei>(count < static_cast<uint32_t>(u.size) ? count : static_cast<uint32_t>(u.size));
  int components = VectorComponents(u.type);
  // Vec4 data also fits vec2 and vec3 uniforms; the surplus components are dropped further down.
  bool matches = (kind == UniformKind::Float && u.type == GL_FLOAT) || (kind == UniformKind::Vec4 && components > 0) ||
                 (kind == UniformKind::Mat4 && u.type == GL_FLOAT_MAT4) ||
                 (kind == UniformKind::Int && (u.type == GL_INT || u.type == GL_BOOL));
  if (!matches) return false;

  Device* device = OwningDevice();
  bool current = device && device->GetShaderProgram() == this;
  // The glUniform calls act on the program in use, so another one has to be switched out for the
  // upload.
  if (!current) glUseProgram(m_program);
  const auto* floats = static_cast<const float*>(data);
  switch (kind) {
    case UniformKind::Float: glUniform1fv(u.location, n, floats); break;
    case UniformKind::Int: glUniform1iv(u.location, n, static_cast<const GLint*>(data)); break;
    // GL_TRUE makes GL transpose each matrix as it is read, as the device's row-vector matrices
    // need.
    case UniformKind::Mat4: glUniformMatrix4fv(u.location, n, GL_TRUE, floats); break;
    case UniformKind::Vec4: {
      std::vector<float> packed;
      packed.reserve(static_cast<size_t>(n) * components);
      // The source moves on four floats per value whatever the uniform's width. For a vec2 array,
      // (1,2,3,4) and (5,6,7,8) are packed as 1,2,5,6.
      for (GLsizei i = 0; i < n; ++i) packed.insert(packed.end(), floats + i * 4, floats + i * 4 + components);
      if (components == 2) glUniform2fv(u.location, n, packed.data());
      if (components == 3) glUniform3fv(u.location, n, packed.data());
      if (components == 4) glUniform4fv(u.location, n, packed.data());
      break;
    }
  }
  if (!current) {
    // Goes back to the program the device holds as set, or to none, so that the next draw doesn't
    // run with this one.
    auto* bound = device ? dynamic_cast<GlShaderProgram*>(device->GetShaderProgram()) : nullptr;
    glUseProgram(bound ? bound->Name() : 0);
  }
  return true;
}

}  // namespace platform::gfx::gl
