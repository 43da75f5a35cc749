// Makes the static meshes of the enemy kinds in Assets/Meshes as text .x
// files: "enemy.x" (a spiked ball), "kamikaze.x" (a finned dart),
// "rookami.x" (a crenellated tower), "spiral.x" (a coiled tube),
// "sweep.x" (a bladed disc), "charger.x" (a horned wedge) and "wanderer.x"
// (a ring around an orb, three times the others' size). Each is built from
// formulas in flat-shaded triangles whose normals point outward; a model's
// front (where it heads) is -z. Every number is written rounded to six
// decimals, so the output is the same on every run.
//
//   gen_enemy_meshes [asset folder]      default: Assets

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds each kind as a Model and turns it into one text file. The functions named after the kinds
// set up the material list and call the shape helpers, and every triangle ends in Model::Add,
// which settles its winding from an inner point passed by the caller. XText takes the normals from
// that winding, so a wrong inner point would turn both the face and its normal inward. The
// material numbers handed to the helpers are positions in the model's own list. main builds all
// the models before it writes the first file.
constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back as zero instead of being divided by its length, so a degenerate
// triangle gets a zero normal and not NaN text in the file.
Vec Normalized(const Vec& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0 ? v * (1.0 / length) : Vec{};
}

struct Material {
  const char* name;
  double r, g, b;
};

struct Triangle {
  Vec a, b, c;
  // An index into Model::materials. XText writes it unchanged, so reordering a kind's material
  // list recolours its triangles.
  int material;
};

// A model: its materials and triangles, each turned so that its normal
// (b - a) x (c - a) points away from the inner point it was added with;
// that is the clockwise front face of a left-handed system.
struct Model {
  std::vector<Material> materials;
  std::vector<Triangle> triangles;

  // Compares the normal of the order given with the direction from `inner` to the triangle's
  // centre, and swaps b and c when they disagree. For a = (1,0,0), b = (0,1,0), c = (0,0,1) and
  // inner at the origin the normal is (1,1,1) and the test gives 1, so the order stays. A result
  // of exactly zero also keeps the order given.
  void Add(const Vec& a, const Vec& b, const Vec& c, const Vec& inner, int material) {
    const Vec normal = Cross(b - a, c - a);
    if (Dot(normal, ((a + b + c) * (1.0 / 3.0)) - inner) < 0) {
      triangles.push_back({a, c, b, material});
    } else {
      triangles.push_back({a, b, c, material});
    }
  }
  // The corners must follow one another around the rim, in either direction, because the quad is
  // cut along a-c. Each half is turned on its own by Add.
  void AddQuad(const Vec& a, const Vec& b, const Vec& c, const Vec& d, const Vec& inner, int material) {
    Add(a, b, c, inner, material);
    Add(a, c, d, inner, material);
  }
};

// ---- building blocks

// A surface of revolution about the axis through `base` along `axis`
// (unit), from a profile of (distance along the axis, radius) points.
void Lathe(Model& model, const Vec& base, const Vec& axis, const std::vector<std::pair<double, double>>& profile,
           int segments, int material) {
  // The helper direction must not be parallel to the axis, or the cross product vanishes and the
  // rings collapse. An upright axis such as the tower's (0,1,0) therefore takes x in place of y,
  // which gives side = (0,0,-1).
  const Vec side = Normalized(std::fabs(axis.y) < 0.9 ? Cross(axis, Vec{0, 1, 0}) : Cross(axis, Vec{1, 0, 0}));
  const Vec other = Cross(axis, side);
  // `s` may equal `segments`: the angle is then a full turn and the point falls back on the start
  // of the ring, within floating-point rounding.
  auto at = [&](size_t p, int s) {
    const double angle = 2 * kPi * s / segments;
    return base + axis * profile[p].first + (side * std::cos(angle) + other * std::sin(angle)) * profile[p].second;
  };
  for (size_t p = 0; p + 1 < profile.size(); ++p) {
    // A point on the axis halfway along the band, so the wall faces away from the axis. For the
    // tower's base disc, from {0, 0} to {0, 0.9}, it lies in the disc's own plane, and there the
    // corner order used below decides which way the disc faces.
    const Vec inner = base + axis * ((profile[p].first + profile[p + 1].first) / 2);
    for (int s = 0; s < segments; ++s) {
      const Vec a = at(p, s), b = at(p, s + 1), c = at(p + 1, s + 1), d = at(p + 1, s);
      // Where a radius is 0 the ring is a single point and one half of the quad has no area, so
      // that half is left out. A band between two real rings gives two triangles per segment, a
      // band ending in a point gives one.
      if (profile[p].second > 0) model.Add(a, b, c, inner, material);
      if (profile[p + 1].second > 0) model.Add(a, c, d, inner, material);
    }
  }
}

