/*
 * Translates SDL's power state into the game's source codes; charging and charged count as mains,
 * and an unknown state keeps the defaults.
 */
#include "platform/sys/Power.h"

#include <SDL.h>

namespace platform::sys {

PowerStatus ReadPowerStatus() {
  int seconds = -1;
  int percent = -1;
  PowerStatus status;
  switch (SDL_GetPowerInfo(&seconds, &percent)) {
    case SDL_POWERSTATE_ON_BATTERY:
      status.source = kPowerBattery;
      // SDL leaves -1 here when it can't tell the charge.
      status.batteryPercent = percent;
      break;
    case SDL_POWERSTATE_NO_BATTERY:
    case SDL_POWERSTATE_CHARGING:
    case SDL_POWERSTATE_CHARGED:
      status.source = kPowerMains;
      break;
    default:
      break;
  }
  return status;
}

}  // namespace platform::sys
