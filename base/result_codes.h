// Result codes: the one code space of the whole program. Every layer reports
// failures as one of these values, returned by value; 0 is success.
#ifndef BASE_RESULT_CODES_H_
#define BASE_RESULT_CODES_H_

#include <stdint.h>

typedef uint32_t ResultCode;

// The operation succeeded.
constexpr ResultCode RESULT_OK = 0;
// The platform reported "no such file or directory"; also a shell utility
// that ran and reported failure.
constexpr ResultCode RESULT_NOT_FOUND = 2;
// A directory that a tree operation needs does not exist.
constexpr ResultCode RESULT_PATH_NOT_FOUND = 3;
// Too many open files, in this process or the system (EMFILE, ENFILE).
constexpr ResultCode RESULT_TOO_MANY_OPEN_FILES = 4;
// The platform refused the access (EACCES, EPERM).
constexpr ResultCode RESULT_ACCESS_DENIED = 5;
// The file handle is -1, or the status of the open file cannot be read.
constexpr ResultCode RESULT_BAD_HANDLE = 6;
// The system has no memory left for the call (ENOMEM).
constexpr ResultCode RESULT_NOT_ENOUGH_MEMORY = 8;
// The kit's compressed stream or its container is malformed, an entry cannot
// be extracted from it, or an entry's name is refused: it leads outside the
// target directory (".."), names no file, or is not Unicode the locale can
// encode.
constexpr ResultCode RESULT_BAD_DATA = 13;
// A rename or link between two file systems (EXDEV).
constexpr ResultCode RESULT_NOT_SAME_DEVICE = 17;
// The file system is mounted read-only (EROFS).
constexpr ResultCode RESULT_WRITE_PROTECTED = 19;
// The file system or the kernel does not offer the operation (ENOTSUP,
// EOPNOTSUPP, ENOSYS).
constexpr ResultCode RESULT_NOT_SUPPORTED = 50;
// Any other platform error, a missing required output argument, a utility
// that could not be started, or a kit entry whose target is a directory.
constexpr ResultCode RESULT_BAD_PARAMETER = 87;
// The file system has no room left (or the user's quota is used up), or a
// file about to be written would not fit into the free space that is left;
// also the install job's answer, before it changes anything, when the
// entries it would write need more than the template directory's file
// system has available.
constexpr ResultCode RESULT_DISK_FULL = 112;
// A directory that must be empty is not (ENOTEMPTY).
constexpr ResultCode RESULT_DIR_NOT_EMPTY = 145;
// The file or directory is in use (EBUSY, ETXTBSY).
constexpr ResultCode RESULT_BUSY = 170;
// Something already exists under the name (EEXIST).
constexpr ResultCode RESULT_ALREADY_EXISTS = 183;
// A name or a path is longer than the file system allows (ENAMETOOLONG).
constexpr ResultCode RESULT_NAME_TOO_LONG = 206;
// A file that must be a regular file is something else: a directory, a
// named pipe, a device or a socket. Nothing was read from it.
constexpr ResultCode RESULT_BAD_FILE_TYPE = 222;
// A file is larger than the reader accepts for what it must be.
constexpr ResultCode RESULT_FILE_TOO_LARGE = 223;
// A level of the path is not a directory (ENOTDIR).
constexpr ResultCode RESULT_NOT_A_DIRECTORY = 267;
// A temporary file could not be created.
constexpr ResultCode RESULT_CANNOT_WRITE = 1013;
// The device failed to read or write (EIO).
constexpr ResultCode RESULT_IO_ERROR = 1117;
// The user cancelled the installation.
constexpr ResultCode RESULT_CANCELLED = 1223;
// Something the program would obey is not the running user's own, or not
// private to them: a backup directory or journal of another owner, with
// group or other access, or a link where a directory or file must be.
constexpr ResultCode RESULT_NOT_OWNED = 1307;
// A symbolic link below the template directory that another user owns (any
// link but root's own, for root): it is not followed.
constexpr ResultCode RESULT_FOREIGN_LINK = 1920;
// Too many levels of symbolic links (ELOOP).
constexpr ResultCode RESULT_LINK_LOOP = 1921;

// Whether `code` says that nothing is under the name: the name or one of
// its directories is missing (ENOENT), or a level is not a directory
// (ENOTDIR). Every other failed look-up is a failure of its own.
inline bool IsAbsent(ResultCode code) {
  return code == RESULT_NOT_FOUND || code == RESULT_NOT_A_DIRECTORY;
}

#endif  // BASE_RESULT_CODES_H_
