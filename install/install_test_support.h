// Fixtures shared by the installation engine's tests: scratch directories,
// files with chosen times and modes, snapshots of whole trees, small kits and
// a recorder of the statuses a channel receives.
#ifndef INSTALL_INSTALL_TEST_SUPPORT_H_
#define INSTALL_INSTALL_TEST_SUPPORT_H_

#include <stdint.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/scratch_test_util.h"
#include "base/text_string.h"
#include "install/fault_injecting_file_system.h"

class KitArchive;
class ProgressChannel;

// Platform seconds of 2001-09-09 01:46:40 UTC, a convenient whole time.
constexpr int64_t kSomeSeconds = 1000000000;
// The file time of platform second `seconds`, plus `extra` 100 ns units.
FileTime FileTimeOf(int64_t seconds, uint64_t extra = 0);

// Creates the file at `path` (its directory must exist) with `content`,
// permission bits `mode` and modification time `seconds`. Aborts the test
// program on failure.
void WriteFileAt(const std::string& path, const std::string& content,
                 mode_t mode, int64_t seconds);
void MakeDirAt(const std::string& path, mode_t mode);
// Modification time of `path` itself (whole seconds).
int64_t ModificationSeconds(const std::string& path);
// The permission bits of `path` itself.
mode_t ModeOf(const std::string& path);

// Everything about one node of a tree that an installation may change.
struct TreeNode {
  char type;  // 'd', 'f' or 'l'
  mode_t mode;
  // Modification time with nanoseconds; 0 for directories, whose times any
  // added and removed entry changes.
  int64_t mtimeSeconds;
  long mtimeNanoseconds;
  // File content or link target.
  std::string content;
  bool operator==(const TreeNode& other) const;
};
// Relative path -> node for everything under `root`, links not followed.
typedef std::map<std::string, TreeNode> TreeSnapshot;
TreeSnapshot SnapshotTree(const std::string& root);
// Readable difference of two snapshots, empty when they are equal.
std::string DescribeDifference(const TreeSnapshot& before,
                               const TreeSnapshot& after);
// Names in `dir` that begin with `prefix`.
std::vector<std::string> NamesStartingWith(const std::string& dir,
                                           const std::string& prefix);

// One file of a test kit.
struct TestKitEntry {
  std::u16string name;  // backslash-separated
  FileTime time;
  std::string data;
};
// Writes a single-product kit holding `entries` at `path`.
void WriteTestKit(const std::string& path,
                  const std::vector<TestKitEntry>& entries);
// Writes the kit into `scratchDir` and unpacks it into `archive`; aborts on
// failure.
void UnpackTestKit(const std::string& scratchDir,
                   const std::vector<TestKitEntry>& entries,
                   KitArchive* archive);

struct Status {
  ResultCode code;
  std::string text;
  int percent;
};

// Records every status posted to a channel, through its notifier.
class StatusRecorder {
 public:
  explicit StatusRecorder(ProgressChannel* channel);
  ~StatusRecorder();
  StatusRecorder(const StatusRecorder&) = delete;
  StatusRecorder& operator=(const StatusRecorder&) = delete;
  const std::vector<Status>& Statuses() const { return statuses; }
  // Called with each status once it is recorded (on the posting thread).
  void SetHook(void (*hook)(const Status& status, void* context),
               void* context);

 private:
  static void Notify(void* self);
  ProgressChannel* channel;
  std::vector<Status> statuses;
  void (*hook)(const Status& status, void* context) = nullptr;
  void* hookContext = nullptr;
};

// Passes everything on, but first calls `before` with the path of the
// backup directory (ending with a slash) whose backup tree the job is about
// to delete.
class BackupDeletionWatcher : public FaultInjectingFileSystem {
 public:
  BackupDeletionWatcher(InstallFileSystem* inner,
                        std::function<void(const std::string&)> onDeletion)
      : FaultInjectingFileSystem(inner), before(std::move(onDeletion)) {}
  ResultCode RemoveTree(const TextString& path) override;

 private:
  std::function<void(const std::string&)> before;
};

// Waits, at most about 30 seconds, until nobody holds the lock of the
// directory `dir` (a detached clean-up has ended); false on a timeout or
// when the directory cannot be opened.
bool WaitUntilUnlocked(const std::string& dir);

// A process that stops itself (SIGSTOP) at a point of a test's choosing,
// after writing its id to a file: a detached clean-up held at a gate while
// the test looks at what waits for it. A process still held when the object
// goes is killed.
class HeldProcess {
 public:
  explicit HeldProcess(std::string pidFile)
      : idFile(std::move(pidFile)), creator(getpid()) {}
  ~HeldProcess() { Kill(); }
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;

  // What the process calls at the gate: writes its id, then stops. Called
  // in the process that made this object, it does nothing, and
  // WaitUntilHeld fails.
  void StopHere() const;
  // Waits, at most about 30 seconds, until the process has stopped at the
  // gate; false otherwise.
  bool WaitUntilHeld();
  // Lets it go on (SIGCONT), or ends it (SIGKILL, also before it was seen
  // held); either way the object forgets it.
  void Release();
  void Kill();

 private:
  std::string idFile;
  pid_t creator;
  pid_t pid = 0;
  bool done = false;
};

// A small tmpfs mounted for one test; needs root.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& mountPoint, const char* size)
      : dir(mountPoint) {
    MakeDirAt(dir, 0755);
    std::string options = std::string("size=") + size;
    mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted) umount2(dir.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted; }

 private:
  std::string dir;
  bool mounted = false;
};

// A journal as the engine writes it: its header and `records`, each given
// as its kind and relative path.
std::string JournalText(
    const std::vector<std::pair<char, std::string>>& records);
// One record as the engine writes it, without its terminator when `whole`
// is false (as a crash leaves the last one).
std::string JournalRecordText(char kind, const std::string& path,
                              bool whole = true);

#endif  // INSTALL_INSTALL_TEST_SUPPORT_H_
