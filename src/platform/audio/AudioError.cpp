/*
 * Keeps the latest failure reason separately for each thread: a failing path records and returns
 * in one statement through Fail, and LastError must be called on that same thread to see the text.
 */
#include "platform/audio/AudioError.h"

namespace platform::audio {
namespace {
// Being per thread, it needs no lock; nothing here clears it, so an old reason outlasts later
// successes.
thread_local std::string t_lastError;
}

Result Fail(Result r, std::string reason) {
  t_lastError = std::move(reason);
  return r;
}

// Returns a copy, which a later Fail cannot change.
std::string LastError() { return t_lastError; }

const char* ResultName(Result r) {
  switch (r) {
    case kOk: return "kOk";
    case kErrFail: return "kErrFail";
    case kErrNotInitialized: return "kErrNotInitialized";
    case kErrAlreadyInitialized: return "kErrAlreadyInitialized";
    case kErrInvalidArgument: return "kErrInvalidArgument";
    case kErrFileNotFound: return "kErrFileNotFound";
    case kErrReadFailed: return "kErrReadFailed";
    case kErrInvalidData: return "kErrInvalidData";
    case kErrUnsupportedFormat: return "kErrUnsupportedFormat";
    case kErrStaleHandle: return "kErrStaleHandle";
    case kErrInvalidCueIndex: return "kErrInvalidCueIndex";
    case kErrNoWaveBank: return "kErrNoWaveBank";
    case kErrInvalidState: return "kErrInvalidState";
    case kErrInvalidVariable: return "kErrInvalidVariable";
    case kErrInvalidCategory: return "kErrInvalidCategory";
    case kErrOutOfInstances: return "kErrOutOfInstances";
    case kErrWrongOutput: return "kErrWrongOutput";
    // A new code without a case lands here: 1 gives "success", 0x8AD00010 is negative and gives
    // "unknown failure".
    default: return r >= 0 ? "success" : "unknown failure";
  }
}

}  // namespace platform::audio
