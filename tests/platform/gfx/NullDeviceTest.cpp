/*
 * Checks the NullDevice that other tests rely on: it records each call by name with numeric
 * arguments and a label, keeps states and uniforms, validates draws, and fills real pixels on a
 * clear. The fixture gives each test a new 64 x 48 device, so records and states do not carry
 * over. Several tests bind resources and then destroy them, or destroy the device first, to pin
 * down what happens to the remaining side. The last test needs no device and covers the layout
 * helpers.
 */
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace platform::gfx;
using platform::math::Mat4;
using platform::math::Viewport;

// One three-float position per vertex, 12 bytes, which makes the buffer sizes in the draw tests
// easy to count in vertices.
VertexLayout PositionLayout() {
  return VertexLayout{{{VertexSemantic::Position, 0, VertexElementType::Float3, 0}}, 12};
}

class NullDeviceTest : public ::testing::Test {
 protected:
  NullDevice device{64, 48};
};

TEST_F(NullDeviceTest, RecordsCallsInOrderWithTheirArguments) {
  device.SetCullMode(CullMode::None);
  device.SetFillMode(FillMode::Wireframe);
  device.Clear(kClearTarget | kClearDepth, 0xFF102030, 1.0f, 0);
  ASSERT_TRUE(device.BeginScene());
  device.EndScene();
  device.Present();

  std::vector<std::string> expected = {"SetCullMode", "SetFillMode", "Clear", "BeginScene", "EndScene", "Present"};
  EXPECT_EQ(expected, device.CallNames());
  // Enum values are recorded as numbers: CullMode::None is 1 and FillMode::Wireframe is 2. The 3
  // in the Clear call is the target and depth flags combined, and a 32-bit colour fits in a double
  // exactly.
  EXPECT_EQ((std::vector<double>{1}), device.Calls()[0].args);
  EXPECT_EQ((std::vector<double>{2}), device.Calls()[1].args);
  EXPECT_EQ((std::vector<double>{3, double(0xFF102030), 1, 0}), device.Calls()[2].args);
  EXPECT_EQ(CullMode::None, device.GetRenderStates().cullMode);
  EXPECT_EQ(FillMode::Wireframe, device.GetRenderStates().fillMode);
}

TEST_F(NullDeviceTest, StartsWithTheDeviceDefaults) {
  RenderStates states = device.GetRenderStates();
  EXPECT_TRUE(states.depthTest);
  EXPECT_TRUE(states.depthWrite);
  EXPECT_EQ(CullMode::CounterClockwise, states.cullMode);
  EXPECT_EQ(FillMode::Solid, states.fillMode);
  EXPECT_FALSE(states.alphaBlend);
  EXPECT_EQ((Viewport{0, 0, 64, 48, 0, 1}), device.GetViewport());
}

TEST_F(NullDeviceTest, SecondBeginSceneFails) {
  EXPECT_TRUE(device.BeginScene());
  EXPECT_FALSE(device.BeginScene());
  // Ending the scene is what allows the next BeginScene; the refused second call leaves the first
  // scene open.
  device.EndScene();
  EXPECT_TRUE(device.BeginScene());
}

TEST_F(NullDeviceTest, ClearsFillTheViewportOfTheCurrentTarget) {
  std::unique_ptr<RenderTarget> target = device.CreateRenderTarget(8, 4);
  ASSERT_TRUE(target);
  // Setting a target also sets the viewport to its full size, so a caller's own viewport must be
  // set after the target.
  device.SetRenderTarget(target.get());
  EXPECT_EQ((Viewport{0, 0, 8, 4, 0, 1}), device.GetViewport());
  device.Clear(kClearTarget, 0xFF0000FF);
  // Limits the second clear to rows 0 and 1. Row 3 keeps the first colour, which shows that a
  // clear respects the viewport and that y counts from the top.
  device.SetViewport({0, 0, 8, 2, 0, 1});
  device.Clear(kClearTarget, 0x80FF0000);

  Image image;
  ASSERT_TRUE(device.ReadPixels(target.get(), image));
  EXPECT_EQ(8, image.width);
  EXPECT_EQ(4, image.height);
  EXPECT_EQ(0x80FF0000u, image.ArgbAt(0, 0));  // the top rows
  EXPECT_EQ(0xFF0000FFu, image.ArgbAt(7, 3));

  device.SetRenderTarget(nullptr);
  EXPECT_EQ((Viewport{0, 0, 64, 48, 0, 1}), device.GetViewport());
  // A null target stands for the back buffer.
  ASSERT_TRUE(device.ReadPixels(nullptr, image));
  EXPECT_EQ(0u, image.ArgbAt(0, 0));  // the back buffer was not touched
}

