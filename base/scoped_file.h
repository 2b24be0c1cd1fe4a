// ScopedFile: owns one FileHandle of the file access layer and closes it when
// it goes out of scope, so that every way out of a function closes its files.
#ifndef BASE_SCOPED_FILE_H_
#define BASE_SCOPED_FILE_H_

#include "base/file_io.h"
#include "base/result_codes.h"

class ScopedFile {
 public:
  ScopedFile() = default;
  // Takes ownership of `owned` (kNoFile for none).
  explicit ScopedFile(FileHandle owned) : handle(owned) {}
  // Closes the file, if any; the outcome is dropped (use Close to see it).
  ~ScopedFile();
  ScopedFile(ScopedFile&& other) noexcept;
  ScopedFile& operator=(ScopedFile&& other) noexcept;
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  FileHandle Get() const { return handle; }
  bool IsOpen() const { return handle != kNoFile; }

  // Closes any file held and returns where an opening call writes its new
  // handle, as in FileOpen(path, ..., file.Receive(), ...).
  FileHandle* Receive();

  // Closes the file now and returns FileClose's result; RESULT_OK when none
  // was open.
  ResultCode Close();

  // Gives up ownership without closing; the caller closes the handle.
  FileHandle Release();

 private:
  FileHandle handle = kNoFile;
};

#endif  // BASE_SCOPED_FILE_H_
