#pragma once

#include "platform/gfx/Device.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

// Wide, antialiased lines built from triangles (core GL draws no wide
// lines): each segment of a strip is a quad of the line's width with a
// one-pixel soft edge. Width 2, antialiasing on, after creation.
//
// Begin sets alpha blending (source alpha, inverse source alpha), cull none
// and solid fill; the depth states are the caller's. End puts them back.
// Draw and DrawTransform outside Begin/End begin and end around themselves.
class LineDrawer {
 public:
  static std::unique_ptr<LineDrawer> Create(Device& device, std::string* log = nullptr);
  ~LineDrawer();
  LineDrawer(const LineDrawer&) = delete;
  LineDrawer& operator=(const LineDrawer&) = delete;

  void SetWidth(float pixels) { m_width = pixels > 0.0f ? pixels : 0.0f; }
  float Width() const { return m_width; }
  void SetAntialias(bool enabled) { m_antialias = enabled; }
  bool Antialias() const { return m_antialias; }

  bool Begin();
  // A strip through count points in screen pixels ((0, 0) top-left of the
  // viewport, y down) in the colour (0xAARRGGBB). Fewer than 2 points: nothing.
  bool Draw(const math::Vec2* points, uint32_t count, uint32_t argb);
  // A strip through count 3-D points, each taken through transform (row
  // vectors; world-view-projection) to the screen; the width stays in pixels.
  // Segments behind the eye are cut at the near plane.
  bool DrawTransform(const math::Vec3* points, uint32_t count, const math::Mat4& transform, uint32_t argb);
  void End();
  bool IsBegun() const { return m_begun; }

 private:
  struct Vertex {
    float x, y, z;
    uint32_t argb;
    float across;      // -1..1 across the quad
    float halfExtent;  // pixels from the centre line to the quad's edge
    float halfWidth;   // pixels of solid line each side; negative: no soft edge
  };
  LineDrawer(std::shared_ptr<DeviceLink> link, std::unique_ptr<ShaderProgram> program);
  Device* LiveDevice() const;
  void AddSegment(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t argb);
  bool Submit();

  std::shared_ptr<DeviceLink> m_link;
  std::unique_ptr<ShaderProgram> m_program;
  float m_width = 2.0f;
  bool m_antialias = true;
  bool m_begun = false;
  RenderStates m_savedStates;
  std::vector<Vertex> m_vertices;
};

}  // namespace platform::gfx
