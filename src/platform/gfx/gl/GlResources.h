/*
 * Ties each GL object to a resource class that owns its name, from creation in the constructor (or
 * in Build, for programs) to deletion in the destructor. Name() and Framebuffer() lend the raw
 * name for binding; callers must not delete it. The protected overrides do the GL side of updates,
 * sampling changes and uniform uploads.
 */
#pragma once

// GL objects behind the device's resources. Internal to the GL backend.

#include "platform/gfx/Resources.h"

#include <epoxy/gl.h>

#include <map>
#include <string>

namespace platform::gfx::gl {

class GlTexture final : public Texture {
 public:
  GlTexture(std::shared_ptr<DeviceLink> link, const TextureDesc& desc, const void* rgba);
  // S3TC levels (sizes already checked).
  GlTexture(std::shared_ptr<DeviceLink> link, const CompressedTextureData& data);
  ~GlTexture() override;
  GLuint Name() const { return m_name; }

 protected:
  void DoUpdate(int x, int y, int width, int height, const void* rgba) override;
  void DoSetSampling(TextureFilter filter, TextureAddress address) override;

 private:
  GLuint m_name = 0;
};

class GlRenderTarget final : public RenderTarget {
 public:
  GlRenderTarget(std::shared_ptr<DeviceLink> link, int width, int height);
  ~GlRenderTarget() override;
  Texture& Color() override { return m_color; }
  const Texture& Color() const override { return m_color; }
  // Has the colour texture as its only attachment when the constructor ends.
  GLuint Framebuffer() const { return m_framebuffer; }

 private:
  // Held by value, so references from Color() are valid only as long as the target is.
  GlTexture m_color;
  GLuint m_framebuffer = 0;
};

class GlVertexBuffer final : public VertexBuffer {
 public:
  GlVertexBuffer(std::shared_ptr<DeviceLink> link, uint32_t bytes, const void* data, BufferUsage usage);
  ~GlVertexBuffer() override;
  GLuint Name() const { return m_name; }

 protected:
  void DoUpdate(uint32_t offset, uint32_t bytes, const void* data) override;

 private:
  GLuint m_name = 0;
};

class GlIndexBuffer final : public IndexBuffer {
 public:
  GlIndexBuffer(std::shared_ptr<DeviceLink> link, IndexFormat format, uint32_t count, const void* indices,
                BufferUsage usage);
  ~GlIndexBuffer() override;
  GLuint Name() const { return m_name; }

 protected:
  // Both first and count are in indices, not bytes.
  void DoUpdate(uint32_t first, uint32_t count, const void* indices) override;

 private:
  GLuint m_name = 0;
};

class GlShaderProgram final : public ShaderProgram {
 public:
  // Null with the compile or link log when the sources don't build.
  static std::unique_ptr<GlShaderProgram> Build(std::shared_ptr<DeviceLink> link, const std::string& name,
                                                const std::string& vertexSource, const std::string& fragmentSource,
                                                std::string* log);
  ~GlShaderProgram() override;
  GLuint Name() const { return m_program; }
  // True only for uniforms that are active after linking; an array is found by its name without
  // "[0]".
  bool HasUniform(const std::string& name) const override { return m_uniforms.count(name) != 0; }

 protected:
  bool DoSetUniform(const std::string& name, UniformKind kind, const void* data, uint32_t count) override;

 private:
  // Takes over an already linked program; Build then calls CollectUniforms, without which every
  // uniform would be unknown.
  GlShaderProgram(std::shared_ptr<DeviceLink> link, const std::string& name, GLuint program);
  void CollectUniforms();

  struct Uniform {
    GLint location;
    GLenum type;
    // The number of array elements, 1 for a plain uniform; uploads are cut to it.
    GLint size;
  };
  GLuint m_program;
  // Filled once after linking and only read afterwards, as locations stay fixed until a program is
  // linked again.
  std::map<std::string, Uniform> m_uniforms;
};

}  // namespace platform::gfx::gl
