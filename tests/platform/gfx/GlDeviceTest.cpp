/*
 * Draws small scenes through the device interface on a 64 x 48 back buffer and compares the pixels
 * read back with expected colours. The fixture builds a colour and a texture program and leaves
 * the colour one set with an identity matrix, so DrawQuad covers the whole current target at a
 * given depth. The window and GL context live for the whole suite, while the base set-up resets
 * target, render states and contents before each test. A test that leaves a GL error behind fails
 * in the base tear-down.
 */
#include "GfxTestSupport.h"
#include "platform/app/App.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

using namespace platform::gfx;
using namespace platform::math;
using platform::app::App;
using platform::app::AppSettings;
using platform::app::CreateStatus;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// kLayout repeats these offsets by hand: three floats fill bytes 0 to 11, the colour sits at 12
// and the texture coordinates at 16, 24 bytes in all. Change both together.
struct Vertex {
  float x, y, z;
  uint32_t argb;
  float u, v;
};

const VertexLayout kLayout{{{VertexSemantic::Position, 0, VertexElementType::Float3, 0},
                            {VertexSemantic::Color, 0, VertexElementType::Color, 12},
                            {VertexSemantic::TexCoord, 0, VertexElementType::Float2, 16}},
                           sizeof(Vertex)};

// The vector stands left of the matrix, as a row vector, which matches the world * view *
// projection order used on the C++ side.
const char* const kVertexShader = R"(
in vec3 inPosition;
in vec4 inColor0;
in vec2 inTexCoord0;
uniform mat4 g_mWorldViewProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
  gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProjection;
  vColor = inColor0;
  vUv = inTexCoord0;
})";

const char* const kColorShader = R"(
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void main() { outColor = vColor; })";

// vColor is not read here, so with this program the colour given to DrawQuad has no effect.
const char* const kTextureShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D g_texture;
out vec4 outColor;
void main() { outColor = texture(g_texture, vUv); })";

// A quad over the whole target at depth z, as a strip: top-left, top-right,
// bottom-left, bottom-right, texture (0, 0) at the top left.
std::vector<Vertex> ScreenQuad(float z, uint32_t argb) {
  return {{-1, 1, z, argb, 0, 0}, {1, 1, z, argb, 1, 0}, {-1, -1, z, argb, 0, 1}, {1, -1, z, argb, 1, 1}};
}

class GlDeviceTest : public gfxtest::GlTestOfSize<kWidth, kHeight> {
 protected:
  void SetUp() override {
    GlTestOfSize::SetUp();
    // A failed ASSERT in the base only leaves that function, so without this check the lines below
    // could use a null device.
    if (HasFatalFailure()) return;
    device->SetDepthBufferEnabled(true);
    std::string log;
    colorProgram = device->CreateShaderProgram("color", kVertexShader, kColorShader, &log);
    ASSERT_TRUE(colorProgram) << log;
    textureProgram = device->CreateShaderProgram("texture", kVertexShader, kTextureShader, &log);
    ASSERT_TRUE(textureProgram) << log;
    UseProgram(*colorProgram, Mat4::Identity());
    // DrawUser gets no stride or attribute list, so they have to come from this layout.
    device->SetVertexLayout(kLayout);
  }

  void UseProgram(ShaderProgram& program, const Mat4& worldViewProjection) {
    device->SetShaderProgram(&program);
    ASSERT_TRUE(program.SetMat4("g_mWorldViewProjection", worldViewProjection));
  }

  void DrawQuad(float z, uint32_t argb) {
    std::vector<Vertex> quad = ScreenQuad(z, argb);
    ASSERT_TRUE(device->DrawUser(PrimitiveType::TriangleStrip, 2, quad.data()));
  }

  uint32_t CentreOf(const RenderTarget* target) {
    Image image = Read(target);
    return image.ArgbAt(image.width / 2, image.height / 2);
  }

  // Fixture members are destroyed before the suite deletes its App, so the programs go while the
  // device still exists.
  std::unique_ptr<ShaderProgram> colorProgram;
  std::unique_ptr<ShaderProgram> textureProgram;
};