TEST_F(NullDeviceTest, ViewportIsClampedToTheTarget) {
  // Width and height are cut to what remains of the target, 64 - 50 = 14 and 48 - 40 = 8, and the
  // depth range is limited to 0..1.
  device.SetViewport({50, 40, 100, 100, -1.0f, 2.0f});
  EXPECT_EQ((Viewport{50, 40, 14, 8, 0, 1}), device.GetViewport());
  // A negative x moves to 0 but the width stays 10; it is not shortened by the part cut off. A
  // maximum depth below the minimum is raised to it, here from 0.2 to 0.5.
  device.SetViewport({-5, 0, 10, 10, 0.5f, 0.2f});
  EXPECT_EQ((Viewport{0, 0, 10, 10, 0.5f, 0.5f}), device.GetViewport());
}

TEST_F(NullDeviceTest, ResizingTheBackBufferResetsItsViewport) {
  device.SetViewport({1, 1, 2, 2, 0, 1});
  // The small viewport set above is dropped for the full new size, not scaled or kept.
  device.ResizeBackBuffer(800, 600);
  EXPECT_EQ(800, device.BackBufferWidth());
  EXPECT_EQ((Viewport{0, 0, 800, 600, 0, 1}), device.GetViewport());
}

TEST_F(NullDeviceTest, DrawsNeedAProgramALayoutAndVerticesInRange) {
  // Room for six vertices of 12 bytes, numbers 0..5. The limits below are counted against this.
  std::unique_ptr<VertexBuffer> vertices = device.CreateVertexBuffer(12 * 6, nullptr, BufferUsage::Static);
  std::unique_ptr<IndexBuffer> indices = device.CreateIndexBuffer(IndexFormat::Index16, 6, nullptr, BufferUsage::Static);
  std::unique_ptr<ShaderProgram> program = device.CreateShaderProgram("p", "void main(){}", "void main(){}");
  ASSERT_TRUE(vertices && indices && program);

  device.SetVertexBuffer(vertices.get());
  device.SetVertexLayout(PositionLayout());
  EXPECT_FALSE(device.Draw(PrimitiveType::TriangleList, 0, 2)) << "no program";
  device.SetShaderProgram(program.get());
  EXPECT_TRUE(device.Draw(PrimitiveType::TriangleList, 0, 2));
  EXPECT_FALSE(device.Draw(PrimitiveType::TriangleList, 1, 2)) << "vertex 6 is past the end";
  // A strip of n triangles needs n + 2 vertices: four use all six, and five would need a seventh.
  EXPECT_TRUE(device.Draw(PrimitiveType::TriangleStrip, 0, 4));
  EXPECT_FALSE(device.Draw(PrimitiveType::TriangleStrip, 0, 5));
  // Drawing zero primitives is a success, not an error.
  EXPECT_TRUE(device.Draw(PrimitiveType::TriangleList, 0, 0));

  EXPECT_FALSE(device.DrawIndexed(PrimitiveType::TriangleList, 0, 0, 2)) << "no index buffer";
  device.SetIndexBuffer(indices.get());
  EXPECT_TRUE(device.DrawIndexed(PrimitiveType::TriangleList, 0, 0, 2));
  // Two triangles from index 3 need indices 3..8, but the buffer has 0..5.
  EXPECT_FALSE(device.DrawIndexed(PrimitiveType::TriangleList, 0, 3, 2));
  // Two separate lines from index 2 need indices 2..5, which just fits.
  EXPECT_TRUE(device.DrawIndexed(PrimitiveType::LineList, 0, 2, 2));

  // The offset is in bytes. One vertex is skipped, leaving five, and two triangles need six.
  device.SetVertexBuffer(vertices.get(), 12);
  EXPECT_FALSE(device.Draw(PrimitiveType::TriangleList, 0, 2)) << "the offset moves the end past the buffer";

  // The element begins at byte 4 and ends at 16, beyond the stride of 12.
  device.SetVertexLayout(VertexLayout{{{VertexSemantic::Position, 0, VertexElementType::Float3, 4}}, 12});
  EXPECT_FALSE(device.Draw(PrimitiveType::PointList, 0, 1)) << "element outside the stride";

  // A valid layout has to be put back first, because DrawUser depends on it too. The nine floats
  // are exactly one triangle.
  device.SetVertexLayout(PositionLayout());
  const float user[9] = {};
  EXPECT_TRUE(device.DrawUser(PrimitiveType::TriangleList, 1, user));
  EXPECT_FALSE(device.DrawUser(PrimitiveType::TriangleList, 1, nullptr));
}

