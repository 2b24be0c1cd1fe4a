/*
 * Exercises the file operations against real files, pipes, devices and small mounted file systems,
 * checking both the returned code and what FileLastResult reports afterwards. Most tests prepare a
 * file in the fixture's scratch directory, act on it through the handle functions, then read it
 * back by path to see what reached the file. Outputs are often preset to odd values, so a check
 * can tell "written" from "left alone". Some tests change process-wide state, such as the umask or
 * the file size limit, and put it back before going on. Cases that need a mounted tmpfs are left
 * out when the mount is not available.
 */
#include "base/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "base/scoped_file.h"
#include "base/scratch_test_util.h"
#include "base/testing/scoped_tmpfs.h"

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  // Opens `name` in the scratch directory or fails the test.
  FileHandle Open(const std::string& name, uint32_t access,
                  uint32_t disposition) {
    // Preset because FileOpen leaves the handle untouched on failure, so a failed open returns
    // kNoFile. The check below is an EXPECT because a fatal ASSERT can only be used in a function
    // returning void.
    FileHandle handle = kNoFile;
    EXPECT_EQ(RESULT_OK, FileOpen(Text(scratch.Path(name)), access, 0,
                                  disposition, &handle, ATTRIBUTE_NORMAL));
    return handle;
  }

  ScratchDirectory scratch;
};

TEST(FileIoErrorTest, PosixErrorMapping) {
  EXPECT_EQ(RESULT_NOT_FOUND, PosixError(ENOENT));
  EXPECT_EQ(RESULT_DISK_FULL, PosixError(ENOSPC));
  EXPECT_EQ(RESULT_DISK_FULL, PosixError(EDQUOT));
  EXPECT_EQ(RESULT_ACCESS_DENIED, PosixError(EACCES));
  EXPECT_EQ(RESULT_ACCESS_DENIED, PosixError(EPERM));
  EXPECT_EQ(RESULT_NOT_SAME_DEVICE, PosixError(EXDEV));
  EXPECT_EQ(RESULT_WRITE_PROTECTED, PosixError(EROFS));
  EXPECT_EQ(RESULT_ALREADY_EXISTS, PosixError(EEXIST));
  // EBADF has no case of its own. This default is what later tests see when they read or write
  // through a handle opened for the other direction.
  EXPECT_EQ(RESULT_BAD_PARAMETER, PosixError(EBADF));
  EXPECT_EQ(RESULT_BAD_PARAMETER, PosixError(EINTR));
  // Error 0 stands for a short write that set no errno, and it must not turn into RESULT_OK.
  EXPECT_EQ(RESULT_BAD_PARAMETER, PosixError(0));
}