TEST_F(GlDeviceTest, ClearsRenderTargetAndBackBufferToTheirOwnColours) {
  std::unique_ptr<RenderTarget> target = device->CreateRenderTarget(32, 16);
  ASSERT_TRUE(target);
  device->SetRenderTarget(nullptr);
  device->Clear(kClearTarget | kClearDepth, 0x80FF0000);
  device->SetRenderTarget(target.get());
  device->Clear(kClearTarget, 0xFF336699);

  Image rt = Read(target.get());
  ASSERT_EQ(32, rt.width);
  ASSERT_EQ(16, rt.height);
  EXPECT_EQ((std::vector<uint8_t>{0x33, 0x66, 0x99, 0xFF}), std::vector<uint8_t>(rt.rgba.begin(), rt.rgba.begin() + 4));
  EXPECT_EQ(0xFF336699u, rt.ArgbAt(31, 15));

  Image back = Read(nullptr);
  ASSERT_EQ(kWidth, back.width);
  ASSERT_EQ(kHeight, back.height);
  EXPECT_EQ(0x80FF0000u, back.ArgbAt(0, 0));
  EXPECT_EQ(0x80FF0000u, back.ArgbAt(kWidth - 1, kHeight - 1));
}

TEST_F(GlDeviceTest, ClearRespectsTheViewportWithYGrowingDownward) {
  device->Clear(kClearTarget, 0xFF000000);
  // 48 / 4 = 12, so rows 0 to 11 turn green and row 12 stays black; with y growing upward the
  // green would land in rows 36 to 47.
  device->SetViewport({0, 0, kWidth, kHeight / 4, 0, 1});
  device->Clear(kClearTarget, 0xFF00FF00);
  device->SetViewport({kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, 0, 1});
  device->Clear(kClearTarget, 0xFF0000FF);
  Image back = Read(nullptr);
  EXPECT_EQ(0xFF00FF00u, back.ArgbAt(5, 0));
  EXPECT_EQ(0xFF00FF00u, back.ArgbAt(5, kHeight / 4 - 1));
  EXPECT_EQ(0xFF000000u, back.ArgbAt(5, kHeight / 4));
  EXPECT_EQ(0xFF0000FFu, back.ArgbAt(kWidth - 1, kHeight - 1));
  EXPECT_EQ(0xFF000000u, back.ArgbAt(kWidth / 2 - 1, kHeight - 1));
}

// Render targets and the back buffer use one depth buffer: depth written
// while drawing into one target holds back farther pixels in the others.
TEST_F(GlDeviceTest, KnowsItsLargestRenderTarget) {
  EXPECT_GT(device->MaxRenderTargetSize(), 0);
  EXPECT_LE(device->MaxRenderTargetSize(), Device::kMaxRenderTargetSide);
  EXPECT_EQ(device->MaxRenderTargetSize(), GlDevice::MaxRenderTargetSizeOfCurrentContext());
  EXPECT_FALSE(device->CreateRenderTarget(device->MaxRenderTargetSize() + 1, 1));
}

TEST_F(GlDeviceTest, RenderTargetsShareOneDepthBuffer) {
  std::unique_ptr<RenderTarget> a = device->CreateRenderTarget(kWidth, kHeight);
  std::unique_ptr<RenderTarget> b = device->CreateRenderTarget(kWidth, kHeight);
  device->SetCullMode(CullMode::None);

  device->SetRenderTarget(a.get());
  device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f);
  DrawQuad(0.2f, 0xFFFF0000);
  EXPECT_EQ(0xFFFF0000u, CentreOf(a.get()));

  device->SetRenderTarget(b.get());
  // Only colour is cleared, so the 0.2 drawn through target A is still in the depth buffer.
  device->Clear(kClearTarget, 0xFF0000FF);
  DrawQuad(0.8f, 0xFF00FF00);
  EXPECT_EQ(0xFF0000FFu, CentreOf(b.get())) << "depth 0.2 from target A must hide depth 0.8";

  device->SetRenderTarget(nullptr);
  device->Clear(kClearTarget, 0xFFFFFFFF);
  DrawQuad(0.5f, 0xFF00FF00);
  EXPECT_EQ(0xFFFFFFFFu, CentreOf(nullptr)) << "the back buffer shares it too";
  // Only depth is cleared, so the white stays until the same quad, hidden a moment ago, now
  // passes.
  device->Clear(kClearDepth, 0, 1.0f);
  DrawQuad(0.5f, 0xFF00FF00);
  EXPECT_EQ(0xFF00FF00u, CentreOf(nullptr));

  device->SetRenderTarget(b.get());
  device->SetDepthBufferEnabled(false);
  DrawQuad(0.9f, 0xFFFFFF00);
  EXPECT_EQ(0xFFFFFF00u, CentreOf(b.get())) << "without the depth buffer nothing is held back";
}

