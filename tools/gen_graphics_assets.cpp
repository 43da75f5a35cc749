// Makes the binary graphics assets: the sprite and world textures of
// Assets/Textures (PNG, and DXT1 DDS files), the animation frame sets and the
// debug console's control texture Assets/dxutcontrols.dds (DXT5). Every
// picture is drawn from formulas and a fixed noise generator, so the output
// is the same on every run.
//
//   gen_graphics_assets [asset folder]      default: Assets

#include <stb_dxt.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

Rgba Mix(const Rgba& x, const Rgba& y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba Scale(const Rgba& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
double SmoothStep(double edge0, double edge1, double x) {
  double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// RGBA8 pixels, top row first.
struct Picture {
  int width;
  int height;
  std::vector<uint8_t> rgba;

  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  // Fills every pixel from shade(u, v) with u, v in 0..1 at pixel centres.
  void Fill(const std::function<Rgba(double u, double v)>& shade) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) Set(x, y, shade((x + 0.5) / width, (y + 0.5) / height));
    }
  }
  void Set(int x, int y, const Rgba& c) {
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    const double channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(std::lround(Clamp01(channels[i]) * 255.0));
  }
};

// A fixed hash of a lattice point: noise in 0..1.
double Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xffffu) / 65535.0;
}

// Smooth value noise that tiles every `period` cells.
double TiledNoise(double u, double v, int period, uint32_t seed) {
  double x = u * period, y = v * period;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = SmoothStep(0, 1, x - x0), fy = SmoothStep(0, 1, y - y0);
  auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
  double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

bool WritePng(const std::string& path, const Picture& picture) {
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4)) {
    std::fprintf(stderr, "gen_graphics_assets: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// ---- DDS writing: DXT1 (opaque) or DXT5 (with alpha), one mip level.

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> CompressBlocks(const Picture& picture, bool withAlpha) {
  std::vector<uint8_t> blocks;
  for (int by = 0; by < picture.height; by += 4) {
    for (int bx = 0; bx < picture.width; bx += 4) {
      uint8_t source[64];
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          int px = std::min(bx + x, picture.width - 1), py = std::min(by + y, picture.height - 1);
          std::memcpy(&source[(y * 4 + x) * 4], &picture.rgba[(static_cast<size_t>(py) * picture.width + px) * 4], 4);
        }
      }
      uint8_t block[16];
      stb_compress_dxt_block(block, source, withAlpha ? 1 : 0, STB_DXT_HIGHQUAL);
      blocks.insert(blocks.end(), block, block + (withAlpha ? 16 : 8));
    }
  }
  return blocks;
}

