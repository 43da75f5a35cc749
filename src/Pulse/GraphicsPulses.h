#pragma once

#include "Components/Component.h"

// The beat pulse of a graphics component: on a beat it jumps to its peak
// scale, then every frame it shrinks ever faster back to its rest scale.
// The enemies install these as the beat and frame hooks of their graphics
// component, with a PulseParams block.
struct PulseParams : ComponentHookData {
  float pulseStep = 0.0f;
  float restScale = 1.0f;
  float peakScale = 1.0f;
};

// Beat hook: scale (peak, peak, peak), step 0.
void ScalePulseStart(float value, Component* component, ComponentHookData* params);
// Frame hook: nothing at rest; otherwise the step grows by 0.01 and comes off
// every scale component, and once the scale had dropped below rest it is held there.
void ScalePulseDecay(float value, Component* component, ComponentHookData* params);
