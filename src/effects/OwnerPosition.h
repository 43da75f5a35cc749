#pragma once

#include "platform/math/Types.h"

class Composite;

// Where an emitter attached to the Composite stands: its physics body's
// position, else its graphics component's. False when it has neither.
bool OwnerPosition(const Composite& owner, platform::math::Vec3& out);