TEST_F(FileIoTest, OpenDispositions) {
  const TextString missing = Text(scratch.Path("missing"));
  // The same variable goes through the failing opens below; it must still be kNoFile after the
  // first one, as a failure writes nothing to it.
  FileHandle handle = kNoFile;
  EXPECT_EQ(RESULT_NOT_FOUND,
            FileOpen(missing, ACCESS_READ, 0, DISPOSITION_OPEN, &handle, 0));
  EXPECT_EQ(kNoFile, handle);
  EXPECT_EQ(static_cast<int32_t>(RESULT_NOT_FOUND), FileLastResult());
  EXPECT_EQ(RESULT_NOT_FOUND, FileOpen(missing, ACCESS_READ | ACCESS_WRITE, 0,
                                       DISPOSITION_TRUNCATE, &handle, 0));
  // 99 is no known disposition, so it adds no open flag and the file has to exist, even for
  // writing.
  EXPECT_EQ(RESULT_NOT_FOUND,
            FileOpen(missing, ACCESS_WRITE, 0, 99, &handle, 0));
  // None of the opens so far may have created the file as a side effect.
  EXPECT_FALSE(PathExists(scratch.Path("missing")));
  EXPECT_EQ(RESULT_BAD_PARAMETER,
            FileOpen(missing, ACCESS_READ, 0, DISPOSITION_CREATE, nullptr, 0));

  // A missing parent directory is "not found" as well; a parent that is a
  // regular file is another error.
  ASSERT_TRUE(WriteWholeFile(scratch.Path("plain"), "x"));
  // The parent directory `no` does not exist. DISPOSITION_CREATE creates only the last component
  // of the path, so the open still fails.
  EXPECT_EQ(RESULT_NOT_FOUND,
            FileOpen(Text(scratch.Path("no/such")), ACCESS_WRITE, 0,
                     DISPOSITION_CREATE, &handle, 0));
  EXPECT_EQ(RESULT_NOT_A_DIRECTORY,
            FileOpen(Text(scratch.Path("plain/child")), ACCESS_WRITE, 0,
                     DISPOSITION_CREATE, &handle, 0));

  // Creation: empty, 0660 less the umask.
  const mode_t oldMask = umask(022);
  // The umask belongs to the whole process, so it is 022 just for this one open and then restored.
  // 0660 less 022 leaves the 0640 checked below.
  handle = Open("created", ACCESS_READ | ACCESS_WRITE, DISPOSITION_CREATE);
  umask(oldMask);
  ASSERT_NE(kNoFile, handle);
  EXPECT_EQ(RESULT_OK, FileClose(handle));
  struct stat status;
  ASSERT_EQ(0, stat(scratch.Path("created").c_str(), &status));
  EXPECT_EQ(0u, static_cast<unsigned>(status.st_size));
  EXPECT_EQ(0640u, status.st_mode & 0777u);

  // A successful call resets the last result.
  EXPECT_EQ(RESULT_NOT_FOUND,
            FileOpen(missing, ACCESS_READ, 0, DISPOSITION_OPEN, &handle, 0));
  // The failing open just before leaves RESULT_NOT_FOUND behind; without it, the 0 expected next
  // would not show that a success resets the last result.
  handle = Open("created", ACCESS_READ, DISPOSITION_OPEN);
  EXPECT_EQ(0, FileLastResult());
  FileClose(handle);

  // Truncate empties an existing file.
  ASSERT_TRUE(WriteWholeFile(scratch.Path("full"), "0123456789"));
  handle = Open("full", ACCESS_WRITE, DISPOSITION_TRUNCATE);
  FileClose(handle);
  EXPECT_EQ("", ReadWholeFile(scratch.Path("full")));
}

TEST_F(FileIoTest, AccessMaskChoosesOpenMode) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("data"), "abc"));
  char buffer[4];
  uint32_t count = 0;

  // The extra bits 0x1234 match neither access flag and must not change the mode.
  FileHandle readOnly = Open("data", ACCESS_READ | 0x1234, DISPOSITION_OPEN);
  EXPECT_EQ(RESULT_BAD_PARAMETER, FileWrite(readOnly, "x", 1, &count));
  FileClose(readOnly);

  FileHandle writeOnly = Open("data", ACCESS_WRITE, DISPOSITION_OPEN);
  // The refused read does not move the position, so the write after it replaces the first byte and
  // "abc" becomes "xbc".
  EXPECT_EQ(RESULT_BAD_PARAMETER, FileRead(writeOnly, buffer, 3, &count));
  EXPECT_EQ(RESULT_OK, FileWrite(writeOnly, "x", 1, &count));
  FileClose(writeOnly);

  FileHandle both = Open("data", ACCESS_READ | ACCESS_WRITE, DISPOSITION_OPEN);
  // Reads and writes share one position: after three bytes are read it stands at the end, so the
  // "d" is appended.
  EXPECT_EQ(RESULT_OK, FileRead(both, buffer, 3, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ("xbc", std::string(buffer, count));
  EXPECT_EQ(RESULT_OK, FileWrite(both, "d", 1, &count));
  FileClose(both);
  EXPECT_EQ("xbcd", ReadWholeFile(scratch.Path("data")));
}

TEST_F(FileIoTest, CreateDoesNotEmptyAnExistingFile) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("keep"), "0123456789"));
  ASSERT_TRUE(WriteWholeFile(scratch.Path("cut"), "0123456789"));
  uint32_t count = 0;

  // Four bytes are written over the start of ten, and the other six must survive because
  // DISPOSITION_CREATE does not truncate.
  FileHandle handle = Open("keep", ACCESS_WRITE, DISPOSITION_CREATE);
  EXPECT_EQ(RESULT_OK, FileWrite(handle, "abcd", 4, &count));
  EXPECT_EQ(4u, count);
  FileClose(handle);
  EXPECT_EQ("abcd456789", ReadWholeFile(scratch.Path("keep")));

  handle = Open("cut", ACCESS_WRITE, DISPOSITION_CREATE);
  EXPECT_EQ(RESULT_OK, FileWrite(handle, "abcd", 4, &count));
  // The position is 4 after the write, so this cuts off the old tail that the first half of the
  // test saw kept.
  EXPECT_EQ(RESULT_OK, FileTruncate(handle));
  FileClose(handle);
  EXPECT_EQ("abcd", ReadWholeFile(scratch.Path("cut")));
}

