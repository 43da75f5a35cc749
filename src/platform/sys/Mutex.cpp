/*
 * Wraps a pthread mutex that asks for priority inheritance and settles for an ordinary one where
 * that is refused.
 */
#include "platform/sys/Mutex.h"

#include <cerrno>
#include <cstdlib>

namespace platform::sys {

Mutex::Mutex() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // Without priority inheritance on this system it is a plain mutex.
  (void)pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  // Creation can fail even after the protocol was accepted, hence the second attempt without it;
  // if that fails too, there is no mutex to run with.
  if (pthread_mutex_init(&m_mutex, &attributes) != 0) {
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
    if (pthread_mutex_init(&m_mutex, &attributes) != 0) std::abort();
  }
  pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }

void Mutex::lock() {
  if (pthread_mutex_lock(&m_mutex) != 0) std::abort();
}

void Mutex::unlock() { pthread_mutex_unlock(&m_mutex); }

bool Mutex::try_lock() { return pthread_mutex_trylock(&m_mutex) == 0; }

}  // namespace platform::sys
