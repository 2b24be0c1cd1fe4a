// Reading a distribution kit: the raw deflate outer layer and the container
// inside it. The byte layout and the reader's limits are described in
// kit/FORMAT.md.
//
// A kit comes from outside the program and is treated as hostile: no count or
// length read from it makes the reader allocate, loop or write beyond the
// limits of the format, whatever the kit claims. The container is parsed while
// it is being inflated, so a kit whose records break a limit is refused after
// its first block instead of after the whole stream.
#ifndef KIT_KIT_READER_H_
#define KIT_KIT_READER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/entry_name.h"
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
// Limits of the reader, so that memory stays bounded for any kit: at most
// this many product records and entries, strings of at most this many units
// each, and entry names of at most this many units together.
constexpr uint32_t kMaxProductRecords = 256;
constexpr uint32_t kMaxEntries = 1048576;
constexpr uint32_t kMaxStringUnits = 4096;
constexpr uint32_t kMaxNameUnitsTotal = 16 * 1048576;

// Items of a record's extension area, which follows the record's known fields
// and runs to the end of the record: u16 tag, u16 length, then `length`
// bytes. A reader skips items whose tag it does not know.
//
// kItemChecksum: u32 CRC-32 (kit_crc.h) over the record from its length
// field through its last known field, then, for an entry record, over the
// entry's data. Either every record of a kit carries one or none does.
// kItemEntryCount: u32, in a product record: the number of entry records.
constexpr uint16_t kItemChecksum = 1;
constexpr uint16_t kItemEntryCount = 2;
constexpr uint16_t kItemHeaderSize = 4;

// The entry list in compact form: one fixed-size row per entry and all names
// in one shared block of units. Not thread-safe for writing; const access from
// any thread once filled.
class KitEntryTable {
 public:
  size_t Count() const { return rows.size(); }
  // Entry `index` (< Count()) as a value, its name copied out.
  KitEntry Entry(size_t index) const;
  TextString Name(size_t index) const;
  FileTime Time(size_t index) const { return rows[index].time; }
  uint32_t Offset(size_t index) const { return rows[index].offset; }
  uint32_t Size(size_t index) const { return rows[index].size; }

  void Clear();
  // Room for `count` rows (<= kMaxEntries), so that filling does not regrow.
  void Reserve(size_t count);
  // Room for `units` units of names in all (at most kMaxNameUnitsTotal).
  void ReserveNameUnits(uint64_t units);
  // Appends an entry. The caller keeps within the limits above.
  void Add(const char16_t* name, uint32_t nameLength, FileTime time,
           uint32_t offset, uint32_t size);
  // Adds `base` to every entry's offset.
  void ShiftOffsets(uint32_t base);
  // Units of all names together.
  size_t NameUnits() const { return names.size(); }