void Box(Model& model, const Vec& min, const Vec& max, int material) {
  const Vec centre = (min + max) * 0.5;
  // Bit 0 of the corner number picks x, bit 1 y and bit 2 z: corner 5 is (max.x, min.y, max.z).
  // The table below walks around each face's rim, hence 0, 1, 3, 2 and not 0, 1, 2, 3, which would
  // cross over.
  auto corner = [&](int i) { return Vec{i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}; };
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) model.AddQuad(corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3]), centre, material);
}

// A tube of the radius around a centre line; the ends are left open.
void Tube(Model& model, const std::vector<Vec>& line, double radius, int sides, int material) {
  std::vector<std::vector<Vec>> rings;
  for (size_t i = 0; i < line.size(); ++i) {
    // The direction at a point runs from its neighbour before to its neighbour after. The clamped
    // indices make it one-sided at the ends, where the first point uses line[1] - line[0].
    const Vec along = Normalized(line[std::min(i + 1, line.size() - 1)] - line[i > 0 ? i - 1 : 0]);
    // Each ring gets its frame afresh, so neighbouring rings match up only while they use the same
    // helper direction. The lines drawn here stay below 0.9, the steepest being the charger's horn
    // with about 0.86 at its tip. A line that crosses the limit would twist the tube at that
    // point.
    const Vec side = Normalized(Cross(along, std::fabs(along.y) < 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0}));
    const Vec other = Cross(along, side);
    std::vector<Vec> ring;
    for (int s = 0; s < sides; ++s) {
      const double angle = 2 * kPi * s / sides;
      ring.push_back(line[i] + (side * std::cos(angle) + other * std::sin(angle)) * radius);
    }
    rings.push_back(ring);
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Vec inner = (line[i] + line[i + 1]) * 0.5;
    for (int s = 0; s < sides; ++s) {
      // A ring holds each corner once, so the last side wraps around to corner 0.
      const int t = (s + 1) % sides;
      model.AddQuad(rings[i][s], rings[i][t], rings[i + 1][t], rings[i + 1][s], inner, material);
    }
  }
}

// The eight faces of an octahedron of the radius, each raised into a spike
// of the height over its centre (0: flat faces).
void SpikedOctahedron(Model& model, const Vec& centre, double radius, double spike, int faceMaterial, int spikeMaterial) {
  // Entries i and i + 3 are opposite, so choosing one of each pair for x, y and z goes through the
  // eight octants.
  const Vec axes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  for (int sx : {0, 3}) {
    for (int sy : {1, 4}) {
      for (int sz : {2, 5}) {
        const Vec a = centre + axes[sx] * radius, b = centre + axes[sy] * radius, c = centre + axes[sz] * radius;
        if (spike <= 0) {
          model.Add(a, b, c, centre, faceMaterial);
          continue;
        }
        const Vec middle = (a + b + c) * (1.0 / 3.0);
        // The spike height is added to the distance of the face's centre. With radius 0.8 that
        // centre is 0.8 / sqrt(3) = 0.46 from the middle, so a spike of 0.55 reaches about 1.01.
        const Vec tip = middle + Normalized(middle - centre) * spike;
        // The inner point is the middle of the spike's base, which makes the three sides face away
        // from the spike's own axis. The base is not emitted, as the sides cover it. One side of
        // the three takes the face material.
        model.Add(a, b, tip, middle, spikeMaterial);
        model.Add(b, c, tip, middle, spikeMaterial);
        model.Add(c, a, tip, middle, faceMaterial);
      }
    }
  }
}

