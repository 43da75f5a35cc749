/*
 * Finds the player's parts through one lookup by component type, whose result the typed getters
 * narrow to the concrete class.
 */
#include "script/PlayerInput.h"

#include "graphics/CGraphics.h"
#include "input/InputMap.h"
#include "physics/CNewtonian.h"
#include "script/Bindings.h"

namespace script {

Component* PlayerPart(lua_State* L, ComponentType type) {
  Composite* player = GlobalComposite(L, kPlayerGlobal);
  return player ? player->GetComponent(type) : nullptr;
}

// dynamic_cast passes null through, so a missing player or part needs no check here.
inputSystem::InputMap* PlayerInputMap(lua_State* L) {
  return dynamic_cast<inputSystem::InputMap*>(PlayerPart(L, CT_INPUTMAP));
}

CNewtonian* PlayerBody(lua_State* L) { return dynamic_cast<CNewtonian*>(PlayerPart(L, CT_NEWTONIAN)); }

CGraphics* PlayerGraphics(lua_State* L) { return dynamic_cast<CGraphics*>(PlayerPart(L, CT_GRAPHICS)); }

}  // namespace script
