/*
 * Collects quads as transformed vertices on the CPU and sends them to the device in runs that
 * share one texture. Begin saves the render states and sets its own, Draw appends six vertices per
 * sprite and flushes first when the texture changes, and End flushes the rest, unbinds and
 * restores. m_queuedTexture names the texture of all waiting vertices, so it may change only while
 * none wait. The batch watches texture destruction through the device, because that pointer owns
 * nothing.
 */
#include "platform/gfx/SpriteBatch.h"

#include "platform/gfx/ScreenSpace.h"
#include "platform/math/Vector.h"

#include <algorithm>

namespace platform::gfx {
namespace {

const char* const kFragmentShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D g_spriteTexture;
out vec4 outColor;
void main() { outColor = texture(g_spriteTexture, vUv) * vColor; }
)";

std::string VertexShader() {
  return std::string(screen::kScreenPositionGlsl) + R"(
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
out vec4 vColor;
out vec2 vUv;
void main() {
  gl_Position = ScreenPosition(inPosition);
  vColor = inColor0;
  vUv = inTexCoord0;
}
)";
}

const VertexLayout& SpriteLayout() {
  // Offsets and the stride of 24 must match Vertex: 12 bytes of position, 4 of colour, 8 of
  // texture coordinates.
  static const VertexLayout layout{{{VertexSemantic::Position, 0, VertexElementType::Float3, 0},
                                    {VertexSemantic::Color, 0, VertexElementType::Color, 12},
                                    {VertexSemantic::TexCoord, 0, VertexElementType::Float2, 16}},
                                   24};
  return layout;
}

// The source rectangle clamped to the texture; empty when nothing is left.
Rect ClampedSource(const Rect* source, int width, int height) {
  if (!source) return {0, 0, width, height};
  Rect r = *source;
  // Each edge is clamped on its own, so -5..20 on a 16-texel side becomes 0..16, and a rectangle
  // fully outside collapses to zero size.
  r.left = std::clamp(r.left, 0, width);
  r.right = std::clamp(r.right, 0, width);
  r.top = std::clamp(r.top, 0, height);
  r.bottom = std::clamp(r.bottom, 0, height);
  return r;
}

}  // namespace

std::unique_ptr<SpriteBatch> SpriteBatch::Create(Device& device, std::string* log) {
  std::unique_ptr<ShaderProgram> program =
      device.CreateShaderProgram("sprite batch", VertexShader(), kFragmentShader, log);
  if (!program) return nullptr;
  // One white texel lets untextured quads use the same shader: white times the vertex colour is
  // that colour.
  const uint8_t white[4] = {255, 255, 255, 255};
  std::unique_ptr<Texture> texture = device.CreateTexture(TextureDesc{1, 1, false}, white);
  if (!texture) {
    if (log) *log = "the device refused the sprite batch's texture";
    return nullptr;
  }
  return std::unique_ptr<SpriteBatch>(new SpriteBatch(device.SharedLink(), std::move(program), std::move(texture)));
}

SpriteBatch::SpriteBatch(std::shared_ptr<DeviceLink> link, std::unique_ptr<ShaderProgram> program,
                         std::unique_ptr<Texture> white)
    : m_link(std::move(link)), m_program(std::move(program)), m_white(std::move(white)) {
  if (Device* device = LiveDevice()) device->AddTextureObserver(this);
}

SpriteBatch::~SpriteBatch() {
  if (Device* device = LiveDevice()) {
    // An open batch is finished here, so queued sprites are drawn and the saved states put back
    // while the program and white texture still exist.
    if (m_begun) End();
    device->RemoveTextureObserver(this);
  }
}

Device* SpriteBatch::LiveDevice() const { return m_link->device; }

void SpriteBatch::OnTextureDestroyed(const Texture& texture) {
  // Sprites of a dying texture are discarded, not drawn; otherwise a later Flush would bind a
  // dangling pointer.
  if (m_queuedTexture != &texture) return;
  m_vertices.clear();
  m_queuedTexture = nullptr;
}