// A flat fin: a triangle given both faces, so it shows from either side.
void Fin(Model& model, const Vec& a, const Vec& b, const Vec& c, const Vec& side, int material) {
  const Vec middle = (a + b + c) * (1.0 / 3.0);
  // Moving the inner point to either side of the plane makes Add turn the two copies opposite
  // ways. `side` needs a part along the triangle's normal, or the test gives zero; its length does
  // not matter.
  model.Add(a, b, c, middle - side, material);
  model.Add(a, c, b, middle + side, material);
}

// ---- the kinds

Model Enemy() {
  Model model;
  model.materials = {{"Shell", 0.85, 0.10, 0.25}, {"Spikes", 1.0, 0.55, 0.15}};
  SpikedOctahedron(model, {0, 0, 0}, 0.8, 0.55, 0, 1);
  return model;
}

Model Kamikaze() {
  Model model;
  model.materials = {{"Hull", 0.95, 0.45, 0.05}, {"Fins", 0.95, 0.9, 0.2}};
  // The axis is -z, so distances grow towards the front: the tail point is at z = 0.9 and the nose
  // at z = -1.4. The four bands give 12 + 24 + 24 + 12 = 72 triangles, and the fins add 8.
  Lathe(model, {0, 0, 0}, {0, 0, -1}, {{-0.9, 0}, {-0.75, 0.3}, {0.2, 0.42}, {0.9, 0.2}, {1.4, 0}}, 12, 0);
  for (int i = 0; i < 4; ++i) {
    const double angle = kPi / 4 + i * kPi / 2;
    const Vec out{std::cos(angle), std::sin(angle), 0};
    // `out` turned by a quarter about z. The fin lies in the plane of `out` and z, so this is its
    // normal, as Fin needs.
    const Vec side{-out.y, out.x, 0};
    Fin(model, out * 0.3 + Vec{0, 0, 0.75}, out * 0.35 + Vec{0, 0, -0.1}, out * 0.95 + Vec{0, 0, 0.85}, side, 1);
  }
  return model;
}

Model Rookami() {
  Model model;
  model.materials = {{"Stone", 0.55, 0.55, 0.75}, {"Crown", 0.3, 0.9, 0.95}};
  // Two points at the same distance make a flat disc or ledge, and two with the same radius a
  // straight wall. The tower stands on y = -1.0 and its top is at y = 0.6.
  Lathe(model, {0, -1.0, 0}, {0, 1, 0}, {{0, 0}, {0, 0.9}, {0.25, 0.9}, {0.4, 0.6}, {1.3, 0.55}, {1.45, 0.8}, {1.6, 0.8}, {1.6, 0}},
        8, 0);
  for (int i = 0; i < 8; ++i) {
    // The half step puts each block over the middle of one of the eight flat sides instead of over
    // an edge. The blocks start at y = 0.6, the tower's top, and stay aligned to the axes.
    const double angle = 2 * kPi * (i + 0.5) / 8;
    const Vec at{0.68 * std::cos(angle), 0.6, 0.68 * std::sin(angle)};
    Box(model, at - Vec{0.13, 0, 0.13}, at + Vec{0.13, 0.35, 0.13}, 1);
  }
  return model;
}

Model Spiral() {
  Model model;
  model.materials = {{"Coil", 0.2, 0.95, 0.45}, {"Core", 0.9, 1.0, 0.9}};
  std::vector<Vec> line;
  constexpr int kSteps = 64;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    // Two and a half turns while the radius shrinks from 0.85 to 0.40 and the height climbs from
    // -0.9 to 0.9.
    const double angle = t * 2.5 * 2 * kPi;
    const double radius = 0.85 - 0.45 * t;
    line.push_back({radius * std::cos(angle), -0.9 + 1.8 * t, radius * std::sin(angle)});
  }
  Tube(model, line, 0.17, 8, 0);
  SpikedOctahedron(model, {0, 0, 0}, 0.3, 0.0, 1, 1);
  return model;
}