TEST_F(FileIoTest, ReadStopsAtTheEndOfTheFile) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("sixty"), std::string(60, 'r')));
  FileHandle handle = Open("sixty", ACCESS_READ, DISPOSITION_OPEN);
  ASSERT_EQ(20u, FileSeek(handle, 20, SEEK_ORIGIN_START));
  char buffer[100];
  // Preset to a value no read here can produce, which shows that FileRead sets the count itself.
  uint32_t count = 1234;
  EXPECT_EQ(RESULT_OK, FileRead(handle, buffer, 100, &count));
  // 60 bytes less the 20 skipped leave 40, although 100 were asked for.
  EXPECT_EQ(40u, count);
  // At the end of the file a read is still a success, only with a count of 0.
  EXPECT_EQ(RESULT_OK, FileRead(handle, buffer, 100, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, FileLastResult());
  EXPECT_EQ(RESULT_BAD_PARAMETER, FileRead(handle, buffer, 100, nullptr));
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_PARAMETER), FileLastResult());
  FileClose(handle);
}

// A pipe hands out what has been written so far; FileRead keeps reading
// until the buffer is full or the writer closes its end.
TEST_F(FileIoTest, ReadLoopsOverShortPlatformReads) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  // Writes 15 bytes in three groups of five. The pauses make it likely that the reader finds the
  // pipe holding fewer bytes than it wants and has to loop.
  std::thread writer([&ends] {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(5, write(ends[1], "01234", 5));
      usleep(20000);
    }
    // The second FileRead below asks for more than is left and ends only when the write end is
    // closed; without this it would wait without end.
    close(ends[1]);
  });
  char buffer[64];
  uint32_t count = 0;
  EXPECT_EQ(RESULT_OK, FileRead(ends[0], buffer, 12, &count));
  // Two whole groups and two bytes of the third make 12, which leaves "234" in the pipe for the
  // next read.
  EXPECT_EQ(12u, count);
  EXPECT_EQ("012340123401", std::string(buffer, count));
  EXPECT_EQ(RESULT_OK, FileRead(ends[0], buffer, sizeof buffer, &count));
  EXPECT_EQ(3u, count);
  writer.join();
  close(ends[0]);
}