bool WriteDds(const std::string& path, const Picture& picture, bool withAlpha) {
  std::vector<uint8_t> blocks = CompressBlocks(picture, withAlpha);
  std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
  PutU32(file, 124);                                // header size
  PutU32(file, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
  PutU32(file, static_cast<uint32_t>(picture.height));
  PutU32(file, static_cast<uint32_t>(picture.width));
  PutU32(file, static_cast<uint32_t>(blocks.size()));  // bytes of level 0
  PutU32(file, 0);                                     // depth
  PutU32(file, 1);                                     // mip levels
  for (int i = 0; i < 11; ++i) PutU32(file, 0);
  PutU32(file, 32);   // pixel format size
  PutU32(file, 0x4);  // a FourCC code follows
  file.insert(file.end(), {'D', 'X', 'T', static_cast<uint8_t>(withAlpha ? '5' : '1')});
  for (int i = 0; i < 5; ++i) PutU32(file, 0);  // bit count and masks
  PutU32(file, 0x1000);                        // a texture
  for (int i = 0; i < 4; ++i) PutU32(file, 0);
  file.insert(file.end(), blocks.begin(), blocks.end());
  FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (out) ok = std::fclose(out) == 0 && ok;
  if (!ok) std::fprintf(stderr, "gen_graphics_assets: cannot write %s\n", path.c_str());
  return ok;
}

// ---- sprites: white shapes whose alpha carries the shape, so that the
// sprite colour tints them.

Rgba WhiteWithAlpha(double alpha) { return {1, 1, 1, Clamp01(alpha)}; }

Picture Star(int points, double sharpness, double glow) {
  Picture p(32, 32);
  p.Fill([&](double u, double v) {
    double x = u - 0.5, y = v - 0.5;
    double r = std::sqrt(x * x + y * y) * 2;
    double angle = std::atan2(y, x);
    double spikes = std::pow(std::fabs(std::cos(angle * points / 2.0)), sharpness);
    double body = 1 - SmoothStep(0.0, 0.15 + 0.85 * spikes, r);
    double halo = glow * (1 - SmoothStep(0.0, 1.0, r));
    return WhiteWithAlpha(std::max(body, halo));
  });
  return p;
}

Picture Ring() {
  Picture p(32, 32);
  p.Fill([](double u, double v) {
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    return WhiteWithAlpha(1 - SmoothStep(0.0, 0.25, std::fabs(r - 0.7)));
  });
  return p;
}

Picture Halo() {
  Picture p(128, 128);
  p.Fill([](double u, double v) {
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    double falloff = 1 - SmoothStep(0.0, 1.0, r);
    return WhiteWithAlpha(falloff * falloff);
  });
  return p;
}

// An arrow pointing down: a shaft and a head.
Picture WhiteArrow() {
  Picture p(32, 32);
  p.Fill([](double u, double v) {
    double x = std::fabs(u - 0.5);
    bool shaft = x < 0.1 && v < 0.55;
    bool head = v >= 0.5 && v < 0.95 && x < (0.95 - v) * 0.9;
    return WhiteWithAlpha(shaft || head ? 1.0 : 0.0);
  });
  return p;
}

// A crosshair cursor with a dark rim so it shows on light ground too.
Picture Cursor() {
  Picture p(32, 32);
  p.Fill([](double u, double v) {
    double x = u - 0.5, y = v - 0.5;
    double r = std::hypot(x, y) * 2;
    bool ring = std::fabs(r - 0.6) < 0.07;
    bool cross = (std::fabs(x) < 0.04 || std::fabs(y) < 0.04) && r > 0.25 && r < 0.95;
    bool rim = std::fabs(r - 0.6) < 0.12 || ((std::fabs(x) < 0.08 || std::fabs(y) < 0.08) && r > 0.2 && r < 1.0);
    if (ring || cross) return Rgba{1, 1, 1, 1};
    return rim ? Rgba{0, 0, 0, 0.6} : Rgba{0, 0, 0, 0};
  });
  return p;
}

Picture Solid(int size, const Rgba& color) {
  Picture p(size, size);
  p.Fill([&](double, double) { return color; });
  return p;
}

// ---- world surfaces, 64 x 64 and tiling.

enum class Surface { FieldFloor, Hallway, ChamberFloor, ChamberWall, Antechamber };

Picture WorldTexture(Surface surface, const Rgba& base, const Rgba& accent, uint32_t seed) {
  Picture p(64, 64);
  p.Fill([&](double u, double v) {
    double n = TiledNoise(u, v, 8, seed) * 0.6 + TiledNoise(u, v, 16, seed + 1) * 0.4;
    switch (surface) {
      case Surface::FieldFloor: {  // mottled ground with a faint grid
        double grid = (std::fmod(u * 4, 1.0) < 0.04 || std::fmod(v * 4, 1.0) < 0.04) ? 0.35 : 0.0;
        return Mix(Scale(base, 0.6 + 0.5 * n), accent, grid);
      }
      case Surface::Hallway: {  // lengthwise stripes with a lit centre line
        double stripe = 0.5 + 0.5 * std::cos(u * 8 * kPi);
        double centre = 1 - SmoothStep(0.0, 0.05, std::fabs(u - 0.5));
        return Mix(Scale(base, 0.55 + 0.3 * stripe + 0.2 * n), accent, centre);
      }
      case Surface::ChamberFloor: {  // concentric rings
        double r = std::hypot(u - 0.5, v - 0.5);
        double ring = 0.5 + 0.5 * std::cos(r * 10 * 2 * kPi);
        return Mix(Scale(base, 0.5 + 0.4 * n), accent, ring * 0.4);
      }
      case Surface::ChamberWall: {  // bricks in staggered rows
        int row = static_cast<int>(v * 8);
        double bu = std::fmod(u * 4 + (row % 2) * 0.5, 1.0);
        double bv = std::fmod(v * 8, 1.0);
        bool mortar = bu < 0.06 || bv < 0.1;
        return mortar ? Scale(accent, 0.4) : Scale(base, 0.6 + 0.5 * n);
      }
      case Surface::Antechamber: {  // diagonal checks
        bool check = (static_cast<int>((u + v) * 4) + static_cast<int>((u - v + 1) * 4)) % 2 == 0;
        return Scale(check ? base : accent, 0.7 + 0.3 * n);
      }
    }
    return base;
  });
  return p;
}

// Bright grid lines on black: the untextured-world look.
Picture Wireframe() {
  Picture p(64, 64);
  p.Fill([](double u, double v) {
    double line = std::max(1 - SmoothStep(0.0, 0.03, std::fabs(std::fmod(u * 4 + 0.5, 1.0) - 0.5)),
                           1 - SmoothStep(0.0, 0.03, std::fabs(std::fmod(v * 4 + 0.5, 1.0) - 0.5)));
    return Mix(Rgba{0, 0, 0, 1}, Rgba{0.2, 1, 0.4, 1}, line);
  });
  return p;
}

// Frame f of n of a pulsing disc (the animated sprite).
Picture PulseFrame(int f, int n) {
  Picture p(32, 32);
  double radius = 0.3 + 0.6 * f / std::max(1, n - 1);
  p.Fill([&](double u, double v) {
    double r = std::hypot(u - 0.5, v - 0.5) * 2;
    return Rgba{1, 0.8, 0.3, 1 - SmoothStep(radius - 0.15, radius, r)};
  });
  return p;
}

// Frame f of n of a spark that turns a quarter turn per frame (opaque on black).
Picture SparkFrame(int f, int n) {
  Picture p(32, 32);
  double turn = f * kPi / 2 / n;
  p.Fill([&](double u, double v) {
    double x = u - 0.5, y = v - 0.5;
    double rx = x * std::cos(turn) - y * std::sin(turn), ry = x * std::sin(turn) + y * std::cos(turn);
    double arm = std::max(1 - SmoothStep(0.0, 0.06, std::fabs(rx)), 1 - SmoothStep(0.0, 0.06, std::fabs(ry)));
    double fade = 1 - SmoothStep(0.1, 0.5, std::hypot(x, y));
    return Mix(Rgba{0, 0, 0, 1}, Rgba{0.6, 0.9, 1, 1}, arm * fade);
  });
  return p;
}

// The crate face of the test cube: planks with a frame.
Picture Crate() {
  Picture p(64, 64);
  p.Fill([](double u, double v) {
    double n = TiledNoise(u, v, 8, 77);
    bool frame = u < 0.1 || u > 0.9 || v < 0.1 || v > 0.9 || std::fabs(u - v) < 0.06;
    Rgba wood{0.55 + 0.2 * n, 0.36 + 0.12 * n, 0.18, 1};
    return frame ? Scale(wood, 0.6) : wood;
  });
  return p;
}

// The debug console's control art, 64 x 64 in four 32 x 32 cells:
//   (0, 0) panel: translucent dark blue with a faint top light (the background)
//   (32, 0) edit box: darker fill with a light one-pixel-wide frame
//   (0, 32) list box: translucent fill with a thin frame
//   (32, 32) caret and selection: opaque white
Picture ConsoleControls() {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      int cx = x % 32, cy = y % 32;
      bool edge = cx < 2 || cx > 29 || cy < 2 || cy > 29;
      Rgba c;
      if (x < 32 && y < 32) {
        c = {0.05, 0.08, 0.25 + 0.1 * (1 - cy / 31.0), 0.75};
      } else if (y < 32) {
        c = edge ? Rgba{0.7, 0.8, 1, 1} : Rgba{0.02, 0.03, 0.1, 0.85};
      } else if (x < 32) {
        c = edge ? Rgba{0.4, 0.5, 0.8, 0.9} : Rgba{0.03, 0.05, 0.15, 0.6};
      } else {
        c = {1, 1, 1, 1};
      }
      p.Set(x, y, c);
    }
  }
  return p;
}