Model Sweep() {
  Model model;
  model.materials = {{"Disc", 0.25, 0.45, 1.0}, {"Blades", 0.85, 0.9, 1.0}};
  Lathe(model, {0, 0, 0}, {0, 1, 0}, {{-0.28, 0}, {-0.28, 0.4}, {-0.08, 0.95}, {0.08, 0.95}, {0.28, 0.4}, {0.28, 0}}, 16, 0);
  for (int i = 0; i < 3; ++i) {
    const double angle = 2 * kPi * i / 3;
    auto ring = [&](double r, double turn) { return Vec{r * std::cos(angle + turn), 0, r * std::sin(angle + turn)}; };
    // The root's two ends lie 0.5 radians to either side of the blade's angle, one 0.15 below the
    // disc's middle plane and one 0.15 above, so the blade is pitched.
    const Vec a = ring(0.7, -0.5) + Vec{0, -0.15, 0}, b = ring(0.7, 0.5) + Vec{0, 0.15, 0};
    const Vec tip = ring(1.45, 0.95) + Vec{0, 0.3, 0};
    // A pitched blade has no ready-made normal, so the side direction is taken from its own
    // corners.
    Fin(model, a, b, tip, Cross(b - a, tip - a), 1);
  }
  return model;
}

Model Charger() {
  Model model;
  model.materials = {{"Body", 0.6, 0.15, 0.9}, {"Horns", 0.95, 0.85, 0.6}};
  // A wedge: high at the back, down to a ram at the front (-z).
  const Vec back[4] = {{-0.75, -0.5, 0.7}, {0.75, -0.5, 0.7}, {0.75, 0.65, 0.7}, {-0.75, 0.65, 0.7}};
  const Vec front[4] = {{-0.6, -0.5, -0.7}, {0.6, -0.5, -0.7}, {0.6, 0.0, -0.7}, {-0.6, 0.0, -0.7}};
  // The origin lies inside the wedge: the sloping top is still at y = 0.325 where z is 0. It can
  // therefore serve as the inner point of all six faces.
  const Vec centre{0, 0, 0};
  model.AddQuad(back[0], back[1], back[2], back[3], centre, 0);
  model.AddQuad(front[0], front[1], front[2], front[3], centre, 0);
  // Corner i of the back belongs to corner i of the front, and both arrays must keep that order.
  // Each pass joins one edge of the two ends, and i = 3 wraps to corner 0.
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    model.AddQuad(back[i], back[j], front[j], front[i], centre, 0);
  }
  for (double side : {-1.0, 1.0}) {
    std::vector<Vec> horn;
    for (int i = 0; i <= 8; ++i) {
      const double t = i / 8.0;
      // Each horn starts at (0.5, 0.2, -0.3), mirrored in x by `side`, and ends at (0.8, 0.8,
      // -0.9). The squared t makes it bend upwards along the way.
      horn.push_back({side * (0.5 + 0.3 * t), 0.2 + 0.6 * t * t, -0.3 - 0.6 * t});
    }
    Tube(model, horn, 0.16, 6, 1);
  }
  return model;
}

Model Wanderer() {
  Model model;
  model.materials = {{"Ring", 0.95, 0.8, 0.2}, {"Orb", 0.3, 1.0, 0.85}};
  std::vector<Vec> ring;
  constexpr int kSteps = 40;
  // The last point repeats the first, because Tube does not close a line by itself. Without it the
  // segment from point 39 back to the start would be missing.
  for (int i = 0; i <= kSteps; ++i) {
    const double angle = 2 * kPi * i / kSteps;
    ring.push_back({2.6 * std::cos(angle), 0.25 * std::sin(3 * angle), 2.6 * std::sin(angle)});
  }
  Tube(model, ring, 0.4, 8, 0);
  // The materials are passed the other way round from Enemy: two sides of each spike take the
  // ring's colour and one the orb's.
  SpikedOctahedron(model, {0, 0, 0}, 0.9, 0.7, 1, 0);
  return model;
}

// ---- the .x text

std::string Number(double value) {
  char text[32];
  // A tiny negative value would print as "-0.000000". Anything that rounds to zero at six decimals
  // is replaced by a plain 0.
  std::snprintf(text, sizeof text, "%.6f", std::fabs(value) < 5e-7 ? 0.0 : value);
  return text;
}

