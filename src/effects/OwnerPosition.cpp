#include "effects/OwnerPosition.h"

#include "Components/Composite.h"
#include "physics/CNewtonian.h"

bool OwnerPosition(const Composite& owner, platform::math::Vec3& out) {
  if (const auto* body = dynamic_cast<const CNewtonian*>(owner.GetComponent(CT_NEWTONIAN))) {
    out = body->GetPosition();
    return true;
  }
  return false;
}
