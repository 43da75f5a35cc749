#pragma once

#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

class Device;

// Shared by a device and every resource it made. The device clears it when it
// goes away, so a resource that outlives its device frees nothing twice and
// touches no dead context.
struct DeviceLink {
  Device* device = nullptr;
};

// Base of everything a device creates. Resources are owned by the caller
// (std::unique_ptr); destroying one that is bound unbinds it first.
class Resource {
 public:
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  // A number unique among the resources of the run, for labels and logs.
  uint64_t Id() const { return m_id; }
  bool HasDevice() const { return m_link->device != nullptr; }

 protected:
  explicit Resource(std::shared_ptr<DeviceLink> link);
  Device* OwningDevice() const { return m_link->device; }

 private:
  std::shared_ptr<DeviceLink> m_link;
  uint64_t m_id;
};

// A 2-D texture, RGBA8 or block-compressed (Format()). Texture coordinate
// (0, 0) is the top-left texel.
class Texture : public Resource {
 public:
  ~Texture() override;
  int Width() const { return m_desc.width; }
  int Height() const { return m_desc.height; }
  bool HasMipmaps() const { return m_desc.mipmaps; }
  TextureFormat Format() const { return m_desc.format; }
  // Replaces a rectangle of level 0 with RGBA8 pixels, top row first, rows
  // packed. False (and nothing changed) when the rectangle leaves the texture
  // or the texture is block-compressed.
  bool Update(int x, int y, int width, int height, const void* rgba);
  void SetSampling(TextureFilter filter, TextureAddress address);
  TextureFilter Filter() const { return m_filter; }
  TextureAddress Address() const { return m_address; }

 protected:
  Texture(std::shared_ptr<DeviceLink> link, const TextureDesc& desc);
  virtual void DoUpdate(int x, int y, int width, int height, const void* rgba) = 0;
  virtual void DoSetSampling(TextureFilter filter, TextureAddress address) = 0;

 private:
  TextureDesc m_desc;
  TextureFilter m_filter = TextureFilter::Linear;
  TextureAddress m_address = TextureAddress::Wrap;
};

// A colour target that can be drawn into and then sampled through Color().
// Every render target draws with the device's one depth buffer, which has the
// back buffer's size; the part of a larger target outside it gets no depth.
class RenderTarget : public Resource {
 public:
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  virtual Texture& Color() = 0;
  virtual const Texture& Color() const = 0;

 protected:
  RenderTarget(std::shared_ptr<DeviceLink> link, int width, int height);

 private:
  int m_width;
  int m_height;
};

class VertexBuffer : public Resource {
 public:
  uint32_t SizeBytes() const { return m_size; }
  BufferUsage Usage() const { return m_usage; }
  // False (nothing written) when the range leaves the buffer.
  bool Update(uint32_t offset, uint32_t bytes, const void* data);

 protected:
  VertexBuffer(std::shared_ptr<DeviceLink> link, uint32_t size, BufferUsage usage);
  virtual void DoUpdate(uint32_t offset, uint32_t bytes, const void* data) = 0;

 private:
  uint32_t m_size;
  BufferUsage m_usage;
};

class IndexBuffer : public Resource {
 public:
  IndexFormat Format() const { return m_format; }
  uint32_t Count() const { return m_count; }
  BufferUsage Usage() const { return m_usage; }
  // Indices first..first+count; false when they leave the buffer.
  bool Update(uint32_t first, uint32_t count, const void* indices);

 protected:
  IndexBuffer(std::shared_ptr<DeviceLink> link, IndexFormat format, uint32_t count, BufferUsage usage);
  virtual void DoUpdate(uint32_t first, uint32_t count, const void* indices) = 0;

 private:
  IndexFormat m_format;
  uint32_t m_count;
  BufferUsage m_usage;
};

enum class UniformKind : int32_t { Float, Vec4, Mat4, Int };

// A linked vertex + fragment program. Uniforms are set by name; matrices are
// uploaded so that the shader multiplies row vectors: `vec4(p, 1) * g_mWorld`.
// Values set while another program is bound are kept by this program.
// The vertex inputs are named by AttributeName (Types.h).
class ShaderProgram : public Resource {
 public:
  ~ShaderProgram() override;
  const std::string& Name() const { return m_name; }

  virtual bool HasUniform(const std::string& name) const = 0;
  // Each returns false when the program has no uniform of that name and kind
  // (a vec2/vec3 uniform takes the first components of a Vec4).
  bool SetFloat(const std::string& name, float value);
  bool SetVec4(const std::string& name, const math::Vec4& value);
  bool SetMat4(const std::string& name, const math::Mat4& value);
  bool SetInt(const std::string& name, int32_t value);
  bool SetIntArray(const std::string& name, const int32_t* values, uint32_t count);
  bool SetFloatArray(const std::string& name, const float* values, uint32_t count);
  bool SetVec4Array(const std::string& name, const math::Vec4* values, uint32_t count);
  bool SetMat4Array(const std::string& name, const math::Mat4* values, uint32_t count);
  // Binds a texture (null: none) to a sampler uniform for the following draws.
  bool SetTexture(const std::string& name, const Texture* texture);

  // The sampler uniforms in texture-unit order and what is bound to each.
  uint32_t SamplerCount() const { return static_cast<uint32_t>(m_samplers.size()); }
  const std::string& SamplerName(uint32_t unit) const { return m_samplers[unit].name; }
  const Texture* SamplerTexture(uint32_t unit) const { return m_samplers[unit].texture; }

 protected:
  ShaderProgram(std::shared_ptr<DeviceLink> link, std::string name);
  // Uploads count values of the kind (floats, or int32 for Int) to the uniform.
  virtual bool DoSetUniform(const std::string& name, UniformKind kind, const void* data, uint32_t count) = 0;
  // The texture unit of a sampler uniform, or -1.
  virtual int SamplerUnit(const std::string& name);
  void AddSampler(const std::string& name) { m_samplers.push_back({name, nullptr}); }

 private:
  friend class Device;
  bool SetUniform(const std::string& name, UniformKind kind, const void* data, uint32_t count);
  void DropTexture(const Texture* texture);

  struct Sampler {
    std::string name;
    const Texture* texture;
  };
  std::string m_name;
  std::vector<Sampler> m_samplers;
};

}  // namespace platform::gfx
