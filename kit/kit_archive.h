// KitArchive: the unpacked distribution kit. It owns a staging file holding
// the decompressed container (in memory when it fits a quarter of the free
// memory, else in the temporary location; the temporary location's free
// space bounds it either way), the catalogue of per-language product
// records, the entry list and a 1 MiB copy buffer for extraction.
//
// The staging file has no name in the file system (it is unlinked from the
// start, or never named), so it vanishes with its handle however the process
// ends, a SIGKILL included.
//
// Lifecycle: Unpack once on the user-interface thread; then the catalogue and
// entries are read-only, and ExtractEntry is called by one thread at a time
// (the install worker) as it is the only user of the copy buffer. Release (or
// the destructor) closes the staging file.
#ifndef KIT_KIT_ARCHIVE_H_
#define KIT_KIT_ARCHIVE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/scoped_file.h"
#include "base/text_string.h"
#include "kit/kit_reader.h"

class KitArchive {
 public:
  static constexpr uint32_t kCopyBufferSize = 1048576;

  // Empty lists, no staging file; allocates the copy buffer.
  KitArchive();
  // Same as Release.
  ~KitArchive();
  KitArchive(const KitArchive&) = delete;
  KitArchive& operator=(const KitArchive&) = delete;

  // Checks that `kitPath` names a regular file (without waiting on a pipe or
  // a device), creates the staging file, decompresses the kit into it and
  // reads the catalogue and the entries (see UnpackKit in kit_reader.h).
  // Returns RESULT_OK, keeping the staging file open; or the failing step's
  // code after emptying the entry list and closing the staging file:
  // RESULT_BAD_FILE_TYPE when the kit is not a regular file,
  // RESULT_DISK_FULL when the unpacked kit does not fit into the temporary
  // directory, RESULT_BAD_DATA for a damaged kit, RESULT_CANNOT_WRITE when
  // no staging file can be made, a platform code otherwise. A previous
  // unpack's staging file is released first. Fills `diagnosis` when not null.
  // User-interface thread.
  ResultCode Unpack(const TextString& kitPath,
                    KitDiagnosis* diagnosis = nullptr);

  // Creates a new, empty, nameless staging file in the temporary directory
  // and hands it to *file. Returns RESULT_OK; RESULT_DISK_FULL or
  // RESULT_CANNOT_WRITE with *file left closed.
  static ResultCode CreateStagingFile(ScopedFile* file);

  // Copies the bytes of entry `index` to `destination`: opens it for writing
  // (creating it with 0660 less the umask, an existing file is not emptied
  // first), copies from the staging file (in the kernel where it offers that,
  // else through the copy buffer), cuts the file at the end of the copied
  // data and sets its access and modification time to the entry's time.
  // Returns RESULT_OK; RESULT_BAD_PARAMETER for an index out of range
  // (nothing is opened); the failing step's code otherwise
  // (RESULT_DISK_FULL for a full file system), with a destination that may
  // hold part of the data; RESULT_BAD_DATA when the staging file ends early.
  // Allocates nothing. One thread at a time.
  ResultCode ExtractEntry(size_t index, const TextString& destination);
  // The same into a file that must not exist yet: `destination` is created
  // exclusively (RESULT_ALREADY_EXISTS when the name is taken, and nothing
  // there is touched), so it needs no cutting.
  ResultCode ExtractEntryToNewFile(size_t index, const TextString& destination);
  // The same into the new, empty file open for writing as `out` (the
  // caller's, who closes it): the entry's bytes, then its time. A failure
  // to set the time fails the call.
  ResultCode ExtractEntryInto(size_t index, FileHandle out);

  // The product and vendor name of the first catalogue record whose language
  // equals `language` ignoring case; both outputs are set empty without a
  // match.
  void GetProductInfo(const TextString& language, TextString* productName,
                      TextString* vendorName) const;

  // The description of the first record for `language` (ignoring case) when
  // it is not empty; otherwise that of the first "en" record, empty or not;
  // otherwise the empty text.
  TextString GetDescription(const TextString& language) const;

  // Read access to the entries, in kit order.
  size_t EntryCount() const { return entries.Count(); }
  // Entry `index` (< EntryCount()), its name copied out.
  KitEntry Entry(size_t index) const { return entries.Entry(index); }
  const KitEntryTable& Entries() const { return entries; }
  // The catalogue, in kit order.
  const std::vector<ProductInfo>& Catalogue() const { return catalogue; }
  // The open staging file, kNoFile when there is none. Its position is not
  // used by the archive.
  FileHandle StagingFile() const { return staging.Get(); }

  // Closes the staging file and empties the entry list (the catalogue stays
  // readable). Safe to call more than once; call it only when no
  // ExtractEntry is running.
  void Release();

  // At most `bytes` of the container are staged in memory; a larger one is
  // staged in the temporary location. By default a quarter of the memory
  // free when Unpack starts.
  void LimitMemoryStaging(uint64_t bytes) { memoryLimit = bytes; }
  // Whether the staging file lies in memory.
  bool StagedInMemory() const { return stagedInMemory; }

  // Whether DiscardStagedData may empty the staging file: set by an owner
  // that runs a single installation from this unpacking (the program), left
  // off by one that runs several (tests). Unpack leaves it as it is.
  void SetSingleInstallation(bool single) { singleInstallation = single; }

  // The install job calls this as soon as it will extract nothing more from
  // this unpacking, before it makes anything durable. With a single
  // installation it empties the staging file, which drops its cached pages
  // with it, so a following sync of its file system never writes them out
  // (the staging file usually shares the file system of the home); the
  // entries and the catalogue stay readable, a later extraction of a
  // non-empty entry fails with RESULT_BAD_DATA. Otherwise it does nothing.
  // The thread that extracts.
  void DiscardStagedData();

 private:
  // Unpacks into a file in memory that replaces the staging file when that
  // succeeds. True when *result is the unpacking's outcome (success or a
  // damaged kit); false when the disk's staging file is to be tried (the
  // lists are then empty).
  bool UnpackInMemory(FileHandle kit, KitDiagnosis* report,
                      ResultCode* result);

  std::vector<ProductInfo> catalogue;
  KitEntryTable entries;
  ResultCode Extract(size_t index, const TextString& destination,
                     uint32_t disposition);
  ResultCode CopyEntry(size_t index, FileHandle out);
  ResultCode SetEntryTime(size_t index, FileHandle out);

  ScopedFile staging;
  // The staging file is in memory, on no file system of a target.
  bool stagedInMemory = false;
  static constexpr uint64_t kQuarterOfFreeMemory = UINT64_MAX;
  uint64_t memoryLimit = kQuarterOfFreeMemory;
  std::unique_ptr<unsigned char[]> copyBuffer;
  bool singleInstallation = false;
};

#endif  // KIT_KIT_ARCHIVE_H_
