#pragma once

#include "effects/CParticleEmitter.h"

#include <cstdint>

// One behaviour kind: what its emitters call. spawn places and launches a
// fresh particle, update advances a live one before its age grows, setup
// prepares the emitter's axes and floats (at Init and every ReSetup), and
// atInit (may be null) does the kind's one-time extras before the setup.
struct ParticleKind {
  ParticleSpawnFn spawn;
  ParticleUpdateFn update;
  EmitterSetupFn setup;
  void (*atInit)(CParticleEmitter& emitter);
  bool ignoresBeat;
};

// The kind of a behaviour number; null outside 0..19.
const ParticleKind* FindParticleKind(uint32_t behavior);

// Divisors that come from scripts and files: a magnitude below this is
// taken as this (with its sign), so that no kind divides by zero.
constexpr float kMinDivisor = 0.001f;
float SaneDivisor(float value);
