/*
 * Runs a body on a pthread via a static trampoline; `joinable` marks a thread still to be joined,
 * so repeated Join calls are harmless.
 */
#include "base/thread.h"

Thread::~Thread() { Join(); }

int Thread::Start(ThreadBody threadBody, void* threadContext) {
  Join();
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return -1;
  // Set before pthread_create, since the new thread may read both fields immediately.
  body = threadBody;
  context = threadContext;
  int result = pthread_create(&id, &attributes, &Thread::Trampoline, this);
  pthread_attr_destroy(&attributes);
  // After a failed creation `id` is unspecified, so Join must skip it.
  joinable = result == 0;
  return result;
}

void Thread::Join() {
  if (!joinable) return;
  pthread_join(id, nullptr);
  joinable = false;
}

void* Thread::Trampoline(void* self) {
  Thread* thread = static_cast<Thread*>(self);
  thread->body(thread->context);
  return nullptr;
}
