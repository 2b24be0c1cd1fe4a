// KitArchive: the unpacked distribution kit. It owns a staging file in the
// temporary location holding the decompressed container, an open handle on
// it, the catalogue of per-language product records, the entry list and a
// 1 MiB copy buffer for extraction.
//
// Lifecycle: Unpack once on the user-interface thread; then the catalogue and
// entries are read-only, and ExtractEntry is called by one thread at a time
// (the install worker) as it is the only user of the handle's position and of
// the copy buffer. Release (or the destructor) closes the handle and removes
// the staging file, so no staging file outlives the run.
#ifndef KIT_KIT_ARCHIVE_H_
#define KIT_KIT_ARCHIVE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"
#include "kit/kit_reader.h"

class KitArchive {
 public:
  static constexpr uint32_t kCopyBufferSize = 1048576;

  // Empty lists, no staging file, handle -1; allocates the copy buffer.
  KitArchive();
  // Same as Release.
  ~KitArchive();
  KitArchive(const KitArchive&) = delete;
  KitArchive& operator=(const KitArchive&) = delete;

  // Creates the staging file, decompresses the kit at `kitPath` into it,
  // opens it for reading and writing and reads the catalogue and the entries.
  // Returns RESULT_OK, leaving the staging file open; or the failing step's
  // code, after emptying the entry list, closing the handle and removing the
  // staging file. A previous unpack's staging file is released first. Fills
  // `diagnosis` (see kit_reader.h) when not null. User-interface thread.
  ResultCode Unpack(const TextString& kitPath,
                    KitDiagnosis* diagnosis = nullptr);

  // Creates a new empty file with prefix "pzk" in the temporary directory and
  // writes its full path to *path. Returns RESULT_OK, or RESULT_CANNOT_WRITE
  // with *path left empty (a name that could not be created is not ours to
  // remove later).
  ResultCode CreateStagingFile(TextString* path);

  // Copies the bytes of entry `index` to `destination`: opens it for writing
  // (creating it with 0660 less the umask, an existing file is not emptied
  // first), copies through the copy buffer, cuts the file at the end of the
  // copied data and sets its access and modification time to the entry's
  // time. Returns RESULT_OK; RESULT_BAD_PARAMETER for an index out of range
  // (nothing is opened); the failing step's code otherwise, with a
  // destination that may hold part of the data; RESULT_BAD_DATA when the
  // staging file ends early. Allocates nothing. One thread at a time.
  ResultCode ExtractEntry(size_t index, const TextString& destination);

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
  size_t EntryCount() const { return entries.size(); }
  // `index` < EntryCount().
  const KitEntry& Entry(size_t index) const { return entries[index]; }
  const std::vector<KitEntry>& Entries() const { return entries; }
  // The catalogue, in kit order.
  const std::vector<ProductInfo>& Catalogue() const { return catalogue; }
  // Full path of the staging file; empty when there is none.
  const TextString& StagingPath() const { return stagingPath; }

  // Closes the staging handle, removes the staging file and empties the entry
  // list (the catalogue stays readable). Safe to call more than once; call it
  // only when no ExtractEntry is running.
  void Release();

 private:
  // Closes the staging file's handle and removes the file, if there is one.
  void CloseStagingFile();

  std::vector<ProductInfo> catalogue;
  std::vector<KitEntry> entries;
  TextString stagingPath;
  FileHandle handle = kNoFile;
  std::unique_ptr<unsigned char[]> copyBuffer;
};

#endif  // KIT_KIT_ARCHIVE_H_
