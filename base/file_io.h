// Handle-based file access with result codes, straight over the platform's
// descriptor calls: no buffering, every call goes to the platform.
//
// Every operation except FileClose and FileLastResult sets the last result to
// RESULT_OK on entry; every operation stores its failure code there; read it
// with FileLastResult right after the call. The last result is kept per thread,
// so the user-interface thread and the install worker never see each other's.
//
// Positions and lengths are 32-bit: every file the program handles is below
// 2 GiB.
#ifndef BASE_FILE_IO_H_
#define BASE_FILE_IO_H_

#include <stdint.h>

#include "base/result_codes.h"
#include "base/text_string.h"

// A platform file descriptor; -1 means no file. Owned by whoever opened it,
// released with FileClose.
typedef int32_t FileHandle;
constexpr FileHandle kNoFile = -1;

// Access mask.
constexpr uint32_t ACCESS_READ = 0x80000000u;
constexpr uint32_t ACCESS_WRITE = 0x40000000u;

// Disposition. Any other value behaves like DISPOSITION_OPEN.
// Create the file, which must not exist (RESULT_ALREADY_EXISTS otherwise).
constexpr uint32_t DISPOSITION_CREATE_NEW = 1;
// Open, creating the file when missing; an existing file is not emptied.
constexpr uint32_t DISPOSITION_CREATE = 2;
// The file must exist.
constexpr uint32_t DISPOSITION_OPEN = 3;
// The file must exist and is emptied.
constexpr uint32_t DISPOSITION_TRUNCATE = 5;

// Attributes: accepted by FileOpen and ignored.
constexpr uint32_t ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t ATTRIBUTE_SEQUENTIAL = 0x08000000;

// Seek origins; any other value seeks from the start.
constexpr uint32_t SEEK_ORIGIN_START = 0;
constexpr uint32_t SEEK_ORIGIN_CURRENT = 1;
constexpr uint32_t SEEK_ORIGIN_END = 2;
// What FileSeek returns when it fails.
constexpr uint32_t kSeekFailed = 0xFFFFFFFFu;

// File time: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
typedef uint64_t FileTime;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ULL;

// (seconds + 11644473600) x 10 000 000; sub-second parts are the caller's to
// drop.
FileTime FileTimeFromPlatformSeconds(int64_t seconds);
// value / 10 000 000 - 11644473600 (unsigned division, so the sub-second part
// is dropped).
int64_t FileTimeToPlatformSeconds(FileTime value);

// The one mapping from errno to a result code: ENOENT gives RESULT_NOT_FOUND,
// EACCES and EPERM RESULT_ACCESS_DENIED, EXDEV RESULT_NOT_SAME_DEVICE, EROFS
// RESULT_WRITE_PROTECTED, ENOSPC and EDQUOT (no room left) RESULT_DISK_FULL,
// EEXIST RESULT_ALREADY_EXISTS, EMFILE and ENFILE RESULT_TOO_MANY_OPEN_FILES,
// ENOMEM RESULT_NOT_ENOUGH_MEMORY, ENOTSUP and ENOSYS RESULT_NOT_SUPPORTED,
// ENOTEMPTY RESULT_DIR_NOT_EMPTY, EBUSY and ETXTBSY RESULT_BUSY,
// ENAMETOOLONG RESULT_NAME_TOO_LONG, ENOTDIR RESULT_NOT_A_DIRECTORY, EIO
// RESULT_IO_ERROR, ELOOP RESULT_LINK_LOOP; every other error (EINVAL, EINTR
// among them) RESULT_BAD_PARAMETER.
ResultCode PosixError(int err);

// Opens `path`. Read-write when the mask has both ACCESS_READ and ACCESS_WRITE,
// write-only with ACCESS_WRITE alone, read-only otherwise. DISPOSITION_CREATE
// and DISPOSITION_CREATE_NEW create a missing file with the permission bits
// 0660 less the umask;
// DISPOSITION_TRUNCATE empties an existing file. `shareMode` and `attributes`
// are ignored. On success writes the descriptor to *handle; on failure leaves
// *handle untouched (callers preset it to -1) and returns the mapped errno.
// A null `handle` gives RESULT_BAD_PARAMETER.
ResultCode FileOpen(const TextString& path, uint32_t access, uint32_t shareMode,
                    uint32_t disposition, FileHandle* handle,
                    uint32_t attributes);

// Opens `path` read-only for a reader that needs a regular file (a link to one
// is followed). The open itself never waits: a named pipe without a writer or
// a device opens at once, and anything but a regular file is closed again and
// refused with RESULT_BAD_FILE_TYPE. On success writes the descriptor to
// *handle; on failure leaves it untouched and returns the mapped errno or
// RESULT_BAD_FILE_TYPE. A null `handle` gives RESULT_BAD_PARAMETER.
ResultCode FileOpenRegular(const TextString& path, FileHandle* handle);

// Writes the full 64-bit size of the open file to *size (required); a 32-bit
// seek cannot tell a file of 4 GiB plus a few bytes from a small one. Returns
// RESULT_OK, or the mapped errno with *size unchanged.
ResultCode QueryFileSize(FileHandle handle, uint64_t* size);

