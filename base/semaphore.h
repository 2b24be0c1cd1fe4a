// A counting semaphore private to this process, and a scoped guard that uses
// one as a mutex.
#ifndef BASE_SEMAPHORE_H_
#define BASE_SEMAPHORE_H_

#include <semaphore.h>

class Semaphore {
 public:
  // Initialises the semaphore with `initialValue`, shared by the threads of
  // this process only. With a value up to SEM_VALUE_MAX the platform cannot
  // refuse this, so construction has no failure path.
  explicit Semaphore(unsigned int initialValue);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Blocks until the value is above zero, then decrements it. A wait cut short
  // by a signal is resumed, so Wait returns only with the semaphore taken.
  void Wait();
  // Increments the value, waking one waiter.
  void Post();

 private:
  sem_t handle;
};

// Takes the semaphore for the lifetime of the guard and releases it on every
// way out of the scope, exceptions included.
class SemaphoreLock {
 public:
  explicit SemaphoreLock(Semaphore* held) : semaphore(held) {
    held->Wait();
  }
  ~SemaphoreLock() { semaphore->Post(); }
  SemaphoreLock(const SemaphoreLock&) = delete;
  SemaphoreLock& operator=(const SemaphoreLock&) = delete;

 private:
  Semaphore* semaphore;
};

#endif  // BASE_SEMAPHORE_H_
