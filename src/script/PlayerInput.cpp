#include "script/PlayerInput.h"

#include "input/InputMap.h"
#include "script/Bindings.h"

namespace script {

inputSystem::InputMap* PlayerInputMap(lua_State* L) {
  Composite* player = GlobalComposite(L, "Player");
  return player ? dynamic_cast<inputSystem::InputMap*>(player->GetComponent(CT_INPUTMAP)) : nullptr;
}

}  // namespace script