// The relative seeks build on one another: 1230 comes from four before the end, and 30 back from
// there is 1200. Their order therefore matters.
TEST_F(FileIoTest, SeekOrigins) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("sized"), std::string(1234, 's')));
  FileHandle handle = Open("sized", ACCESS_READ, DISPOSITION_OPEN);
  EXPECT_EQ(1234u, FileSeek(handle, 0, SEEK_ORIGIN_END));
  EXPECT_EQ(1230u, FileSeek(handle, -4, SEEK_ORIGIN_END));
  EXPECT_EQ(1230u, FileSeek(handle, 0, SEEK_ORIGIN_CURRENT));
  EXPECT_EQ(1200u, FileSeek(handle, -30, SEEK_ORIGIN_CURRENT));
  EXPECT_EQ(10u, FileSeek(handle, 10, 7));  // unknown origins seek from start
  EXPECT_EQ(5u, FileSeek(handle, 5, SEEK_ORIGIN_START));

  // Before the start: fails and leaves the position alone.
  EXPECT_EQ(kSeekFailed, FileSeek(handle, -6, SEEK_ORIGIN_CURRENT));
  // From 5, six bytes back would be -1. The platform refuses that with EINVAL, which maps to the
  // default code.
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_PARAMETER), FileLastResult());
  EXPECT_EQ(5u, FileSeek(handle, 0, SEEK_ORIGIN_CURRENT));
  EXPECT_EQ(0, FileLastResult());
  FileClose(handle);
}

TEST_F(FileIoTest, OperationsOnNoFile) {
  char buffer[8] = {};
  uint32_t count = 77;
  // A recognisable value: FileGetTimes gets this variable for all three outputs and must leave it
  // at 5 when the handle is refused.
  FileTime time = 5;

  EXPECT_EQ(kSeekFailed, FileSeek(kNoFile, 0, SEEK_ORIGIN_END));
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_HANDLE), FileLastResult());
  EXPECT_EQ(RESULT_BAD_HANDLE, FileTruncate(kNoFile));
  EXPECT_EQ(RESULT_BAD_HANDLE, FileGetTimes(kNoFile, &time, &time, &time));
  EXPECT_EQ(5u, time);
  // The time passed is not null, so the refusal can only come from the handle.
  EXPECT_EQ(RESULT_BAD_HANDLE, FileSetTimes(kNoFile, nullptr, nullptr, &time));
  EXPECT_EQ(RESULT_BAD_HANDLE, FileWrite(kNoFile, buffer, 8, &count));
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_HANDLE), FileLastResult());
  EXPECT_EQ(RESULT_BAD_HANDLE, FileReadAt(kNoFile, 0, buffer, 8, &count));
  // Read and close hand -1 to the platform, which reports a bad descriptor.
  EXPECT_EQ(RESULT_BAD_PARAMETER, FileRead(kNoFile, buffer, 8, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(RESULT_BAD_PARAMETER, FileClose(kNoFile));
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_PARAMETER), FileLastResult());

  // A successful close leaves the last result as it was.
  ASSERT_TRUE(WriteWholeFile(scratch.Path("closed"), ""));
  FileHandle handle = Open("closed", ACCESS_READ, DISPOSITION_OPEN);
  // Opening the file has just reset the last result, so this failing seek puts a code there for
  // the close to leave alone.
  EXPECT_EQ(kSeekFailed, FileSeek(kNoFile, 0, SEEK_ORIGIN_START));
  EXPECT_EQ(RESULT_OK, FileClose(handle));
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_HANDLE), FileLastResult());
}