std::string VectorLine(const Vec& v) { return Number(v.x) + ";" + Number(v.y) + ";" + Number(v.z) + ";"; }

// Runs of items ended by "," and the last by ";".
template <typename Item, typename Write>
std::string ListOf(const std::vector<Item>& items, Write write) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += "    " + write(items[i]) + (i + 1 < items.size() ? ",\n" : ";\n");
  return text;
}

// Materials are written before the mesh, whose material list then refers to them by name. The rest
// of the text depends on one numbering: triangle f owns positions and normals 3f to 3f + 2.
std::string XText(const std::string& name, const Model& model) {
  std::string text = "xof 0303txt 0032\n// The enemy model \"" + name + "\", made by tools/gen_enemy_meshes.\n\n";
  for (const Material& m : model.materials) {
    text += std::string("Material ") + m.name + " {\n  " + Number(m.r) + ";" + Number(m.g) + ";" + Number(m.b) +
            ";1.000000;;\n  10.000000;\n  0.200000;0.200000;0.200000;;\n  0.000000;0.000000;0.000000;;\n}\n\n";
  }
  std::vector<Vec> positions, normals;
  std::vector<int> faces, materials;
  for (const Triangle& t : model.triangles) {
    const Vec normal = Normalized(Cross(t.b - t.a, t.c - t.a));
    // Corners are not shared between triangles. Each gets the normal of its own triangle, which
    // keeps the edges hard.
    for (const Vec& p : {t.a, t.b, t.c}) {
      positions.push_back(p);
      normals.push_back(normal);
    }
    // The size before the push is the new triangle's number, so `faces` simply holds 0, 1, 2 and
    // so on for ListOf.
    faces.push_back(static_cast<int>(faces.size()));
    materials.push_back(t.material);
  }
  auto face = [](int f) { return "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) + ";"; };
  const std::string count = std::to_string(positions.size());
  const std::string faceCount = std::to_string(faces.size());
  text += "Frame " + name + " {\n  FrameTransformMatrix {\n"
          "    1.000000,0.000000,0.000000,0.000000,\n    0.000000,1.000000,0.000000,0.000000,\n"
          "    0.000000,0.000000,1.000000,0.000000,\n    0.000000,0.000000,0.000000,1.000000;;\n  }\n\n";
  text += "  Mesh " + name + "Mesh {\n    " + count + ";\n" + ListOf(positions, VectorLine) + "    " + faceCount + ";\n" +
          ListOf(faces, face) + "\n";
  // Normals run parallel to the positions, so the same face list indexes both. Sharing corners in
  // one list alone would break this.
  text += "    MeshNormals {\n      " + count + ";\n" + ListOf(normals, VectorLine) + "      " + faceCount + ";\n" +
          ListOf(faces, face) + "    }\n\n";
  text += "    MeshMaterialList {\n      " + std::to_string(model.materials.size()) + ";\n      " + faceCount + ";\n" +
          ListOf(materials, [](int m) { return std::to_string(m); });
  for (const Material& m : model.materials) text += std::string("      { ") + m.name + " }\n";
  text += "    }\n  }\n}\n";
  return text;
}

bool Write(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // fclose comes first in the return expression, so the file is closed after a short write too,
  // and an error while flushing still counts as a failure.
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string assets = argc > 1 ? argv[1] : "Assets";
  const std::pair<const char*, Model> models[] = {
      {"enemy", Enemy()},   {"kamikaze", Kamikaze()}, {"rookami", Rookami()},   {"spiral", Spiral()},
      {"sweep", Sweep()},   {"charger", Charger()},   {"wanderer", Wanderer()},
  };
  for (const auto& [name, model] : models) {
    const std::string path = assets + "/Meshes/" + name + ".x";
    // The Meshes folder must exist already, as fopen creates no folders. The first failure ends
    // the run with 1 and leaves the files written before it in place.
    if (!Write(path, XText(name, model))) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu triangles\n", path.c_str(), model.triangles.size());
  }
  return 0;
}