// Writes to *bytes (required) how many bytes can still be written to the file
// system holding the open file: the blocks available to unprivileged users
// times the fragment size. Returns RESULT_OK, or the mapped errno with *bytes
// unchanged.
ResultCode QueryFreeBytes(FileHandle handle, uint64_t* bytes);

// Reads up to `length` bytes, looping over short platform reads until the
// length is reached or the file ends; *count receives the bytes read (fewer at
// the end of the file, which is not an error). On a platform error *count
// holds the bytes read before it and the mapped errno is returned (handle -1
// gives RESULT_BAD_PARAMETER). A null `count` gives RESULT_BAD_PARAMETER and
// reads nothing.
ResultCode FileRead(FileHandle handle, void* buffer, uint32_t length,
                    uint32_t* count);

// One platform write of `length` bytes, no loop. *count receives what the
// platform wrote (0 when the write call itself failed). RESULT_OK only when
// all bytes were written; a short or failed write returns the mapped errno.
// Handle -1 gives RESULT_BAD_HANDLE; a null `count` RESULT_BAD_PARAMETER.
ResultCode FileWrite(FileHandle handle, const void* buffer, uint32_t length,
                     uint32_t* count);

// Writes all `length` bytes at the current position, continuing after short
// writes (the platform reports a full disk only on the write after a short
// one). Returns RESULT_OK, or the failing write's mapped errno
// (RESULT_DISK_FULL when there is no room) with an unknown part written.
// Handle -1 gives RESULT_BAD_HANDLE.
ResultCode FileWriteAll(FileHandle handle, const void* buffer, uint32_t length);

// Reads up to `length` bytes at `offset` without using or moving the file's
// position, so it may run beside other users of the same handle. *count
// (required) receives the bytes read, fewer only at the end of the file.
// Returns RESULT_OK or the mapped errno; handle -1 gives RESULT_BAD_HANDLE.
ResultCode FileReadAt(FileHandle handle, uint64_t offset, void* buffer,
                      uint32_t length, uint32_t* count);

// Copies `length` bytes of `from`, starting at `offset` (its position is
// neither used nor moved), to `to` at its position, which advances. The kernel
// copies in place (copy_file_range) where it offers that for the two files,
// else through its page cache (sendfile, across file systems); otherwise the
// bytes go through `buffer` (`bufferSize` bytes, not 0). Without
// `sameFileSystem` (the caller knows the files lie on different ones) the
// in-place copy is not asked for. *copied
// (required) receives the bytes copied: fewer than `length` only when `from`
// ends first, which is not an error here. Returns RESULT_OK or the failing
// call's mapped errno (RESULT_DISK_FULL when the target's file system is
// full).
ResultCode FileCopyRange(FileHandle from, uint64_t offset, FileHandle to,
                         uint32_t length, void* buffer, uint32_t bufferSize,
                         uint32_t* copied, bool sameFileSystem = true);

// Moves the position by the sign-extended `distance` from the origin and
// returns the low 32 bits of the new position. FileSeek(h, 0, 2) gives the
// size, FileSeek(h, 0, 1) the position. On failure returns kSeekFailed with
// the last result RESULT_BAD_HANDLE (handle -1) or the mapped errno, and the
// position is unchanged.
uint32_t FileSeek(FileHandle handle, int32_t distance, uint32_t origin);

// Makes the current position the file's length. Handle -1 gives
// RESULT_BAD_HANDLE; a platform failure the mapped errno.
ResultCode FileTruncate(FileHandle handle);

// ftruncate(2) of the open file to `length` bytes; the mapped errno on
// failure.
ResultCode TruncateFileAt(FileHandle handle, uint64_t length);

// Writes each non-null output: the status-change time (the platform keeps no
// creation time), the last access time and the last modification time, whole
// seconds only. Handle -1 or an unreadable status gives RESULT_BAD_HANDLE and
// leaves the outputs unchanged.
ResultCode FileGetTimes(FileHandle handle, FileTime* changeTime,
                        FileTime* accessTime, FileTime* modificationTime);

// Sets both the access and the modification time of the open file to the
// whole seconds of *lastWriteTime; `creationTime` and `accessTime` are
// ignored. Handle -1 gives RESULT_BAD_HANDLE, a null `lastWriteTime`
// RESULT_BAD_PARAMETER, a failure of the platform call its mapped errno.
ResultCode FileSetTimes(FileHandle handle, const FileTime* creationTime,
                        const FileTime* accessTime,
                        const FileTime* lastWriteTime);

// Closes the handle; a platform failure (including handle -1) returns the
// mapped errno, which is also stored as the last result; a successful close
// leaves the last result as it was.
ResultCode FileClose(FileHandle handle);

// The last result of this thread's most recent file operation.
int32_t FileLastResult();

// Opens `path` write-only for a file made to be handed to other users (a
// kit): an existing file is emptied and keeps its permission bits; a missing
// one is created with 0666 less the umask, as archivers create their output.
// On success writes the descriptor to *handle (required); on failure leaves
// it untouched and returns the mapped errno.
ResultCode FileCreateForSharing(const TextString& path, FileHandle* handle);

#endif  // BASE_FILE_IO_H_