 private:
  struct Row {
    uint32_t nameStart;
    uint32_t nameLength;
    FileTime time;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<Row> rows;
  std::u16string names;
};

// Why a kit was refused; for kit authors' tools and tests. The installer
// itself only looks at the result code.
enum class KitFault {
  kNone,
  // The kit file or the staging file could not be opened, read or written;
  // the result code carries the platform's reason.
  kPlatform,
  // The kit is not a regular file (a directory, a pipe, a device).
  kNotRegularFile,
  // The staging file does not fit into the free space of its file system.
  kNoSpace,
  // The deflate data is invalid.
  kBadDeflate,
  // The deflate stream stops before its final block.
  kStreamCut,
  // The kit file or the container would reach kKitSizeLimit.
  kTooLarge,
  // A fixed-size field reaches past the end of the container.
  kTruncated,
  // A counted string announces more units than the container or its record
  // has bytes left, or more than kMaxStringUnits.
  kStringTooLong,
  // A record length below 4, or one whose body reaches past the end of the
  // container.
  kBadRecordLength,
  // A record's known fields do not fit into its body.
  kRecordTooShort,
  // A record count beyond the reader's limits, or entry names beyond
  // kMaxNameUnitsTotal.
  kCountTooLarge,
  // An entry's bytes do not lie inside the data area.
  kEntryOutOfBounds,
  // A record's checksum does not match its fields (or, for an entry, its
  // data), or the entry count differs from the one a product record gives.
  kChecksumMismatch,
  // A record without a checksum in a kit whose other records carry one.
  kChecksumMissing,
  // An entry name that EntryNameDamagesKit refuses: one of the installer's
  // own names, or one that no file system can hold.
  kBadEntryName,
  // Two entries' data share bytes, so that an installation would write
  // more than the container holds.
  kDataOverlap,
};

// Short English description of `fault`, such as "entry out of bounds". Never
// null.
const char* KitFaultText(KitFault fault);

// Details of one unpack, filled in as far as the unpack got.
struct KitDiagnosis {
  KitFault fault = KitFault::kNone;
  // Container position of the field at fault (the record's length field for
  // record faults; the container's end for an entry out of bounds, which is
  // only found once the stream has ended).
  uint32_t position = 0;
  // Number of the product record or entry at fault, counted from 0.
  uint32_t index = 0;
  // Size of the kit file and how many of its bytes the deflate stream used.
  uint32_t kitSize = 0;
  uint32_t kitBytesUsed = 0;
  // Bytes written to the container.
  uint32_t containerSize = 0;
  // True when the deflate stream reached its final block.
  bool streamEnded = false;
  // True when the kit's records carry checksums; on success all of them
  // matched. False for a kit from a writer without checksums.
  bool checksums = false;
  // Records whose checksum matched (product records and entries).
  uint32_t recordsChecked = 0;
  // For kBadEntryName: what is wrong with the name.
  EntryNameProblem nameProblem = EntryNameProblem::kNone;
  // For kDataOverlap: the entry whose data starts inside the data of entry
  // `index`, counted from 0.
  uint32_t otherIndex = 0;
  // For kBadEntryName and kDataOverlap: the names of entry `index` and of
  // entry `otherIndex`, as the kit stores them.
  TextString entryName;
  TextString otherEntryName;
};

// For kBadEntryName and kDataOverlap: what is wrong and with which entries,
// in English, with the names as the kit stores them but every control
// character shown as '?', such as "entries share data: entry 0, a.txt, and
// entry 1, b.txt". Empty for the other faults.
TextString EntryFaultText(const KitDiagnosis& diagnosis);

// Unpacks the kit read from `kit` (a regular file, read from its start in
// large blocks) into `staging` (an open, empty, writable file): inflates the
// raw deflate stream with igzip, writing the container to `staging` while
// reading its records, and stops at the end of the stream (bytes after it are
// ignored). Records' checksums (see kItemChecksum) are checked as the
// container passes through memory. Every entry's name is checked as it is
// read, and the entries' data, once all are read, to belong to one entry
// each (entries of size 0 hold none). On success replaces *catalogue and
// *entries (offsets absolute, every entry's bytes inside the container and
// its own, every checksum matched, no name that EntryNameDamagesKit
// refuses) and returns RESULT_OK. Otherwise both lists are left empty and
// the result is RESULT_BAD_DATA for a damaged kit (including a stream cut
// short, a limit broken, a checksum that does not match, a name refused or
// data shared), RESULT_DISK_FULL when the container would not fit into the
// free space of the staging file's file system or the platform reports it
// full, or the platform's code when a file cannot be read or written;
// `staging` then holds part of the container. Names are measured in the
// locale's encoding, so the locale must be set first.
// `room` (kRoomOfStaging: the free space of the staging file's file system)
// bounds the container: one that would not fit is RESULT_DISK_FULL too.
// Memory use is bounded by the limits above, not by the kit. Fills
// `diagnosis` when not null. One call per thread at a time.
constexpr uint64_t kRoomOfStaging = UINT64_MAX;
ResultCode UnpackKit(FileHandle kit, FileHandle staging,
                     std::vector<ProductInfo>* catalogue,
                     KitEntryTable* entries, KitDiagnosis* diagnosis = nullptr,
                     uint64_t room = kRoomOfStaging);

#endif  // KIT_KIT_READER_H_
