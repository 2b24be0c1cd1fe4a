/*
 * Maps a result code to a fixed English phrase with one switch. The phrases are string literals,
 * so the returned pointer stays valid and the caller frees nothing.
 */
#include "base/result_text.h"

const char* ResultCodeText(ResultCode code) {
  switch (code) {
    case RESULT_OK:
      return "no error";
    // This code, the next one and RESULT_NOT_A_DIRECTORY all concern a path that does not lead
    // anywhere, but their phrases differ so that a detail line shows which one was returned.
    case RESULT_NOT_FOUND:
      return "no such file or directory";
    case RESULT_PATH_NOT_FOUND:
      return "a directory on the path is missing";
    case RESULT_ACCESS_DENIED:
      return "permission denied";
    case RESULT_BAD_HANDLE:
      return "the file cannot be read";
    // Covers a malformed kit and a refused entry name alike, so the phrase does not say which.
    case RESULT_BAD_DATA:
      return "damaged or unexpected data";
    case RESULT_NOT_SAME_DEVICE:
      return "on another file system";
    case RESULT_WRITE_PROTECTED:
      return "read-only file system";
    // Platform errors without a code of their own end up under this one, hence the general
    // wording.
    case RESULT_BAD_PARAMETER:
      return "the system refused the operation";
    case RESULT_DISK_FULL:
      return "no space left";
    case RESULT_ALREADY_EXISTS:
      return "already exists";
    case RESULT_BAD_FILE_TYPE:
      return "not a regular file";
    case RESULT_CANNOT_WRITE:
      return "a temporary file cannot be created";
    case RESULT_CANCELLED:
      return "cancelled";
    case RESULT_TOO_MANY_OPEN_FILES:
      return "too many open files";
    case RESULT_NOT_ENOUGH_MEMORY:
      return "out of memory";
    case RESULT_NOT_SUPPORTED:
      return "not supported by the file system";
    case RESULT_DIR_NOT_EMPTY:
      return "directory not empty";
    case RESULT_BUSY:
      return "in use";
    case RESULT_NAME_TOO_LONG:
      return "name too long";
    case RESULT_FILE_TOO_LARGE:
      return "larger than it can be";
    case RESULT_NOT_A_DIRECTORY:
      return "a level of the path is not a directory";
    case RESULT_IO_ERROR:
      return "input/output error";
    case RESULT_NOT_OWNED:
      return "not this user's own, or not private";
    case RESULT_FOREIGN_LINK:
      return "a symbolic link owned by another user (not followed)";
    case RESULT_LINK_LOOP:
      return "too many levels of symbolic links";
  }
  // ResultCode is a plain integer, so the compiler does not point out a constant that has no case.
  // Such a value, 9 for instance, gets this phrase.
  return "unexpected error";
}
