/* This machine's floor for an installation: only the system calls that a
 * durable installation cannot do without, on data already in memory (no
 * kit, no decompression, no progress, no journal).
 *
 *   install_floor MODE DIR COUNT SIZE
 *
 * Files dirNNNN/fileNNN.txt (100 per directory) of SIZE bytes each under
 * DIR. Modes:
 *   plain    what tar does: open, write, set the time, close; no sync.
 *   fresh    the two phases into an empty DIR: every file written under a
 *            temporary name beside its target (open, write, set the time,
 *            close), one syncfs, every temporary renamed to its target, one
 *            syncfs.
 *   upgrade  the same over an existing tree of the same names, each
 *            original first linked into DIR/.keep/ (its deletion is left to
 *            a later process, as the installer does).
 * Prints "ms TOTAL write W sync1 S1 rename R sync2 S2" (milliseconds). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void die(const char *what, const char *path) {
  perror(path ? path : what);
  exit(1);
}

static void write_file(int dirfd, const char *name, const char *data,
                       size_t size, int flags) {
  int fd = openat(dirfd, name, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) die("open", name);
  size_t done = 0;
  while (done < size) {
    size_t chunk = size - done > (1 << 20) ? (1 << 20) : size - done;
    ssize_t got = write(fd, data + done, chunk);
    if (got <= 0) die("write", name);
    done += (size_t)got;
  }
  struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
  if (futimens(fd, times) != 0) die("futimens", name);
  if (close(fd) != 0) die("close", name);
}

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: install_floor plain|fresh|upgrade DIR COUNT SIZE\n");
    return 2;
  }
  const char *mode = argv[1];
  const char *root = argv[2];
  long count = atol(argv[3]);
  size_t size = (size_t)atol(argv[4]);
  int plain = strcmp(mode, "plain") == 0;
  int upgrade = strcmp(mode, "upgrade") == 0;
  /* Varied bytes: each file starts at another offset of a larger block. */
  size_t span = size + 65536;
  char *data = malloc(span);
  if (data == NULL) die("malloc", NULL);
  for (size_t i = 0; i < span; ++i) data[i] = "abcdefghijklmnop"[(unsigned)(i * 2654435761u) >> 28];

  double start = now_ms();
  int rootfd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootfd < 0) die("open", root);
  int keepfd = -1;
  if (upgrade) {
    mkdirat(rootfd, ".keep", 0700);
    keepfd = openat(rootfd, ".keep", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (keepfd < 0) die("open", ".keep");
  }
  char name[64], temp[64];
  int dirfd = -1, keepdirfd = -1;
  for (long i = 0; i < count; ++i) {
    if (i % 100 == 0) {
      if (dirfd >= 0) close(dirfd);
      if (keepdirfd >= 0) close(keepdirfd);
      snprintf(name, sizeof name, "dir%04ld", i / 100);
      mkdirat(rootfd, name, 0755);
      dirfd = openat(rootfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dirfd < 0) die("open", name);
      if (upgrade) {
        mkdirat(keepfd, name, 0700);
        keepdirfd = openat(keepfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (keepdirfd < 0) die("open", name);
      }
    }
    snprintf(name, sizeof name, "file%03ld.txt", i % 100);
    const char *bytes = data + (size_t)(i * 977) % 65536;
    if (plain) {
      write_file(dirfd, name, bytes, size, O_TRUNC);
      continue;
    }
    if (upgrade && linkat(dirfd, name, keepdirfd, name, 0) != 0) die("link", name);
    snprintf(temp, sizeof temp, ".t%03ld", i % 100);
    write_file(dirfd, temp, bytes, size, O_EXCL);
  }
  double written = now_ms();
  if (!plain && syncfs(rootfd) != 0) die("syncfs", root);
  double synced = now_ms();
  if (!plain) {
    for (long i = 0; i < count; ++i) {
      if (i % 100 == 0) {
        if (dirfd >= 0) close(dirfd);
        snprintf(name, sizeof name, "dir%04ld", i / 100);
        dirfd = openat(rootfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0) die("open", name);
      }
      snprintf(name, sizeof name, "file%03ld.txt", i % 100);
      snprintf(temp, sizeof temp, ".t%03ld", i % 100);
      if (renameat(dirfd, temp, dirfd, name) != 0) die("rename", temp);
    }
  }
  double renamed = now_ms();
  if (!plain && syncfs(rootfd) != 0) die("syncfs", root);
  double end = now_ms();
  printf("ms %.1f write %.1f sync1 %.1f rename %.1f sync2 %.1f\n", end - start,
         written - start, synced - written, renamed - synced, end - renamed);
  return 0;
}
