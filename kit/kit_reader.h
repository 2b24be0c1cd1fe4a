// Reading a distribution kit: the raw deflate outer layer (InflateKit) and the
// container inside it (ReadKitContainer). The byte layout is described in
// kit/FORMAT.md.
//
// A kit comes from outside the program and is treated as hostile: no count or
// length read from it makes the reader allocate, loop or seek beyond what the
// container itself can hold.
#ifndef KIT_KIT_READER_H_
#define KIT_KIT_READER_H_

#include <stdint.h>

#include <vector>

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"

// One product record of the kit's catalogue. A single-product kit reads as one
// record with language "en".
struct ProductInfo {
  TextString language;
  TextString productName;
  TextString vendorName;
  // Document path relative to the template directory, backslash-separated;
  // possibly empty.
  TextString description;
};

// One file of the kit.
struct KitEntry {
  // Path relative to the template directory, backslash-separated as stored.
  TextString name;
  // Modification time given to the installed file.
  FileTime time = 0;
  // Absolute position of the file's bytes in the container (staging file).
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Both the kit file and the container stay below this size (2 GiB): positions
// are 32-bit and are used as signed seek distances.
constexpr uint32_t kKitSizeLimit = 0x80000000u;

// Why a kit was refused; for kit authors' tools and tests. The installer
// itself only looks at the result code.
enum class KitFault {
  kNone,
  // The kit file or the staging file could not be opened, mapped, read or
  // written; the result code carries the platform's reason.
  kPlatform,
  // The deflate data is invalid.
  kBadDeflate,
  // The kit file or the container would reach kKitSizeLimit.
  kTooLarge,
  // A fixed-size field reaches past the end of the container.
  kTruncated,
  // A counted string announces more units than the container or its record
  // has bytes left.
  kStringTooLong,
  // A record length below 4, or one whose body reaches past the end of the
  // container.
  kBadRecordLength,
  // A record's known fields do not fit into its body.
  kRecordTooShort,
  // A record count that the rest of the container cannot possibly hold.
  kCountTooLarge,
  // An entry's bytes do not lie inside the data area.
  kEntryOutOfBounds,
};

// Short English description of `fault`, such as "entry out of bounds". Never
// null.
const char* KitFaultText(KitFault fault);

// Details of one unpack, filled in as far as the unpack got.
struct KitDiagnosis {
  KitFault fault = KitFault::kNone;
  // Container position of the field at fault (the record's length field for
  // record faults).
  uint32_t position = 0;
  // Number of the product record or entry at fault, counted from 0.
  uint32_t index = 0;
  // Size of the kit file and how many of its bytes the deflate stream used.
  uint32_t kitSize = 0;
  uint32_t kitBytesUsed = 0;
  // Bytes written to the container.
  uint32_t containerSize = 0;
  // True when the deflate stream reached its final block. A stream cut short
  // still unpacks (the container is then short and usually refused).
  bool streamEnded = false;
};

// Decompresses the raw deflate stream of the kit file at `kitPath` into the
// file at `stagingPath` (created when missing; an existing file is written
// from the start and not shortened, so callers pass a new empty file). The kit
// is read through 32 KiB read-only memory-mapped windows and inflated through
// one 32 KiB buffer, so memory use does not depend on the kit's size. Bytes
// after the end of the stream are ignored; a stream that stops early is not
// an error here.
// Returns RESULT_OK; the platform's code when a file cannot be opened, mapped
// or written; RESULT_BAD_DATA for invalid deflate data or when the kit file or
// the container would reach kKitSizeLimit. Fills `diagnosis` when not null.
// Uses the file layer's last result; one call per thread at a time.
ResultCode InflateKit(const TextString& kitPath, const TextString& stagingPath,
                      KitDiagnosis* diagnosis = nullptr);

// Reads the container from the open `handle` (readable and seekable; the
// position is set to 0 first). On success replaces *catalogue and *entries
// with the records in file order, entry offsets made absolute, every entry's
// bytes checked to lie inside the container, and returns RESULT_OK. On failure
// returns RESULT_BAD_DATA for a damaged container or the file layer's last
// result for a failed read; both lists are then left empty. The handle's
// position afterwards is unspecified. Fills `diagnosis` (fault, position,
// index, containerSize) when not null.
ResultCode ReadKitContainer(FileHandle handle,
                            std::vector<ProductInfo>* catalogue,
                            std::vector<KitEntry>* entries,
                            KitDiagnosis* diagnosis = nullptr);

#endif  // KIT_KIT_READER_H_
