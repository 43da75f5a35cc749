/*
 * Stands in for a GPU by keeping images, uniform values and a log of calls in ordinary memory.
 * Textures own a CPU image, a render target wraps such a texture, and the back buffer is one more
 * image; clears write to whichever of these is current, and readbacks copy it out. Vertex and
 * index buffers keep no contents. The static inspection functions find the null classes by
 * dynamic_cast, so a resource of another device yields an empty or false result.
 */
#include "platform/gfx/null/NullDevice.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {
namespace {

// Every byte is zero, alpha included, so a new image is transparent black. Its size is width *
// height * 4 bytes, rows packed without padding.
Image BlankImage(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  return image;
}

class NullTexture final : public Texture {
 public:
  NullTexture(std::shared_ptr<DeviceLink> link, const TextureDesc& desc, const void* rgba)
      : Texture(std::move(link), desc), pixels(BlankImage(desc.width, desc.height)) {
    // The source must hold the full width * height * 4 bytes; with null the image stays zeroed.
    if (rgba) std::memcpy(pixels.rgba.data(), rgba, pixels.rgba.size());
  }
  Image pixels;

 protected:
  void DoUpdate(int x, int y, int width, int height, const void* rgba) override {
    const auto* src = static_cast<const uint8_t*>(rgba);
    for (int row = 0; row < height; ++row) {
      // The source is packed to the rectangle's width and the image to its own, so each row is
      // copied separately. In an image 8 wide, x 2 and y 1 start at byte (1 * 8 + 2) * 4 = 40. The
      // rectangle must lie inside the image, as nothing is clipped here.
      size_t dst = (static_cast<size_t>(y + row) * pixels.width + x) * 4;
      std::memcpy(&pixels.rgba[dst], src + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
    }
  }
  void DoSetSampling(TextureFilter, TextureAddress) override {}
};

class NullRenderTarget final : public RenderTarget {
 public:
  NullRenderTarget(std::shared_ptr<DeviceLink> link, int width, int height)
      : RenderTarget(link, width, height), m_color(link, TextureDesc{width, height, false}, nullptr) {}
  Texture& Color() override { return m_color; }
  const Texture& Color() const override { return m_color; }
  // The colour texture's own image, so a clear of the target shows up when the texture is read.
  Image& Pixels() { return m_color.pixels; }
  const Image& Pixels() const { return m_color.pixels; }

 private:
  NullTexture m_color;
};

class NullVertexBuffer final : public VertexBuffer {
 public:
  NullVertexBuffer(std::shared_ptr<DeviceLink> link, uint32_t bytes, BufferUsage usage)
      : VertexBuffer(std::move(link), bytes, usage) {}

 protected:
  void DoUpdate(uint32_t, uint32_t, const void*) override {}
};

class NullIndexBuffer final : public IndexBuffer {
 public:
  NullIndexBuffer(std::shared_ptr<DeviceLink> link, IndexFormat format, uint32_t count, BufferUsage usage)
      : IndexBuffer(std::move(link), format, count, usage) {}

 protected:
  void DoUpdate(uint32_t, uint32_t, const void*) override {}
};

// Accepts every uniform and sampler name and keeps the last values.
class NullShaderProgram final : public ShaderProgram {
 public:
  NullShaderProgram(std::shared_ptr<DeviceLink> link, const std::string& name) : ShaderProgram(std::move(link), name) {}
  bool HasUniform(const std::string&) const override { return true; }
  std::map<std::string, std::vector<float>> values;

