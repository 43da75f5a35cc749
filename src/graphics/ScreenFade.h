#pragma once

#include "platform/math/Types.h"

#include <optional>

// The full-screen fade: a colour laid over everything that grows from clear
// to opaque (fade out, which then stays) or back to clear (fade in, which
// then ends). Durations below 0 count as 0, so the cover stays within 0..1.
struct FadeState {
  bool active = false;
  bool fadeIn = false;
  platform::math::Vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  float duration = 0.0f;  // seconds
  float elapsed = 0.0f;   // seconds

  void FadeOut(float seconds, const platform::math::Vec4& rgba);
  // Turns a running fade into a fade back in; without one nothing shows.
  void FadeIn(float seconds);
  // A fade is running and has not yet reached its duration.
  bool IsFading() const { return active && elapsed < duration; }
  // The frame's step: the cover's alpha after dt more seconds, or nothing
  // when no fade is active. A fade in stops once it is complete.
  std::optional<float> Advance(float dt);
};