// Expected pixels come from Vec3Project: this checks the clip-space set-up,
// the matrix transpose on upload and the winding of front faces together.
TEST_F(GlDeviceTest, TriangleLandsWhereTheMathsProjectsIt) {
  const Mat4 world = MatrixTranslation(-2.0f, 1.5f, 0.0f);
  const Mat4 view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  const Mat4 projection = MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 3, float(kWidth) / kHeight, 1, 100);
  UseProgram(*colorProgram, world * view * projection);
  // Top, bottom right, bottom left: clockwise as seen on screen.
  const Vertex triangle[3] = {{0, 1, 0, 0xFFFF0000, 0, 0}, {1, -1, 0, 0xFFFF0000, 0, 0}, {-1, -1, 0, 0xFFFF0000, 0, 0}};
  const Viewport vp = device->GetViewport();
  // The mean of the three corners is (0, -1/3), well inside the triangle. It projects to about
  // (23.7, 19.1), so cx is 23 and cy is 19, and the mirrored pixel checked below is (40, 28).
  const Vec3 centre = Vec3Project({0, -1.0f / 3, 0}, vp, projection, view, world);
  // Lying left of and above the middle keeps the centre apart from its mirror image; at the very
  // middle a flipped picture would pass.
  ASSERT_LT(centre.x, kWidth / 2.0f);
  ASSERT_LT(centre.y, kHeight / 2.0f);
  const int cx = int(centre.x), cy = int(centre.y);

  struct Case {
    CullMode cull;
    bool visible;
  };
  for (Case c : {Case{CullMode::CounterClockwise, true}, Case{CullMode::None, true}, Case{CullMode::Clockwise, false}}) {
    SCOPED_TRACE(int(c.cull));
    device->SetCullMode(c.cull);
    device->Clear(kClearTarget | kClearDepth, 0xFF000000);
    ASSERT_TRUE(device->DrawUser(PrimitiveType::TriangleList, 1, triangle));
    Image image = Read(nullptr);
    EXPECT_EQ(c.visible ? 0xFFFF0000u : 0xFF000000u, image.ArgbAt(cx, cy));
    EXPECT_EQ(0xFF000000u, image.ArgbAt(kWidth - 1 - cx, kHeight - 1 - cy)) << "mirrored position stays clear";
  }

  // Depth lands where the maths says as well: nearer than the far plane's 1.
  EXPECT_GT(centre.z, 0.0f);
  // At distance 10 between planes at 1 and 100, depth is 100 / 99 * 9 / 10, about 0.91.
  EXPECT_LT(centre.z, 1.0f);
}

