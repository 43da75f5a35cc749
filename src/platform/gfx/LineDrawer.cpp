/*
 * Turns line strips into triangles on the CPU and draws them in batches. Draw and DrawTransform
 * reduce their points to pixel-space segments, AddSegment widens each into two triangles in
 * m_vertices, and Submit sends the queue when it is full or when End runs. Width and antialiasing
 * are read as a segment is added, so changing them leaves queued segments as they were. The saved
 * render states and m_begun tie Begin to End, and a nested Begin is refused so that it can't
 * overwrite the saved states.
 */
#include "platform/gfx/LineDrawer.h"

#include "platform/gfx/ScreenSpace.h"

#include <cmath>

namespace platform::gfx {
namespace {

// Six vertices make a segment, so a batch holds at most 4096 segments.
constexpr size_t kFlushVertices = 6 * 4096;

std::string VertexShader() {
  return std::string(screen::kScreenPositionGlsl) + R"(
in vec3 inPosition;
in vec4 inColor0;
in vec3 inTexCoord0;
out vec4 vColor;
out vec3 vEdge;
void main() {
  gl_Position = ScreenPosition(inPosition);
  vColor = inColor0;
  vEdge = inTexCoord0;
}
)";
}

// vEdge: across (-1..1), half extent and half width in pixels (negative: hard edge).
const char* const kFragmentShader = R"(
in vec4 vColor;
in vec3 vEdge;
out vec4 outColor;
void main() {
  float coverage = 1.0;
  if (vEdge.z >= 0.0) coverage = clamp(vEdge.z + 0.5 - abs(vEdge.x) * vEdge.y, 0.0, 1.0);
  outColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// Must match Vertex byte for byte: 12 of position, 4 of colour, 12 of edge data, 28 in all.
const VertexLayout& LineLayout() {
  static const VertexLayout layout{{{VertexSemantic::Position, 0, VertexElementType::Float3, 0},
                                    {VertexSemantic::Color, 0, VertexElementType::Color, 12},
                                    {VertexSemantic::TexCoord, 0, VertexElementType::Float3, 16}},
                                   28};
  return layout;
}

}  // namespace

std::unique_ptr<LineDrawer> LineDrawer::Create(Device& device, std::string* log) {
  std::unique_ptr<ShaderProgram> program = device.CreateShaderProgram("line drawer", VertexShader(), kFragmentShader, log);
  if (!program) return nullptr;
  return std::unique_ptr<LineDrawer>(new LineDrawer(device.SharedLink(), std::move(program)));
}

LineDrawer::LineDrawer(std::shared_ptr<DeviceLink> link, std::unique_ptr<ShaderProgram> program)
    : m_link(std::move(link)), m_program(std::move(program)) {}

LineDrawer::~LineDrawer() {
  if (m_begun) End();
}

Device* LineDrawer::LiveDevice() const { return m_link->device; }

bool LineDrawer::Begin() {
  Device* device = LiveDevice();
  if (!device || m_begun) return false;
  m_begun = true;
  m_savedStates = device->GetRenderStates();
  device->SetRenderStates(screen::DrawingStates(m_savedStates, true));
  return true;
}

void LineDrawer::End() {
  if (!m_begun) return;
  // Submitted before the states go back, or the queued lines would be drawn with the caller's
  // blending and culling.
  Submit();
  m_begun = false;
  if (Device* device = LiveDevice()) {
    device->SetShaderProgram(nullptr);
    device->SetRenderStates(m_savedStates);
  }
}

void LineDrawer::AddSegment(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t argb) {
  float dx = x1 - x0, dy = y1 - y0;
  float length = std::sqrt(dx * dx + dy * dy);
  // Written as a negated test so that a NaN length is refused too. Length ignores z, so a segment
  // running straight into the screen adds nothing.
  if (!(length > 1e-6f) || m_width <= 0.0f) return;
  float halfWidth = m_width * 0.5f;
  // The extra pixel leaves room for the fade. At width 2 the quad reaches 2 pixels from the centre
  // line, and coverage is 1 up to 0.5 pixels, 0.5 at 1 and 0 from 1.5.
  float halfExtent = halfWidth + (m_antialias ? 1.0f : 0.0f);
  float nx = -dy / length * halfExtent, ny = dx / length * halfExtent;
  float solid = m_antialias ? halfWidth : -1.0f;
  Vertex a{x0 + nx, y0 + ny, z0, argb, 1.0f, halfExtent, solid};
  Vertex b{x0 - nx, y0 - ny, z0, argb, -1.0f, halfExtent, solid};
  Vertex c{x1 + nx, y1 + ny, z1, argb, 1.0f, halfExtent, solid};
  Vertex d{x1 - nx, y1 - ny, z1, argb, -1.0f, halfExtent, solid};
  m_vertices.insert(m_vertices.end(), {a, b, c, b, d, c});
  if (m_vertices.size() >= kFlushVertices) Submit();
}

bool LineDrawer::Submit() {
  Device* device = LiveDevice();
  if (!device || m_vertices.empty()) {
    // Dropped even without a device, so the queue can't grow while nothing can be drawn.
    m_vertices.clear();
    return device != nullptr;
  }
  device->SetShaderProgram(m_program.get());
  device->SetVertexLayout(LineLayout());
  m_program->SetVec4("g_screenScale", screen::PixelToClip(device->GetViewport()));
  bool ok = device->DrawUser(PrimitiveType::TriangleList, static_cast<uint32_t>(m_vertices.size() / 3),
                             m_vertices.data());
  m_vertices.clear();
  return ok;
}

bool LineDrawer::Draw(const math::Vec2* points, uint32_t count, uint32_t argb) {
  if (!LiveDevice() || !points) return false;
  bool own = !m_begun;
  if (own) Begin();
  // i + 1 < count rather than i < count - 1, which would wrap for a count of 0.
  for (uint32_t i = 0; i + 1 < count; ++i) {
    AddSegment(points[i].x, points[i].y, 0.0f, points[i + 1].x, points[i + 1].y, 0.0f, argb);
  }
  if (own) End();
  return true;
}

bool LineDrawer::DrawTransform(const math::Vec3* points, uint32_t count, const math::Mat4& transform,
                               uint32_t argb) {
  Device* device = LiveDevice();
  if (!device || !points) return false;
  bool own = !m_begun;
  if (own) Begin();
  const math::Viewport& vp = device->GetViewport();
  auto toPixels = [&](const math::Vec4& clip, float& x, float& y, float& z) {
    x = (clip.x / clip.w + 1.0f) * 0.5f * vp.width;
    y = (1.0f - clip.y / clip.w) * 0.5f * vp.height;
    z = clip.z / clip.w;
  };
  for (uint32_t i = 0; i + 1 < count; ++i) {
    math::Vec4 a = math::Vec4(points[i], 1.0f) * transform;
    math::Vec4 b = math::Vec4(points[i + 1], 1.0f) * transform;
    // Cut at the near plane (clip z = 0) so that no point behind the eye is divided.
    if (a.z < 0.0f && b.z < 0.0f) continue;
    // At most one end is cut, since both behind was skipped above. With a.z = -1 and b.z = 3 the
    // factor is -1 / -4 = 0.25, which puts a at z = 0.
    if (a.z < 0.0f) a = a + (b - a) * (a.z / (a.z - b.z));
    if (b.z < 0.0f) b = b + (a - b) * (b.z / (b.z - a.z));
    // Guards the division by w in toPixels; NaN fails the test as well.
    if (!(a.w > 1e-6f) || !(b.w > 1e-6f)) continue;
    float x0, y0, z0, x1, y1, z1;
    toPixels(a, x0, y0, z0);
    toPixels(b, x1, y1, z1);
    AddSegment(x0, y0, z0, x1, y1, z1, argb);
  }
  if (own) End();
  return true;
}

}  // namespace platform::gfx
