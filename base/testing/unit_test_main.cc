// Entry point of the unit test program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The longest any one test may run before it is taken for hung; the
// slowest take seconds, also on a loaded machine.
constexpr int kDefaultLimitSeconds = 300;

// A test that runs past the limit has lost a wake-up or waits at a gate
// nobody opens: the program names it and aborts, so the run fails at once
// instead of stalling until someone notices. SETUP_TEST_TIMEOUT gives
// another limit in seconds (0: none), for a debugger or a slow sanitizer
// build.
class HangWatchdog : public ::testing::EmptyTestEventListener {
 public:
  // Returns once the watching thread waits. Tests fork, and a child that
  // allocates deadlocks if the fork caught another thread holding an
  // allocator lock; a starting thread can (1 run in 150 of the first test
  // under AddressSanitizer), a waiting one does not.
  explicit HangWatchdog(std::chrono::seconds perTest)
      : limit(perTest), thread([this] { Watch(); }) {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [this] { return watching; });
  }
  ~HangWatchdog() override {
    {
      std::lock_guard<std::mutex> hold(mutex);
      stopping = true;
    }
    changed.notify_all();
    thread.join();
  }
  HangWatchdog(const HangWatchdog&) = delete;
  HangWatchdog& operator=(const HangWatchdog&) = delete;

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard<std::mutex> hold(mutex);
    running = std::string(info.test_suite_name()) + "." + info.name();
    deadline = Clock::now() + limit;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> hold(mutex);
    running.clear();
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Watch() {
    std::unique_lock<std::mutex> hold(mutex);
    watching = true;
    changed.notify_all();
    while (!stopping) {
      changed.wait_for(hold, std::chrono::seconds(1));
      if (stopping || running.empty() || Clock::now() < deadline) continue;
      std::fflush(stdout);
      std::fprintf(stderr,
                   "\n%s has run for more than %lld s: taken for hung\n",
                   running.c_str(), static_cast<long long>(limit.count()));
      std::fflush(stderr);
      abort();
    }
  }

  const std::chrono::seconds limit;
  std::mutex mutex;
  std::condition_variable changed;
  bool watching = false;
  bool stopping = false;
  std::string running;
  Clock::time_point deadline;
  std::thread thread;
};

std::chrono::seconds WatchdogLimit() {
  const char* given = getenv("SETUP_TEST_TIMEOUT");
  if (given == nullptr || *given == '\0') {
    return std::chrono::seconds(kDefaultLimitSeconds);
  }
  return std::chrono::seconds(strtol(given, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
  // The text conversions take the locale from the environment when they first
  // run; every test converts in UTF-8, which Debian always has.
  setenv("LC_ALL", "C.UTF-8", 1);
  ::testing::InitGoogleTest(&argc, argv);
  const std::chrono::seconds limit = WatchdogLimit();
  if (limit.count() <= 0) return RUN_ALL_TESTS();
  HangWatchdog watchdog(limit);
  ::testing::TestEventListeners& listeners =
      ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(&watchdog);
  const int result = RUN_ALL_TESTS();
  listeners.Release(&watchdog);
  return result;
}
