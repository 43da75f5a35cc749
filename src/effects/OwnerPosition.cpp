#include "effects/OwnerPosition.h"

#include "Components/Composite.h"

bool OwnerPosition(const Composite& owner, platform::math::Vec3& out) { return false; }
