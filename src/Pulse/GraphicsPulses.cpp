/*
 * Two hooks share one PulseParams block: the start hook resets the step that the decay hook then
 * builds up frame by frame.
 */
#include "Pulse/GraphicsPulses.h"

#include "core/Assert.h"
#include "graphics/CGraphics.h"

namespace {

constexpr float kStepGrowth = 0.01f;

}  // namespace

void ScalePulseStart(float, Component* component, ComponentHookData* params) {
  auto* c = dynamic_cast<CGraphics*>(component);
  auto* pulse = dynamic_cast<PulseParams*>(params);
  QOR_CHECK(c);
  QOR_CHECK(pulse);
  pulse->pulseStep = 0.0f;
  c->SetScale(platform::math::Vec3(pulse->peakScale));
}

void ScalePulseDecay(float, Component* component, ComponentHookData* params) {
  auto* c = dynamic_cast<CGraphics*>(component);
  auto* pulse = dynamic_cast<PulseParams*>(params);
  QOR_CHECK(c);
  QOR_CHECK(pulse);
  const platform::math::Vec3 scale = c->GetScale();
  // An exact comparison works because the snap below stores restScale itself.
  if (scale.x == pulse->restScale) return;
  pulse->pulseStep += kStepGrowth;
  platform::math::Vec3 shrunk = scale - platform::math::Vec3(pulse->pulseStep);
  // This tests the scale before the step, so one frame may lie below rest: from 1.05 with rest 1
  // come 1.04, 1.02, 0.99, then 1.
  if (pulse->restScale > scale.x) shrunk = platform::math::Vec3(pulse->restScale);
  c->SetScale(shrunk);
}
