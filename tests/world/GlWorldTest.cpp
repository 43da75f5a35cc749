// Test rooms drawn on the real GL device (SDL's offscreen driver) by the
// graphics manager started on the game's assets, read back from the frame's
// back buffer: a field and a chamber with the textures of world type 0.
#include "Factory/StandardComponentFactory.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "core/MersenneTwister.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsManagerFixture.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/sys/CRand.h"
#include "world/FCOWManager.h"

#include <gtest/gtest.h>

namespace {

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xff); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xff); }
int Sum(uint32_t argb) { return Red(argb) + Green(argb) + Blue(argb); }

using GlWorldBase = gfxtest::GlTestOfSize<320, 240>;

class GlWorldTest : public GlWorldBase {
 protected:
  void SetUp() override {
    GlWorldBase::SetUp();
    graphics = qortest::StartGraphics(*device, std::make_unique<StandardComponentFactory>(), console);
    ASSERT_EQ(graphics->Init(), 0);
    PhysicsManager::CreateInstance()->Init();
    FCOWManager::CreateInstance()->Init(device);
  }
  void TearDown() override {
    FCOWManager::DeleteInstance();
    PhysicsManager::GetInstance()->Shutdown();
    PhysicsManager::DeleteInstance();
    qortest::StopGraphics();
    GlWorldBase::TearDown();
  }

  // A one-room world of type 0 as a test room makes it: seed 2048, drawn
  // with the type's new textures.
  FCOWRoom& TestRoom(bool field) {
    platform::sys::CSRand(2048);
    g_Random.Seed(2048);
    FCOWParams params = FCOWManager::GetWorldParams(FCOW_WORLD_VOXCHAM, 1);
    params.fieldWeight = field ? 1.0f : 0.0f;
    params.chamberWeight = field ? 0.0f : 1.0f;
    for (int i = 0; i < kFCOWTexturePairCount; ++i) params.TexturePairs(i)->oldName = params.TexturePairs(i)->newName;
    return *FCOWManager::GetInstance()->GenerateWorld(params, 2048)->GetRooms()[0];
  }

  platform::gfx::Image Frame() {
    graphics->Update(0.5f);  // the first frame's fade-in is over
    EXPECT_TRUE(device->BeginScene());
    graphics->Render(0.0, 0.5f);
    device->EndScene();
    platform::gfx::Image image = Read();
    gfxtest::KeepPicture(image);
    return image;
  }

  // Pixels of the rectangle that are clearly blue (the world's type-0 textures).
  static int BluePixels(const platform::gfx::Image& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t argb = image.ArgbAt(x, y);
        count += Blue(argb) > Red(argb) + 40 && Blue(argb) > Green(argb) + 20;
      }
    }
    return count;
  }

  DebugConsole console;
  GraphicsManager* graphics = nullptr;
};

// Seen from above, the field's blue floor tiles fill the middle of the
// screen; past its edge only the clear colour shows.
TEST_F(GlWorldTest, FieldShowsItsFloorTexture) {
  FCOWRoom& room = TestRoom(true);
  const FCOWField& field = static_cast<const FCOWField&>(room);
  ASSERT_EQ(PartStorage(room.Parts()[0])->subsetTextures[0].name, "qorFloorF1");
  const platform::math::Vec3 middle(field.ExtentX() / 2.0f, 0.0f, field.ExtentZ() / 2.0f);
  // Far off to the side the camera sees past the field.
  graphics->GetCamera().Cut(middle + platform::math::Vec3(400.0f, 60.0f, 0.0f),
                            middle + platform::math::Vec3(800.0f, 0.0f, 0.0f), true);
  EXPECT_LT(Sum(Frame().ArgbAt(kWidth / 2, kHeight / 2)), 40);
  // Down from above its middle (a little to the south, so the view is not singular).
  graphics->GetCamera().Cut(middle + platform::math::Vec3(0.0f, 60.0f, -1.0f), middle, true);
  Frame();  // the components cull against the view of the frame before
  const platform::gfx::Image image = Frame();
  const int middleBlue = BluePixels(image, kWidth / 2 - 40, kHeight / 2 - 30, kWidth / 2 + 40, kHeight / 2 + 30);
  EXPECT_GT(middleBlue, 80 * 60 * 9 / 10);
}

// From above the chamber's middle (its ceiling stays hidden): the floor's
// rings in the middle, the wall's bricks round them, and nothing beyond.
TEST_F(GlWorldTest, ChamberShowsItsFloorAndWall) {
  FCOWRoom& room = TestRoom(false);
  ASSERT_EQ(room.GetType(), FCOW_ROOM_CHAMBER);
  const ChamberGeometry& chamber = *static_cast<const FCOWChamber&>(room).GetGeometry();
  EXPECT_EQ(PartStorage(room.Parts()[CHAMBER_FLOOR])->subsetTextures[0].name, "qorFloorC1");
  EXPECT_EQ(PartStorage(room.Parts()[CHAMBER_WALL])->subsetTextures[0].name, "qorWallC1");
  graphics->GetCamera().Cut({0.0f, chamber.height + 2.5f * chamber.radius, -1.0f}, {0.0f, 0.0f, 0.0f}, true);
  Frame();
  const platform::gfx::Image image = Frame();
  EXPECT_GT(BluePixels(image, kWidth / 2 - 20, kHeight / 2 - 20, kWidth / 2 + 20, kHeight / 2 + 20), 40 * 40 * 9 / 10);
  EXPECT_LT(Sum(image.ArgbAt(2, 2)), 40);
  EXPECT_LT(Sum(image.ArgbAt(kWidth - 3, kHeight - 3)), 40);
}

}  // namespace
