#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"
#include "Components/Composite.h"

// How the bindings build a game object: an empty Composite from the
// component manager (no owner), then each part made from its argument record
// by the module that owns its type (graphics and text components by the
// graphics manager, bodies by the physics manager, action maps by the input
// manager), or, for a type no module owns (allegiances), by the component
// manager and its own Init. Each part made gets the Composite as owner and is
// added to it; a part that can't be made is left out.
namespace script {

// Null without a component manager.
Composite* MakeComposite();

// The part made from the record and added to the Composite, or null.
Component* AddPart(Composite& composite, ArgList& record);

}  // namespace script