struct WorldFamily {
  const char* prefix;
  Rgba base;
  Rgba accent;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string assets = argc > 1 ? argv[1] : "Assets";
  const std::string textures = assets + "/Textures/";
  bool ok = true;
  auto png = [&](const std::string& name, const Picture& p) { ok = WritePng(textures + name, p) && ok; };
  auto dds = [&](const std::string& path, const Picture& p, bool alpha) { ok = WriteDds(path, p, alpha) && ok; };

  png("star1.png", Star(4, 8.0, 0.35));
  png("star2.png", Star(5, 4.0, 0.25));
  png("star3.png", Ring());
  png("star4.png", Star(8, 2.0, 0.5));
  png("whiteblock.png", Solid(1, {1, 1, 1, 1}));
  png("whitearrow.png", WhiteArrow());
  png("halo.png", Halo());
  png("cursor.png", Cursor());
  png("empty.png", Solid(4, {0, 0, 0, 0}));
  png("crate.png", Crate());
  dds(textures + "wireframe.dds", Wireframe(), false);

  const WorldFamily families[] = {
      {"qor", {0.25, 0.45, 0.9, 1}, {0.6, 0.9, 1, 1}},
      {"tav", {0.25, 0.7, 0.35, 1}, {0.8, 1, 0.6, 1}},
      {"dov", {0.85, 0.45, 0.2, 1}, {1, 0.85, 0.5, 1}},
  };
  uint32_t seed = 1;
  for (const WorldFamily& family : families) {
    const std::string prefix = family.prefix;
    png(prefix + "FloorF1.png", WorldTexture(Surface::FieldFloor, family.base, family.accent, seed++));
    png(prefix + "Hallway1.png", WorldTexture(Surface::Hallway, family.base, family.accent, seed++));
    png(prefix + "FloorC1.png", WorldTexture(Surface::ChamberFloor, family.base, family.accent, seed++));
    png(prefix + "WallC1.png", WorldTexture(Surface::ChamberWall, family.base, family.accent, seed++));
  }
  png("voxcham.png", WorldTexture(Surface::Antechamber, {0.45, 0.25, 0.8, 1}, {0.2, 0.1, 0.4, 1}, seed++));
  png("stabcham.png", WorldTexture(Surface::Antechamber, {0.2, 0.7, 0.7, 1}, {0.05, 0.3, 0.3, 1}, seed++));
  png("vizcham.png", WorldTexture(Surface::Antechamber, {0.85, 0.3, 0.75, 1}, {0.35, 0.1, 0.3, 1}, seed++));
  png("finalField.png", WorldTexture(Surface::FieldFloor, {0.9, 0.75, 0.25, 1}, {1, 1, 0.8, 1}, seed++));

  for (int f = 0; f < 3; ++f) png("pulse" + std::to_string(f + 1) + ".png", PulseFrame(f, 3));
  for (int f = 0; f < 4; ++f) dds(textures + "spark" + std::to_string(f + 1) + ".dds", SparkFrame(f, 4), false);

  dds(assets + "/dxutcontrols.dds", ConsoleControls(), true);
  return ok ? 0 : 1;
}
