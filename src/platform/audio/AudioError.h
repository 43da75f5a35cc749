#pragma once

#include <string>

#include "platform/audio/AudioEngine.h"

namespace platform::audio {

// Records the reason of a failure for LastError() on this thread and returns r.
Result Fail(Result r, std::string reason);

}  // namespace platform::audio
