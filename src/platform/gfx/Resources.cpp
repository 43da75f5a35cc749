/*
 * Checks arguments and the device for textures, buffers and shader programs, then hands the real
 * work to the Do... overrides of the derived classes. Resources reach their device through a
 * shared link, which is asked again at each use because the pointer in it can turn null during a
 * resource's life. Once it is null, updates and uniform sets return false and destructors leave
 * the device alone. Shader programs also keep a sampler list, where SetTexture stores non-owning
 * pointers and DropTexture clears them.
 */
#include "platform/gfx/Resources.h"

#include "platform/gfx/Device.h"

#include <algorithm>
#include <atomic>

namespace platform::gfx {
namespace {

// Counts from 1, and the atomic increment keeps ids distinct even when resources are created on
// several threads.
std::atomic<uint64_t> g_nextResourceId{1};

// True when [first, first + count) lies inside [0, size).
bool RangeInside(uint64_t first, uint64_t count, uint64_t size) { return first <= size && count <= size - first; }

}  // namespace

Resource::Resource(std::shared_ptr<DeviceLink> link) : m_link(std::move(link)), m_id(g_nextResourceId++) {}

Resource::~Resource() {
  // Runs after the derived destructors, so the device receives an object of which only the
  // Resource part is left.
  if (Device* device = m_link->device) device->ForgetResource(*this);
}

Texture::Texture(std::shared_ptr<DeviceLink> link, const TextureDesc& desc) : Resource(std::move(link)), m_desc(desc) {}

Texture::~Texture() {
  // Done here and not in the base destructor: at this point Width, Format and the other Texture
  // members still work, though the derived overrides are already gone.
  if (Device* device = OwningDevice()) device->ForgetTexture(*this);
}

bool Texture::Update(int x, int y, int width, int height, const void* rgba) {
  if (m_desc.format != TextureFormat::RGBA8) return false;
  if (!rgba || x < 0 || y < 0 || width <= 0 || height <= 0) return false;
  // The sign test above must come first, since RangeInside takes unsigned values and a negative
  // one would turn huge. In a texture 8 wide, x = 6 with width = 3 fails because 3 > 8 - 6.
  if (!RangeInside(x, width, m_desc.width) || !RangeInside(y, height, m_desc.height)) return false;
  if (!HasDevice()) return false;
  DoUpdate(x, y, width, height, rgba);
  return true;
}

void Texture::SetSampling(TextureFilter filter, TextureAddress address) {
  // Stored even without a device, so Filter and Address report the last values asked for.
  m_filter = filter;
  m_address = address;
  if (HasDevice()) DoSetSampling(filter, address);
}

RenderTarget::RenderTarget(std::shared_ptr<DeviceLink> link, int width, int height)
    : Resource(std::move(link)), m_width(width), m_height(height) {}

VertexBuffer::VertexBuffer(std::shared_ptr<DeviceLink> link, uint32_t size, BufferUsage usage)
    : Resource(std::move(link)), m_size(size), m_usage(usage) {}

bool VertexBuffer::Update(uint32_t offset, uint32_t bytes, const void* data) {
  if (!data || bytes == 0 || !RangeInside(offset, bytes, m_size) || !HasDevice()) return false;
  DoUpdate(offset, bytes, data);
  return true;
}

IndexBuffer::IndexBuffer(std::shared_ptr<DeviceLink> link, IndexFormat format, uint32_t count, BufferUsage usage)
    : Resource(std::move(link)), m_format(format), m_count(count), m_usage(usage) {}

bool IndexBuffer::Update(uint32_t first, uint32_t count, const void* indices) {
  if (!indices || count == 0 || !RangeInside(first, count, m_count) || !HasDevice()) return false;
  DoUpdate(first, count, indices);
  return true;
}

ShaderProgram::ShaderProgram(std::shared_ptr<DeviceLink> link, std::string name)
    : Resource(std::move(link)), m_name(std::move(name)) {
  if (Device* device = OwningDevice()) device->m_programs.push_back(this);
}

ShaderProgram::~ShaderProgram() {
  if (Device* device = OwningDevice()) std::erase(device->m_programs, this);
}

bool ShaderProgram::SetUniform(const std::string& name, UniformKind kind, const void* data, uint32_t count) {
  Device* device = OwningDevice();
  if (!device || !data || count == 0) return false;
  device->Record("SetUniform", {static_cast<double>(kind), static_cast<double>(count)}, name);
  return DoSetUniform(name, kind, data, count);
}

bool ShaderProgram::SetFloat(const std::string& name, float value) {
  return SetUniform(name, UniformKind::Float, &value, 1);
}
bool ShaderProgram::SetVec4(const std::string& name, const math::Vec4& value) {
  return SetUniform(name, UniformKind::Vec4, &value[0], 1);
}
bool ShaderProgram::SetMat4(const std::string& name, const math::Mat4& value) {
  return SetUniform(name, UniformKind::Mat4, value.Data(), 1);
}
bool ShaderProgram::SetInt(const std::string& name, int32_t value) {
  return SetUniform(name, UniformKind::Int, &value, 1);
}
bool ShaderProgram::SetIntArray(const std::string& name, const int32_t* values, uint32_t count) {
  return SetUniform(name, UniformKind::Int, values, count);
}
bool ShaderProgram::SetFloatArray(const std::string& name, const float* values, uint32_t count) {
  return SetUniform(name, UniformKind::Float, values, count);
}
bool ShaderProgram::SetVec4Array(const std::string& name, const math::Vec4* values, uint32_t count) {
  return SetUniform(name, UniformKind::Vec4, values, count);
}
bool ShaderProgram::SetMat4Array(const std::string& name, const math::Mat4* values, uint32_t count) {
  // SetUniform passes the array on as untyped memory, so padding inside Mat4 would shift every
  // matrix after the first.
  static_assert(sizeof(math::Mat4) == 16 * sizeof(float));
  return SetUniform(name, UniformKind::Mat4, values, count);
}

bool ShaderProgram::SetTexture(const std::string& name, const Texture* texture) {
  Device* device = OwningDevice();
  if (!device) return false;
  if (device->KeepsCallLog()) device->Record("SetTexture", {}, name + " " + Device::LabelOf(texture));
  // A texture that has outlived its device counts as none, so the sampler is cleared and the call
  // can still succeed.
  if (texture && !texture->HasDevice()) texture = nullptr;
  int unit = SamplerUnit(name);
  if (unit < 0) return false;
  m_samplers[unit].texture = texture;
  return true;
}

int ShaderProgram::SamplerUnit(const std::string& name) {
  for (size_t i = 0; i < m_samplers.size(); ++i) {
    if (m_samplers[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void ShaderProgram::DropTexture(const Texture* texture) {
  // No early exit, because one texture may sit in several units.
  for (Sampler& sampler : m_samplers) {
    if (sampler.texture == texture) sampler.texture = nullptr;
  }
}

}  // namespace platform::gfx
