// A small tmpfs mounted for one test, for runs as root; the destructor always
// unmounts it (lazily, so that a file a test left open cannot keep it).
#ifndef BASE_TESTING_SCOPED_TMPFS_H_
#define BASE_TESTING_SCOPED_TMPFS_H_

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

class ScopedTmpfs {
 public:
  // Mounts a tmpfs of `bytes` on a fresh directory under /tmp when the process
  // may mount; Mounted() tells whether it did.
  explicit ScopedTmpfs(uint64_t bytes) {
    char name[] = "/tmp/tmpfs_test_XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    path = name;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted = geteuid() == 0 &&
              mount("tmpfs", name, "tmpfs", 0, options.c_str()) == 0;
  }
  ~ScopedTmpfs() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
    if (!path.empty()) rmdir(path.c_str());
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool Mounted() const { return mounted; }
  // The mount point, without a trailing slash.
  const std::string& Path() const { return path; }

 private:
  std::string path;
  bool mounted = false;
};

#endif  // BASE_TESTING_SCOPED_TMPFS_H_
