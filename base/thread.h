// One joinable platform thread.
#ifndef BASE_THREAD_H_
#define BASE_THREAD_H_

#include <pthread.h>

// The function a thread runs, with the context given to Thread::Start.
typedef void (*ThreadBody)(void* context);

class Thread {
 public:
  Thread() = default;
  // Waits for a started thread to end (see Join).
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits for a thread that an earlier Start left running, prepares default
  // thread attributes and creates a thread running body(context). Returns -1
  // when the attributes could not be prepared, otherwise the result of the
  // creation: 0 when the thread runs, else the platform's error number (an
  // errno value; PosixError turns it into a result code). Call from one
  // thread only, never from the started thread itself.
  int Start(ThreadBody body, void* context);

  // Waits until the thread started by the last successful Start has ended;
  // returns at once when none is running. Not to be called by the thread
  // itself.
  void Join();

 private:
  static void* Trampoline(void* self);

  pthread_t id{};
  bool joinable = false;
  ThreadBody body = nullptr;
  void* context = nullptr;
};

#endif  // BASE_THREAD_H_