TEST_F(FileIoTest, WriteReportsShortAndFailedWrites) {
  uint32_t count = 99;
  FileHandle handle = kNoFile;
  // Writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
  ASSERT_EQ(RESULT_OK, FileOpen(u"/dev/full", ACCESS_WRITE, 0, DISPOSITION_OPEN,
                                &handle, 0));
  EXPECT_EQ(RESULT_DISK_FULL, FileWrite(handle, "abc", 3, &count));
  // The count was 99, so the 0 shows that a failed write sets it too.
  EXPECT_EQ(0u, count);
  EXPECT_EQ(RESULT_BAD_PARAMETER, FileWrite(handle, "abc", 3, nullptr));
  FileClose(handle);

  // A file size limit makes the platform write only part of the buffer.
  handle = Open("limited", ACCESS_WRITE, DISPOSITION_CREATE);
  struct rlimit oldLimit;
  // The old limit is kept so that it can be put back; only the soft limit is lowered, which an
  // unprivileged process may raise again.
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &oldLimit));
  struct rlimit limit = oldLimit;
  limit.rlim_cur = 4;
  // Going past the file size limit can raise SIGXFSZ, whose default action ends the process, so it
  // is ignored while the limit is in force.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
  // The limit of 4 lets the platform take "0123" and report 4 without an error. errno stays 0 and
  // maps to RESULT_BAD_PARAMETER. The result is held until the limit is restored, because the
  // limit applies to every file this process writes.
  const ResultCode result = FileWrite(handle, "0123456789", 10, &count);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(RESULT_BAD_PARAMETER, result);
  EXPECT_EQ(4u, count);
  FileClose(handle);
  EXPECT_EQ("0123", ReadWholeFile(scratch.Path("limited")));
}

TEST(FileTimeTest, Conversions) {
  // 11644473600 seconds times 10000000 units: the Unix epoch expressed as a file time.
  EXPECT_EQ(116444736000000000ULL, FileTimeFromPlatformSeconds(0));
  EXPECT_EQ(116444736010000000ULL, FileTimeFromPlatformSeconds(1));
  EXPECT_EQ(116444735990000000ULL, FileTimeFromPlatformSeconds(-1));
  // The earliest time the type can hold, where the sum before the multiplication is exactly 0.
  EXPECT_EQ(0ULL, FileTimeFromPlatformSeconds(-11644473600LL));
  EXPECT_EQ(0, FileTimeToPlatformSeconds(116444736000000000ULL));
  // One unit short of a full second still counts as second 0; the next value up is second 1.
  EXPECT_EQ(0, FileTimeToPlatformSeconds(116444736009999999ULL));
  EXPECT_EQ(1, FileTimeToPlatformSeconds(116444736010000000ULL));
  // One unit before the epoch belongs to second -1, so the conversion rounds down and not towards
  // zero.
  EXPECT_EQ(-1, FileTimeToPlatformSeconds(116444735999999999ULL));
  // Past 2038 the platform's 64-bit time keeps the seconds.
  EXPECT_EQ(4102444800LL, FileTimeToPlatformSeconds(
                              FileTimeFromPlatformSeconds(4102444800LL)));
}

TEST_F(FileIoTest, GetAndSetTimes) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("timed"), "t"));
  const struct timeval epoch[2] = {{0, 0}, {0, 0}};
  // Starts both settable times at a known value, so the test can predict what FileGetTimes
  // returns.
  ASSERT_EQ(0, utimes(scratch.Path("timed").c_str(), epoch));
  FileHandle handle =
      Open("timed", ACCESS_READ | ACCESS_WRITE, DISPOSITION_OPEN);

  FileTime change = 0, access = 0, modification = 0;
  EXPECT_EQ(RESULT_OK, FileGetTimes(handle, &change, &access, &modification));
  EXPECT_EQ(116444736000000000ULL, access);
  EXPECT_EQ(116444736000000000ULL, modification);
  // utimes cannot set the status-change time. Calling it updates that time to the present, so only
  // a lower bound can be checked.
  EXPECT_GT(change, 116444736000000000ULL);  // the status changed just now
  EXPECT_EQ(RESULT_OK, FileGetTimes(handle, nullptr, nullptr, &modification));

  // Sub-second parts are dropped; the access time follows the write time.
  const FileTime written = FileTimeFromPlatformSeconds(1700000000) + 9999999;
  // Goes in as creation and access time. If either were used, the times read back would not be
  // 1700000000.
  const FileTime ignored = 42;
  EXPECT_EQ(RESULT_OK, FileSetTimes(handle, &ignored, &ignored, &written));
  struct stat status;
  ASSERT_EQ(0, stat(scratch.Path("timed").c_str(), &status));
  EXPECT_EQ(1700000000, status.st_mtime);
  EXPECT_EQ(1700000000, status.st_atime);
  // The 9999999 units added above are just under one second, and none of them may reach the file.
  EXPECT_EQ(0, status.st_mtim.tv_nsec);
  EXPECT_EQ(RESULT_OK, FileGetTimes(handle, nullptr, nullptr, &modification));
  EXPECT_EQ(FileTimeFromPlatformSeconds(1700000000), modification);

  // Just under one second after the epoch, which has to be stored as second 0.
  const FileTime nearEpoch = 116444736009999999ULL;
  EXPECT_EQ(RESULT_OK, FileSetTimes(handle, nullptr, nullptr, &nearEpoch));
  ASSERT_EQ(0, stat(scratch.Path("timed").c_str(), &status));
  EXPECT_EQ(0, status.st_mtime);
  EXPECT_EQ(0, status.st_atime);

  EXPECT_EQ(RESULT_BAD_PARAMETER,
            FileSetTimes(handle, nullptr, nullptr, nullptr));
  EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_PARAMETER), FileLastResult());
  FileClose(handle);
}

