#pragma once

// SDL events to window messages. Internal to the platform layer (it names
// SDL types); the application sees only AppMessage.

#include "platform/app/AppMessage.h"

#include <SDL.h>

#include <functional>
#include <string_view>
#include <vector>

namespace platform::app {

// The virtual key of an SDL key: letters and digits by their meaning on the
// current layout, the other keys by position. VK_NONE when there is none.
int32_t VirtualKeyFromSdl(SDL_Keycode keycode, SDL_Scancode scancode);

// The Windows-1252 bytes of UTF-8 text; characters without one are dropped.
std::vector<uint8_t> Windows1252FromUtf8(std::string_view utf8);

// Turns SDL input events into messages. It remembers the held mouse
// buttons, which SDL's button events don't carry.
class EventTranslator {
 public:
  // The messages for one event, in order; none for events that aren't input.
  std::vector<AppMessage> Translate(const SDL_Event& event);

 private:
  void Key(const SDL_KeyboardEvent& key, bool down, std::vector<AppMessage>& out) const;
  AppMessage Mouse(MessageType type, int32_t x, int32_t y) const;

  uint32_t m_heldButtons = 0;
  SDL_Keymod m_mods = KMOD_NONE;
};

// Listeners that see every SDL event the main loop takes from the queue, before
// it is turned into messages (for the other platform parts: game controllers,
// for instance). Returns an id for RemoveSdlEventListener.
using SdlEventListener = std::function<void(const SDL_Event&)>;
int AddSdlEventListener(SdlEventListener listener);
void RemoveSdlEventListener(int id);
void NotifySdlEventListeners(const SDL_Event& event);

}  // namespace platform::app