bool SpriteBatch::Begin(uint32_t flags) {
  Device* device = LiveDevice();
  if (!device || m_begun) return false;
  m_begun = true;
  m_flags = flags;
  m_savedStates = device->GetRenderStates();
  if (!(flags & kSpriteDoNotModifyStates)) {
    device->SetRenderStates(screen::DrawingStates(m_savedStates, (flags & kSpriteAlphaBlend) != 0));
  }
  return true;
}

bool SpriteBatch::Draw(const Texture* texture, const Rect* source, const math::Vec3* centre,
                       const math::Vec3* position, uint32_t argb) {
  if (!m_begun || !LiveDevice()) return false;
  if (texture && !texture->HasDevice()) return false;
  const Texture& drawn = texture ? *texture : *m_white;
  int texW = drawn.Width(), texH = drawn.Height();
  // Without a texture the source only gives the quad's size and is not clamped; null means 1 x 1.
  Rect src = texture ? ClampedSource(source, texW, texH) : (source ? *source : Rect{0, 0, 1, 1});
  // An empty rectangle counts as success, and returning before the texture switch avoids a
  // needless flush.
  if (src.Width() <= 0 || src.Height() <= 0) return true;
  if (m_queuedTexture != &drawn) {
    Flush();
    m_queuedTexture = &drawn;
  }
  math::Vec3 origin = (position ? *position : math::Vec3(0.0f)) - (centre ? *centre : math::Vec3(0.0f));
  float w = static_cast<float>(src.Width()), h = static_cast<float>(src.Height());
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (texture) {
    u0 = float(src.left) / texW;
    u1 = float(src.right) / texW;
    v0 = float(src.top) / texH;
    v1 = float(src.bottom) / texH;
  }
  auto corner = [&](float x, float y, float u, float v) {
    // The transform is applied now, so a later SetTransform leaves queued sprites as they are.
    math::Vec3 p = math::Vec3TransformCoord(origin + math::Vec3(x, y, 0.0f), m_transform);
    return Vertex{p.x, p.y, p.z, argb, u, v};
  };
  Vertex topLeft = corner(0, 0, u0, v0), topRight = corner(w, 0, u1, v0);
  Vertex bottomLeft = corner(0, h, u0, v1), bottomRight = corner(w, h, u1, v1);
  // Two triangles sharing the diagonal from topRight to bottomLeft; QueuedSprites relies on six
  // vertices per sprite.
  m_vertices.insert(m_vertices.end(), {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
  return true;
}

void SpriteBatch::Flush() {
  Device* device = LiveDevice();
  if (!device || m_vertices.empty() || !m_queuedTexture) {
    m_vertices.clear();
    return;
  }
  device->SetShaderProgram(m_program.get());
  device->SetVertexLayout(SpriteLayout());
  // The viewport is read at flush time, so changing it while sprites wait moves those sprites too.
  m_program->SetVec4("g_screenScale", screen::PixelToClip(device->GetViewport()));
  m_program->SetTexture("g_spriteTexture", m_queuedTexture);
  device->DrawUser(PrimitiveType::TriangleList, static_cast<uint32_t>(m_vertices.size() / 3), m_vertices.data());
  m_vertices.clear();
}

void SpriteBatch::End() {
  if (!m_begun) return;
  Flush();
  m_begun = false;
  m_queuedTexture = nullptr;
  Device* device = LiveDevice();
  if (!device) return;
  m_program->SetTexture("g_spriteTexture", nullptr);
  device->SetShaderProgram(nullptr);
  // Either flag skips the restore: one asks to keep the sprite states, and with the other Begin
  // changed none.
  if (!(m_flags & (kSpriteDoNotSaveState | kSpriteDoNotModifyStates))) device->SetRenderStates(m_savedStates);
}

}  // namespace platform::gfx
