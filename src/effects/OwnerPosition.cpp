/*
 * Asks the composite for its physics body first and its graphics component second; out is written
 * only on success, so callers must test the result.
 */
#include "effects/OwnerPosition.h"

#include "Components/Composite.h"
#include "graphics/CGraphics.h"
#include "physics/CNewtonian.h"

bool OwnerPosition(const Composite& owner, platform::math::Vec3& out) {
  if (const auto* body = dynamic_cast<const CNewtonian*>(owner.GetComponent(CT_NEWTONIAN))) {
    out = body->GetPosition();
    return true;
  }
  if (const auto* graphics = dynamic_cast<const CGraphics*>(owner.GetComponent(CT_GRAPHICS))) {
    out = graphics->GetPosition();
    return true;
  }
  return false;
}
