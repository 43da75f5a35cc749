/*
 * Times a fade by adding up frame seconds and turning elapsed over duration into the cover's
 * alpha.
 */
#include "graphics/ScreenFade.h"

#include <algorithm>
#include <cmath>

namespace {

// Negative and not-a-number durations count as 0.
float UsableDuration(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }

}  // namespace

void FadeState::FadeOut(float seconds, const platform::math::Vec4& rgba) {
  active = true;
  fadeIn = false;
  color = rgba;
  duration = UsableDuration(seconds);
  elapsed = 0.0f;
}

void FadeState::FadeIn(float seconds) {
  fadeIn = true;
  duration = UsableDuration(seconds);
  elapsed = 0.0f;
}

std::optional<float> FadeState::Advance(float dt) {
  if (!active) return std::nullopt;
  elapsed += dt;
  float t = duration > 0.0f ? elapsed / duration : 1.0f;
  // Not-a-number must be replaced before clamp, which would pass it through. At 0.5 s of 2 s, the
  // result is 0.25 fading out and 0.75 fading in.
  t = std::clamp(std::isfinite(t) ? t : 1.0f, 0.0f, 1.0f);
  if (!fadeIn) return t;
  if (t >= 1.0f) active = false;
  return 1.0f - t;
}