TEST_F(GlDeviceTest, TexturesAndRenderTargetsKeepTheTopRowOnTop) {
  const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255,  // top: red, green
                            0, 0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
  std::unique_ptr<Texture> texture = device->CreateTexture({2, 2, false}, pixels);
  ASSERT_TRUE(texture);
  // Point sampling keeps each of the four texels a flat 32 x 24 block, so pixels near the corners
  // have exact colours.
  texture->SetSampling(TextureFilter::Point, TextureAddress::Clamp);
  device->SetCullMode(CullMode::None);
  UseProgram(*textureProgram, Mat4::Identity());
  ASSERT_TRUE(textureProgram->SetTexture("g_texture", texture.get()));

  std::unique_ptr<RenderTarget> target = device->CreateRenderTarget(kWidth, kHeight);
  device->SetRenderTarget(target.get());
  device->Clear(kClearTarget | kClearDepth, 0xFF000000);
  DrawQuad(0.5f, 0xFFFFFFFF);
  // Draw what the target holds onto the back buffer: the picture must not flip.
  device->SetRenderTarget(nullptr);
  device->Clear(kClearTarget | kClearDepth, 0xFF000000);
  ASSERT_TRUE(textureProgram->SetTexture("g_texture", &target->Color()));
  DrawQuad(0.5f, 0xFFFFFFFF);

  for (const RenderTarget* source : {static_cast<const RenderTarget*>(target.get()), (const RenderTarget*)nullptr}) {
    SCOPED_TRACE(source ? "render target" : "back buffer");
    Image image = Read(source);
    EXPECT_EQ(0xFFFF0000u, image.ArgbAt(1, 1));
    EXPECT_EQ(0xFF00FF00u, image.ArgbAt(kWidth - 2, 1));
    EXPECT_EQ(0xFF0000FFu, image.ArgbAt(1, kHeight - 2));
    EXPECT_EQ(0xFFFFFFFFu, image.ArgbAt(kWidth - 2, kHeight - 2));
  }

  const uint8_t black[4] = {0, 0, 0, 255};
  ASSERT_TRUE(texture->Update(0, 0, 1, 1, black));
  ASSERT_TRUE(textureProgram->SetTexture("g_texture", texture.get()));
  // Nothing was cleared, so depth 0.5 from the last quad is still stored, and this one shows
  // because equal depth passes.
  DrawQuad(0.5f, 0xFFFFFFFF);
  EXPECT_EQ(0xFF000000u, Read(nullptr).ArgbAt(1, 1));
}

TEST_F(GlDeviceTest, IndexedDrawsWithBothIndexSizesAndABaseVertex) {
  std::vector<Vertex> vertices = ScreenQuad(0.5f, 0xFF000000);  // four unused vertices first
  std::vector<Vertex> quad = ScreenQuad(0.5f, 0xFF00FF00);
  vertices.insert(vertices.end(), quad.begin(), quad.end());
  std::unique_ptr<VertexBuffer> buffer =
      device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(Vertex)), vertices.data(), BufferUsage::Static);
  const uint16_t indices16[] = {0, 1, 2, 2, 1, 3};
  const uint32_t indices32[] = {0, 1, 2, 2, 1, 3};
  std::unique_ptr<IndexBuffer> small = device->CreateIndexBuffer(IndexFormat::Index16, 6, indices16, BufferUsage::Static);
  std::unique_ptr<IndexBuffer> large = device->CreateIndexBuffer(IndexFormat::Index32, 6, indices32, BufferUsage::Static);
  device->SetCullMode(CullMode::None);
  device->SetVertexBuffer(buffer.get());
  for (IndexBuffer* indices : {small.get(), large.get()}) {
    SCOPED_TRACE(int(indices->Format()));
    device->Clear(kClearTarget | kClearDepth, 0xFFFFFFFF);
    device->SetIndexBuffer(indices);
    // Base vertex 4 turns indices 0 to 3 into vertices 4 to 7. If it were ignored the black quad
    // would appear, and if nothing were drawn the white clear would remain.
    ASSERT_TRUE(device->DrawIndexed(PrimitiveType::TriangleList, 4, 0, 2));
    Image image = Read(nullptr);
    // The diagonal runs from top right to bottom left: the centre pixel lies in the second
    // triangle and (2, 45) in the first, so both are checked.
    EXPECT_EQ(0xFF00FF00u, image.ArgbAt(kWidth / 2, kHeight / 2));
    EXPECT_EQ(0xFF00FF00u, image.ArgbAt(2, kHeight - 3));
  }
  // Non-indexed from the buffer, skipping the first quad.
  device->Clear(kClearTarget | kClearDepth, 0xFFFFFFFF);
  ASSERT_TRUE(device->Draw(PrimitiveType::TriangleStrip, 4, 2));
  EXPECT_EQ(0xFF00FF00u, CentreOf(nullptr));
}