TEST_F(NullDeviceTest, DestroyedResourcesAreUnboundEverywhere) {
  std::unique_ptr<RenderTarget> target = device.CreateRenderTarget(16, 16);
  std::unique_ptr<VertexBuffer> vertices = device.CreateVertexBuffer(36, nullptr, BufferUsage::Dynamic);
  std::unique_ptr<ShaderProgram> program = device.CreateShaderProgram("p", "v", "f");
  std::unique_ptr<Texture> texture = device.CreateTexture({4, 4, false}, nullptr);
  device.SetRenderTarget(target.get());
  device.SetVertexBuffer(vertices.get());
  device.SetShaderProgram(program.get());
  // Setting a texture gives the program a sampler slot, which holds a plain pointer to the
  // texture. The slot must be emptied when the texture is destroyed, as checked below.
  ASSERT_TRUE(program->SetTexture("g_texture", texture.get()));
  ASSERT_EQ(1u, program->SamplerCount());
  EXPECT_EQ(texture.get(), program->SamplerTexture(0));

  // Destroying the bound target acts like setting a null one: the back buffer becomes current,
  // with its full viewport.
  target.reset();
  EXPECT_EQ(nullptr, device.GetRenderTarget());
  EXPECT_EQ((Viewport{0, 0, 64, 48, 0, 1}), device.GetViewport());
  vertices.reset();
  EXPECT_EQ(nullptr, device.GetVertexBuffer());
  texture.reset();
  EXPECT_EQ(nullptr, program->SamplerTexture(0));
  program.reset();
  EXPECT_EQ(nullptr, device.GetShaderProgram());
}

TEST(NullDeviceLifetimeTest, ResourcesMayOutliveTheirDevice) {
  std::unique_ptr<Texture> texture;
  std::unique_ptr<ShaderProgram> program;
  {
    // The device dies at the end of this block with the program still bound to it. The resources
    // must notice this, as their owners may release them later.
    NullDevice device;
    texture = device.CreateTexture({2, 2, false}, nullptr);
    program = device.CreateShaderProgram("p", "v", "f");
    device.SetShaderProgram(program.get());
  }
  EXPECT_FALSE(texture->HasDevice());
  const uint8_t pixel[4] = {1, 2, 3, 4};
  // Valid arguments still fail without a device; the calls return false instead of reaching for
  // it.
  EXPECT_FALSE(texture->Update(0, 0, 1, 1, pixel));
  EXPECT_FALSE(program->SetFloat("x", 1.0f));
  EXPECT_FALSE(program->SetTexture("t", texture.get()));
}

TEST_F(NullDeviceTest, RejectsInvalidCreationsAndUpdates) {
  EXPECT_FALSE(device.CreateTexture({0, 4, false}, nullptr));
  EXPECT_FALSE(device.CreateTexture({4, 100000, false}, nullptr));
  EXPECT_FALSE(device.CreateRenderTarget(-1, 4));
  EXPECT_EQ(device.MaxRenderTargetSize(), Device::kMaxRenderTargetSide);
  EXPECT_FALSE(device.CreateRenderTarget(Device::kMaxRenderTargetSide + 1, 1));
  // The limit can be lowered to imitate a weaker device and applies to each side, so 64 x 8 passes
  // and 8 x 65 does not.
  device.SetMaxRenderTargetSize(64);  // a weaker device
  EXPECT_EQ(device.MaxRenderTargetSize(), 64);
  EXPECT_TRUE(device.CreateRenderTarget(64, 8));
  EXPECT_FALSE(device.CreateRenderTarget(8, 65));
  device.SetMaxRenderTargetSize(1 << 20);  // never beyond the engine's bound
  EXPECT_EQ(device.MaxRenderTargetSize(), Device::kMaxRenderTargetSide);
  EXPECT_FALSE(device.CreateVertexBuffer(0, nullptr, BufferUsage::Static));
  EXPECT_FALSE(device.CreateIndexBuffer(IndexFormat::Index32, 0, nullptr, BufferUsage::Static));
  EXPECT_FALSE(device.CreateShaderProgram("p", "", "f"));

  std::unique_ptr<Texture> texture = device.CreateTexture({4, 4, false}, nullptr);
  const uint8_t pixels[16 * 4] = {};
  // Columns and rows 2..3 end exactly at the edge of the 4 x 4 texture. The next update would
  // reach column 4.
  EXPECT_TRUE(texture->Update(2, 2, 2, 2, pixels));
  EXPECT_FALSE(texture->Update(3, 0, 2, 1, pixels));
  EXPECT_FALSE(texture->Update(-1, 0, 1, 1, pixels));

  std::unique_ptr<VertexBuffer> vertices = device.CreateVertexBuffer(16, nullptr, BufferUsage::Dynamic);
  EXPECT_TRUE(vertices->Update(8, 8, pixels));
  EXPECT_FALSE(vertices->Update(12, 8, pixels));
  // In 32 bits the offset plus the size wraps to 1, which would look in range, so the bounds check
  // must not rely on that sum.
  EXPECT_FALSE(vertices->Update(0xFFFFFFFFu, 2, pixels));

  std::unique_ptr<IndexBuffer> indices = device.CreateIndexBuffer(IndexFormat::Index32, 4, nullptr, BufferUsage::Dynamic);
  // Index buffers are updated in units of indices, not bytes: four fill the buffer, and starting
  // at 1 would need a fifth.
  EXPECT_TRUE(indices->Update(0, 4, pixels));
  EXPECT_FALSE(indices->Update(1, 4, pixels));

  // Makes creations fail even when their arguments are valid, so callers can test their error
  // paths. The log still gets a message.
  device.SetFailCreations(true);
  std::string log;
  EXPECT_FALSE(device.CreateShaderProgram("p", "v", "f", &log));
  EXPECT_FALSE(log.empty());
}

