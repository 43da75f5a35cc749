#pragma once

namespace platform::sys {

// Number of processors this process may run on (its affinity mask), at least 1.
int ProcessorCount();

}  // namespace platform::sys
