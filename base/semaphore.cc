/*
 * Forwards to an unnamed POSIX semaphore; the zero passed to sem_init keeps it within this
 * process.
 */
#include "base/semaphore.h"

#include <errno.h>

Semaphore::Semaphore(unsigned int initialValue) {
  sem_init(&handle, 0, initialValue);
}

Semaphore::~Semaphore() { sem_destroy(&handle); }

void Semaphore::Wait() {
  while (sem_wait(&handle) != 0 && errno == EINTR) {
  }
}

void Semaphore::Post() { sem_post(&handle); }