TEST_F(GlDeviceTest, FillModeAndAlphaBlending) {
  device->SetCullMode(CullMode::None);
  device->Clear(kClearTarget | kClearDepth, 0xFF000000);
  device->SetAlphaBlend(true);
  device->SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  DrawQuad(0.5f, 0x80FFFFFF);
  uint32_t blended = CentreOf(nullptr);
  // 0x80 is 128 of 255, so white over black gives 255 * 128 / 255 = 128; the margin of 2 allows
  // for rounding.
  EXPECT_NEAR(128, int((blended >> 16) & 0xFF), 2);
  device->SetAlphaBlend(false);

  device->Clear(kClearTarget | kClearDepth, 0xFF000000);
  device->SetFillMode(FillMode::Wireframe);
  DrawQuad(0.5f, 0xFFFFFFFF);
  Image image = Read(nullptr);
  // The strip's diagonal is drawn too. In row 31 it passes near column 22, so column 16 is clear
  // of it and of the outer edges.
  EXPECT_EQ(0xFF000000u, image.ArgbAt(kWidth / 4, kHeight / 2 + 7)) << "inside of a wireframe quad stays clear";
  device->SetFillMode(FillMode::Solid);
}

TEST_F(GlDeviceTest, ShaderErrorsAndUniformKindsAreReported) {
  std::string log;
  EXPECT_FALSE(device->CreateShaderProgram("broken", "void main() { undeclared = 1; }", kColorShader, &log));
  EXPECT_NE(std::string::npos, log.find("vertex"));

  // Each uniform feeds outColor, since a GLSL compiler may drop unused ones, and reading
  // g_colors[3] keeps the array at its full four elements.
  const char* uniforms = R"(
uniform vec3 g_lightDir;
uniform float g_scale;
uniform int g_count;
uniform vec4 g_colors[4];
out vec4 outColor;
void main() { outColor = vec4(g_lightDir * g_scale, float(g_count)) + g_colors[3]; })";
  std::unique_ptr<ShaderProgram> program = device->CreateShaderProgram("uniforms", kVertexShader, uniforms, &log);
  ASSERT_TRUE(program) << log;
  EXPECT_TRUE(program->HasUniform("g_colors"));
  EXPECT_TRUE(program->SetVec4("g_lightDir", {0, 1, 0, 0})) << "a vec3 takes a Vec4's first three";
  EXPECT_TRUE(program->SetFloat("g_scale", 2.0f));
  EXPECT_TRUE(program->SetInt("g_count", 2));
  const Vec4 colors[6] = {};
  EXPECT_TRUE(program->SetVec4Array("g_colors", colors, 6)) << "extra values are dropped";
  // A wrong kind or an unknown name is answered with false rather than a GL error, which the
  // tear-down would count.
  EXPECT_FALSE(program->SetMat4("g_scale", Mat4::Identity()));
  EXPECT_FALSE(program->SetFloat("g_missing", 1.0f));
  EXPECT_FALSE(program->SetTexture("g_scale", nullptr));
}

TEST_F(GlDeviceTest, ResizedBackBufferStartsBlackWithDepthOne) {
  device->SetCullMode(CullMode::None);
  // If these survived the resize, the first pixel would be white and no quad behind depth 0 could
  // show.
  device->Clear(kClearTarget | kClearDepth, 0xFFFFFFFF, 0.0f);
  device->ResizeBackBuffer(kWidth + 2, kHeight + 2);
  EXPECT_EQ(0u, Read(nullptr).ArgbAt(0, 0));
  DrawQuad(0.99f, 0xFF00FF00);
  EXPECT_EQ(0xFF00FF00u, CentreOf(nullptr)) << "no depth left from before";
  // The App is shared by the suite, and other tests count on this size.
  device->ResizeBackBuffer(kWidth, kHeight);
}

TEST_F(GlDeviceTest, PresentShowsTheFrameAndKeepsTheBackBuffer) {
  device->Clear(kClearTarget | kClearDepth, 0xFF204060);
  ASSERT_TRUE(device->BeginScene());
  device->EndScene();
  device->Present();
  // Plain GL leaves back buffer contents undefined after a swap, so this colour has to come from a
  // buffer the device keeps across Present.
  EXPECT_EQ(0xFF204060u, CentreOf(nullptr));
}

}  // namespace
