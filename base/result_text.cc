#include "base/result_text.h"

const char* ResultCodeText(ResultCode code) {
  switch (code) {
    case RESULT_OK:
      return "no error";
    case RESULT_NOT_FOUND:
      return "no such file or directory";
    case RESULT_PATH_NOT_FOUND:
      return "a directory on the path is missing";
    case RESULT_ACCESS_DENIED:
      return "permission denied";
    case RESULT_BAD_HANDLE:
      return "the file cannot be read";
    case RESULT_BAD_DATA:
      return "damaged or unexpected data";
    case RESULT_NOT_SAME_DEVICE:
      return "on another file system";
    case RESULT_WRITE_PROTECTED:
      return "read-only file system";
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
  }
  return "unexpected error";
}