 protected:
  bool DoSetUniform(const std::string& name, UniformKind kind, const void* data, uint32_t count) override {
    // Floats per value: 16 for a matrix, 4 for a vector, 1 for a float or an int. Three vectors
    // thus store 12 floats.
    uint32_t perValue = kind == UniformKind::Mat4 ? 16 : kind == UniformKind::Vec4 ? 4 : 1;
    std::vector<float>& out = values[name];
    // Sized to this upload alone, so a shorter one leaves no values from an earlier, longer one.
    out.resize(static_cast<size_t>(perValue) * count);
    if (kind == UniformKind::Int) {
      const auto* ints = static_cast<const int32_t*>(data);
      // Integers are converted by value; copying their bytes as below would give unrelated floats.
      // Beyond 2^24 not every integer is kept exactly.
      for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<float>(ints[i]);
    } else {
      std::memcpy(out.data(), data, out.size() * sizeof(float));
    }
    return true;
  }
  // With no shader to list its samplers, an unknown name is registered when first asked for and
  // takes the next unit: with two samplers present, a new name gets unit 2.
  int SamplerUnit(const std::string& name) override {
    int unit = ShaderProgram::SamplerUnit(name);
    if (unit >= 0) return unit;
    AddSampler(name);
    return static_cast<int>(SamplerCount()) - 1;
  }
};

}  // namespace

// The image is sized through the base class's accessors, which work here because the base is
// constructed first.
NullDevice::NullDevice(int backBufferWidth, int backBufferHeight)
    : Device(backBufferWidth, backBufferHeight),
      m_backBuffer(BlankImage(BackBufferWidth(), BackBufferHeight())) {}

// Done in this destructor's body, while the call log and back buffer still exist.
NullDevice::~NullDevice() { DetachResources(); }

void NullDevice::Record(std::string_view name, std::initializer_list<double> args, std::string_view label) {
  // Name, arguments and label are copied, so the caller's strings needn't outlive the call.
  m_calls.push_back({std::string(name), std::vector<double>(args), std::string(label)});
}

std::vector<std::string> NullDevice::CallNames() const {
  std::vector<std::string> names;
  names.reserve(m_calls.size());
  for (const RecordedCall& call : m_calls) names.push_back(call.name);
  return names;
}

size_t NullDevice::CountCalls(std::string_view name) const {
  return static_cast<size_t>(
      std::count_if(m_calls.begin(), m_calls.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

const RecordedCall* NullDevice::LastCall(std::string_view name) const {
  // Searches from the newest call back. The pointer goes into the log itself, so it is good only
  // until another call is recorded or the log is cleared.
  for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

std::vector<float> NullDevice::UniformValues(const ShaderProgram& program, const std::string& name) {
  const auto* null = dynamic_cast<const NullShaderProgram*>(&program);
  if (!null) return {};
  auto it = null->values.find(name);
  return it == null->values.end() ? std::vector<float>{} : it->second;
}

bool NullDevice::TexturePixels(const Texture& texture, Image& out) {
  const auto* null = dynamic_cast<const NullTexture*>(&texture);
  if (!null) return false;
  out = null->pixels;
  return true;
}

Image& NullDevice::CurrentPixels() {
  // With no render target set the cast gives null, and the back buffer is used.
  if (auto* target = dynamic_cast<NullRenderTarget*>(GetRenderTarget())) return target->Pixels();
  return m_backBuffer;
}

void NullDevice::DoResizeBackBuffer(int width, int height) { m_backBuffer = BlankImage(width, height); }

void NullDevice::DoClear(uint32_t flags, uint32_t argb, float, uint32_t) {
  // There is no depth or stencil storage, so a clear without the target flag changes no pixels.
  if (!(flags & kClearTarget)) return;
  Image& image = CurrentPixels();
  const math::Viewport& vp = GetViewport();
  // Reorders packed ARGB into the image's byte order: 0xFF336699 becomes 33, 66, 99, FF.
  const uint8_t rgba[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
  // The clear covers the viewport only and stops at the image's edge: x 600 with width 100 on a
  // 640-wide image fills columns 600 to 639.
  for (int y = vp.y; y < vp.y + vp.height && y < image.height; ++y) {
    for (int x = vp.x; x < vp.x + vp.width && x < image.width; ++x) {
      std::memcpy(&image.rgba[(static_cast<size_t>(y) * image.width + x) * 4], rgba, 4);
    }
  }
}

bool NullDevice::DoReadPixels(const RenderTarget* target, Image& out) {
  // A null target means the back buffer, whichever render target is set at the moment.
  if (!target) {
    out = m_backBuffer;
    return true;
  }
  const auto* null = dynamic_cast<const NullRenderTarget*>(target);
  if (!null) return false;
  out = null->Pixels();
  return true;
}

std::unique_ptr<Texture> NullDevice::DoCreateTexture(const TextureDesc& desc, const void* rgba) {
  if (m_failCreations) return nullptr;
  return std::make_unique<NullTexture>(Link(), desc, rgba);
}

std::unique_ptr<RenderTarget> NullDevice::DoCreateRenderTarget(int width, int height) {
  if (m_failCreations) return nullptr;
  return std::make_unique<NullRenderTarget>(Link(), width, height);
}

// The data is ignored; only size and usage reach the buffer.
std::unique_ptr<VertexBuffer> NullDevice::DoCreateVertexBuffer(uint32_t bytes, const void*, BufferUsage usage) {
  if (m_failCreations) return nullptr;
  return std::make_unique<NullVertexBuffer>(Link(), bytes, usage);
}

std::unique_ptr<IndexBuffer> NullDevice::DoCreateIndexBuffer(IndexFormat format, uint32_t count, const void*,
                                                             BufferUsage usage) {
  if (m_failCreations) return nullptr;
  return std::make_unique<NullIndexBuffer>(Link(), format, count, usage);
}

// Neither source is looked at, so a program is made from any text; only the creation switch makes
// it fail.
std::unique_ptr<ShaderProgram> NullDevice::DoCreateShaderProgram(const std::string& name, const std::string&,
                                                                 const std::string&, std::string* log) {
  if (m_failCreations) {
    if (log) *log = "creation refused";
    return nullptr;
  }
  return std::make_unique<NullShaderProgram>(Link(), name);
}

}  // namespace platform::gfx