TEST_F(FileIoTest, LastResultBelongsToTheCallingThread) {
  FileHandle handle = kNoFile;
  // Leaves a failure on this thread, which the other thread must neither see nor change.
  EXPECT_EQ(RESULT_NOT_FOUND,
            FileOpen(Text(scratch.Path("absent")), ACCESS_READ, 0,
                     DISPOSITION_OPEN, &handle, 0));
  std::thread other([] {
    // A new thread starts with its own last result at RESULT_OK, before it has made any file call.
    EXPECT_EQ(0, FileLastResult());
    EXPECT_EQ(kSeekFailed, FileSeek(kNoFile, 0, 0));
    EXPECT_EQ(static_cast<int32_t>(RESULT_BAD_HANDLE), FileLastResult());
  });
  other.join();
  // Checked after the join, when the other thread has certainly stored its RESULT_BAD_HANDLE, so
  // the two values are shown to be separate.
  EXPECT_EQ(static_cast<int32_t>(RESULT_NOT_FOUND), FileLastResult());
}

}  // namespace

namespace {

TEST_F(FileIoTest, OpenRegularRefusesEverythingElseWithoutWaiting) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("file"), "data"));
  ASSERT_EQ(0, symlink(scratch.Path("file").c_str(),
                       scratch.Path("link").c_str()));
  ASSERT_EQ(0, mkfifo(scratch.Path("fifo").c_str(), 0600));
  ASSERT_EQ(0, mkdir(scratch.Path("dir").c_str(), 0700));
  // Binding the socket is what creates its entry in the scratch directory. Such an entry cannot be
  // opened at all: open fails with ENXIO, so the case below expects the default mapped code and
  // not RESULT_BAD_FILE_TYPE.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof(address.sun_path), "%s",
           scratch.Path("socket").c_str());
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address),
                    sizeof(address)));
  struct Case {
    std::string path;
    ResultCode result;
  } cases[] = {
      {scratch.Path("file"), RESULT_OK},
      {scratch.Path("link"), RESULT_OK},
      // A pipe without a writer: a plain open would wait for ever.
      {scratch.Path("fifo"), RESULT_BAD_FILE_TYPE},
      {scratch.Path("dir"), RESULT_BAD_FILE_TYPE},
      {"/dev/zero", RESULT_BAD_FILE_TYPE},
      {"/dev/null", RESULT_BAD_FILE_TYPE},
      {scratch.Path("socket"), RESULT_BAD_PARAMETER},
      {scratch.Path("missing"), RESULT_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh kNoFile for each case, so a descriptor written by mistake on a refusal shows up.
    FileHandle handle = kNoFile;
    EXPECT_EQ(c.result, FileOpenRegular(Text(c.path), &handle));
    if (c.result != RESULT_OK) {
      EXPECT_EQ(kNoFile, handle);
      EXPECT_EQ(static_cast<int32_t>(c.result), FileLastResult());
      continue;
    }
    char buffer[8];
    uint32_t count = 0;
    // For the link this reads the target's bytes, and it shows that the non-blocking open does not
    // disturb an ordinary read.
    EXPECT_EQ(RESULT_OK, FileRead(handle, buffer, sizeof(buffer), &count));
    EXPECT_EQ("data", std::string(buffer, count));
    FileClose(handle);
  }
  close(listener);
}

