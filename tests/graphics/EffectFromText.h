/*
 * Builds an effect from XML held in memory, so that a test can declare just the parameters it
 * needs.
 */
#pragma once

#include "platform/gfx/Effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qortest {

// An effect with the given parameter elements and one plain technique "t".
inline std::unique_ptr<platform::gfx::Effect> EffectFromText(platform::gfx::Device& device,
                                                             const std::string& parameters) {
  const std::string text = "<effect>" + parameters + R"(
  <technique name="t"><pass name="p">
    <vertex><![CDATA[in vec3 inPosition; void main() { gl_Position = vec4(inPosition, 1.0); }]]></vertex>
    <fragment><![CDATA[void main() { outColor = vec4(1.0); }]]></fragment>
  </pass></technique></effect>)";
  std::unique_ptr<platform::gfx::Effect> effect;
  platform::gfx::LoadResult result = platform::gfx::Effect::CreateFromText(device, text, "test", effect);
  // A failed load is reported but does not stop the caller, which still receives the pointer, so a
  // test that needs the effect should check it first.
  EXPECT_TRUE(result.Ok()) << result.message;
  return effect;
}

}  // namespace qortest