TEST_F(NullDeviceTest, UniformsKeepTheirLastValues) {
  std::unique_ptr<ShaderProgram> program = device.CreateShaderProgram("effect", "v", "f");
  Mat4 m = Mat4::Identity();
  // Matrices are stored row by row, so row 3, column 0 is float 3 * 4 + 0 = 12 in the recorded
  // values.
  m(3, 0) = 5.0f;
  ASSERT_TRUE(program->SetMat4("g_mWorld", m));
  ASSERT_TRUE(program->SetInt("g_count", 3));
  std::vector<float> world = NullDevice::UniformValues(*program, "g_mWorld");
  ASSERT_EQ(16u, world.size());
  EXPECT_EQ(5.0f, world[12]);
  // Integer uniforms are kept as floats, like the others.
  EXPECT_EQ((std::vector<float>{3.0f}), NullDevice::UniformValues(*program, "g_count"));
  const RecordedCall* call = device.LastCall("SetUniform");
  ASSERT_TRUE(call);
  EXPECT_EQ("g_count", call->label);
}

TEST_F(NullDeviceTest, DepthClearsNeedTheDepthBuffer) {
  device.SetDepthBufferEnabled(false);
  // With the depth buffer off, the depth part of a clear is dropped. The combined clear after it
  // must still fill the colour.
  device.Clear(kClearDepth, 0);
  device.Clear(kClearTarget | kClearDepth, 0xFFFFFFFF);
  Image image;
  device.ReadPixels(nullptr, image);
  EXPECT_EQ(0xFFFFFFFFu, image.ArgbAt(3, 3));
  EXPECT_FALSE(device.IsDepthBufferEnabled());
}

TEST(VertexLayoutTest, AttributeLocationsAndNames) {
  EXPECT_EQ(0, AttributeLocation(VertexSemantic::Position, 0));
  EXPECT_EQ(2, AttributeLocation(VertexSemantic::Color, 0));
  EXPECT_EQ(4, AttributeLocation(VertexSemantic::TexCoord, 0));
  // Texture coordinate sets follow from location 4 upwards, so set 1 is at 5. Set 8 has no
  // location, which is reported as -1.
  EXPECT_EQ(5, AttributeLocation(VertexSemantic::TexCoord, 1));
  EXPECT_EQ(-1, AttributeLocation(VertexSemantic::TexCoord, 8));
  EXPECT_STREQ("inTexCoord1", AttributeName(5));
  EXPECT_STREQ("", AttributeName(16));
  // The 36-byte layout of the batched meshes.
  VertexLayout batched{{{VertexSemantic::Position, 0, VertexElementType::Float3, 0},
                        {VertexSemantic::Normal, 0, VertexElementType::Float3, 12},
                        {VertexSemantic::TexCoord, 0, VertexElementType::Float2, 24},
                        {VertexSemantic::TexCoord, 1, VertexElementType::Float1, 32}},
                       36};
  EXPECT_TRUE(batched.IsValid());
  // The last element takes bytes 32..35, so a stride of 34 cuts it off and the layout is no longer
  // valid.
  batched.stride = 34;
  EXPECT_FALSE(batched.IsValid());
  EXPECT_EQ(6u, VertexCountFor(PrimitiveType::TriangleList, 2));
  EXPECT_EQ(4u, VertexCountFor(PrimitiveType::TriangleStrip, 2));
  EXPECT_EQ(4u, VertexCountFor(PrimitiveType::LineList, 2));
  // A line strip needs one more vertex than it has lines, but no lines need no vertices, so the
  // result is 0 and not 1.
  EXPECT_EQ(0u, VertexCountFor(PrimitiveType::LineStrip, 0));
}

}  // namespace