TEST_F(FileIoTest, ScopedFileClosesOnEveryWayOut) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("file"), "data"));
  // Declared outside the block so that the descriptor's number can still be probed once the owning
  // object is gone.
  FileHandle first = kNoFile;
  {
    ScopedFile file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(RESULT_OK, FileOpen(Text(scratch.Path("file")), ACCESS_READ, 0,
                                  DISPOSITION_OPEN, file.Receive(), 0));
    first = file.Get();
    // Receiving again closes the file held before.
    FileHandle* slot = file.Receive();
    EXPECT_EQ(kNoFile, *slot);
    // F_GETFD fails with -1 for a closed descriptor. The probe has to come before the next open,
    // which may be given the same number again.
    EXPECT_EQ(-1, fcntl(first, F_GETFD));
    ASSERT_EQ(RESULT_OK, FileOpen(Text(scratch.Path("file")), ACCESS_READ, 0,
                                  DISPOSITION_OPEN, slot, 0));
    // After the move only `moved` owns the descriptor, which must stay open until the block ends
    // and be closed then.
    ScopedFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    first = moved.Get();
    EXPECT_NE(-1, fcntl(first, F_GETFD));
  }
  EXPECT_EQ(-1, fcntl(first, F_GETFD));

  ScopedFile kept(Open("file", ACCESS_READ, DISPOSITION_OPEN));
  // Release gives the descriptor up without closing it: Close on the empty object has nothing to
  // do and succeeds, and the FileClose after it succeeds only because the descriptor is still
  // open.
  const FileHandle released = kept.Release();
  EXPECT_FALSE(kept.IsOpen());
  EXPECT_EQ(RESULT_OK, kept.Close());
  EXPECT_EQ(RESULT_OK, FileClose(released));
}

