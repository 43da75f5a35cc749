// Fuzzes the skinned .x reader: bytes through Assimp's X reader in the
// helper process, the answer checked here, then the hierarchy, skins and
// controller built on the null device, animated, posed and drawn.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/SkinnedMesh.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/mesh/SkinnedXFile.h"

namespace {

// The parameters the skinned draw sets, and a plain pass.
const char* kEffect = R"(<effect>
  <parameter name="mWorldMatrixArray" type="float4x4" count="26"/>
  <parameter name="mViewProj" type="float4x4"/>
  <parameter name="g_mView" type="float4x4"/>
  <parameter name="g_ViewVector" type="float3"/>
  <parameter name="CurNumBones" type="int"/>
  <parameter name="g_MaterialDiffuseColor" type="float4"/>
  <parameter name="g_MaterialAmbientColor" type="float4"/>
  <parameter name="MainTexture" type="texture"/>
  <parameter name="g_hasTexture" type="bool"/>
  <technique name="simple"><pass name="p">
    <vertex><![CDATA[in vec3 inPosition; void main() { gl_Position = vec4(inPosition, 1.0); }]]></vertex>
    <fragment><![CDATA[void main() { outColor = vec4(1.0); }]]></fragment>
  </pass></technique></effect>)";

}  // namespace

// Reads the bytes into frames, containers and animation sets, checks them, then builds a mesh that
// is animated, posed and drawn. The device and effect are kept between inputs, while the file and
// mesh are new each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  mesh::SkinnedXFile file;
  if (!mesh::ReadSkinnedX(data, size, file)) {
    // A failed read must leave nothing half-filled behind.
    if (!file.frames.empty() || !file.containers.empty() || !file.animationSets.empty()) __builtin_trap();
    return 0;
  }
  for (const mesh::XFrame& frame : file.frames) {
    for (uint32_t c : frame.containers) {
      // Frames refer to containers by index: with two containers, 0 and 1 pass and 2 traps.
      if (c >= file.containers.size()) __builtin_trap();
    }
  }
  static gfx::NullDevice device(16, 16);
  // Initialised after the device it was created on, so at exit it is destroyed before it.
  static std::unique_ptr<gfx::Effect> effect = [] {
    std::unique_ptr<gfx::Effect> made;
    if (!gfx::Effect::CreateFromText(device, kEffect, "skinning", made)) __builtin_trap();
    return made;
  }();
  SkinnedMesh skinned;
  float radius = 0;
  math::Vec3 centre;
  if (skinned.Build(device, file, "", radius, centre)) {
    // The controller can be null, and the mesh is then posed and drawn without being advanced.
    if (mesh::AnimationController* controller = skinned.Controller()) {
      for (uint32_t i = 0; i < controller->NumAnimationSets(); ++i) {
        // Every set takes its turn on track 0, with one advance each: three sets give three steps
        // of 0.37. Posing comes after the loop, so just the final state is drawn.
        controller->SetTrackAnimationSet(0, controller->GetAnimationSet(i));
        controller->AdvanceTime(0.37);
      }
    }
    math::Mat4 view;
    skinned.UpdateFrames(math::Mat4(), &view, math::Mat4(), {0, 0, 1});
    skinned.Draw(effect.get(), {1, 1, 1, 1});
  }
  device.ClearCalls();
  return 0;
}