// Copies between files on the same and on different file systems (or told
// to be on different ones) take the kernel's in-place copy, its page-cache
// copy or the buffered one; each must give the same bytes and stop at the
// end of the source.
TEST_F(FileIoTest, CopyRangeCopiesExactlyTheRange) {
  // 196619 bytes: longer than several 64 KiB blocks and not a multiple of one, so chunk borders
  // and the odd tail are both covered.
  std::string data(3 * 65536 + 11, '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    // The multiplication scatters the values so that neighbouring blocks differ; a chunk copied
    // from the wrong offset would not match.
    data[i] = static_cast<char>((i * 2654435761u) >> 11);
  }
  ASSERT_TRUE(WriteWholeFile(scratch.Path("source"), data));
  ScopedTmpfs other(1 << 20);
  std::vector<std::string> targets = {scratch.Path("target")};
  // Adds a target on another file system, for which the in-place copy may be refused and the later
  // stages take over.
  if (other.Mounted()) targets.push_back(other.Path() + "/target");
  // Runs one round more than there are targets. In that last round `same` is false and a fresh
  // file beside the first target is used, so the in-place copy is skipped although both files
  // share a file system.
  for (size_t t = 0; t <= targets.size(); ++t) {
    const bool same = t < targets.size();
    const std::string target = same ? targets[t] : targets[0] + "-apart";
    SCOPED_TRACE(target + (same ? "" : " (told apart)"));
    ScopedFile from(Open("source", ACCESS_READ, DISPOSITION_OPEN));
    ScopedFile to;
    ASSERT_EQ(RESULT_OK, FileOpen(Text(target), ACCESS_WRITE, 0,
                                  DISPOSITION_CREATE, to.Receive(), 0));
    // Moves the source to a position unrelated to the copied range, so that using or moving it
    // would be noticed.
    ASSERT_EQ(5u, FileSeek(from.Get(), 5, SEEK_ORIGIN_START));
    char buffer[1000];
    uint32_t copied = 0;
    // The range from 70000 to 170000 lies wholly within the source. The 1000-byte buffer is far
    // smaller than the range, so a buffered copy would need at least 100 rounds.
    ASSERT_EQ(RESULT_OK, FileCopyRange(from.Get(), 70000, to.Get(), 100000,
                                       buffer, sizeof(buffer), &copied, same));
    EXPECT_EQ(100000u, copied);
    // The source's own position is not used and not moved.
    EXPECT_EQ(5u, FileSeek(from.Get(), 0, SEEK_ORIGIN_CURRENT));
    // Past the end of the source: what there is, then a short count.
    ASSERT_EQ(RESULT_OK,
              FileCopyRange(from.Get(), data.size() - 10, to.Get(), 50, buffer,
                            sizeof(buffer), &copied, same));
    // The range starts 10 bytes before the end, so 10 of the 50 bytes exist; the result is still
    // RESULT_OK.
    EXPECT_EQ(10u, copied);
    // The second copy went on where the first left the target: 100000 + 10.
    EXPECT_EQ(100010u, FileSeek(to.Get(), 0, SEEK_ORIGIN_CURRENT));
    to.Close();
    EXPECT_EQ(data.substr(70000, 100000) + data.substr(data.size() - 10),
              ReadWholeFile(target));
  }
}

TEST_F(FileIoTest, FullFileSystemIsDiskFull) {
  // Room for 64 KiB against 256 KiB of data, so neither the write nor the copy below can fit.
  ScopedTmpfs small(64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  std::string data(256 * 1024, 'x');
  ASSERT_TRUE(WriteWholeFile(scratch.Path("source"), data));
  ScopedFile out;
  ASSERT_EQ(RESULT_OK, FileOpen(Text(small.Path() + "/a"), ACCESS_WRITE, 0,
                                DISPOSITION_CREATE, out.Receive(), 0));
  uint64_t free = 0;
  ASSERT_EQ(RESULT_OK, QueryFreeBytes(out.Get(), &free));
  // Only an upper bound, as the file system may use some of its room for itself.
  EXPECT_LE(free, 64u * 1024u);
  // The first write that does not fit is short; the loop goes on and learns
  // why from the next one.
  EXPECT_EQ(RESULT_DISK_FULL,
            FileWriteAll(out.Get(), data.data(),
                         static_cast<uint32_t>(data.size())));
  EXPECT_EQ(static_cast<int32_t>(RESULT_DISK_FULL), FileLastResult());

  // The file `a` still holds the space it took, so this copy meets a full file system. Whichever
  // stage does the copying, the code has to be the same as for a plain write.
  ScopedFile from(Open("source", ACCESS_READ, DISPOSITION_OPEN));
  ScopedFile copy;
  // Creating the file is expected to succeed even now; it is the data that finds no room.
  ASSERT_EQ(RESULT_OK, FileOpen(Text(small.Path() + "/b"), ACCESS_WRITE, 0,
                                DISPOSITION_CREATE, copy.Receive(), 0));
  char buffer[4096];
  uint32_t copied = 0;
  EXPECT_EQ(RESULT_DISK_FULL,
            FileCopyRange(from.Get(), 0, copy.Get(), 256 * 1024, buffer,
                          sizeof(buffer), &copied));
}

}  // namespace
