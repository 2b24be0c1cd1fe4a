#include "kit/kit_reader.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "kit/kit_crc.h"
#include "kit/raw_inflater.h"

namespace {

// The kit is read in blocks of this size, and the container is inflated and
// written in pieces of this size: few system calls, and memory that does not
// grow with the kit.
constexpr uint32_t kKitBlockSize = 1048576;
constexpr uint32_t kContainerPieceSize = 1048576;

// Raised inside the reader and turned into its result code at its boundary;
// never leaves this file. The diagnosis is filled in before it is raised.
struct KitReadError {
  ResultCode code;
};

[[noreturn]] void Raise(KitDiagnosis* report, KitFault fault,
                        ResultCode code) {
  report->fault = fault;
  throw KitReadError{code};
}

// The container as it comes out of the kit's deflate stream; every piece is
// written to the staging file before the parser sees it.
class InflatingSource {
 public:
  InflatingSource(FileHandle kitFile, FileHandle stagingFile,
                  uint64_t stagingRoom, KitDiagnosis* diagnosis)
      : kit(kitFile),
        staging(stagingFile),
        room(stagingRoom),
        report(diagnosis),
        input(new unsigned char[kKitBlockSize]),
        output(new unsigned char[kContainerPieceSize]) {}

  // Points *data at the next piece and writes its length, 0 once the stream
  // has ended. Raises KitReadError when it cannot go on.
  void Next(const unsigned char** data, uint32_t* length) {
    *data = output.get();
    *length = 0;
    if (ended) return;
    uint32_t filled = 0;
    RawInflater::Status status = RawInflater::Status::kMore;
    // A whole piece per write wherever the stream allows it.
    while (filled < kContainerPieceSize && status == RawInflater::Status::kMore) {
      if (inflater.InputLeft() == 0 && !kitDone) ReadKitBlock();
      uint32_t made = 0;
      status = inflater.Inflate(output.get() + filled,
                                kContainerPieceSize - filled, &made);
      filled += made;
      if (made == 0 && inflater.InputLeft() == 0 && kitDone) break;
    }
    if (status == RawInflater::Status::kBadData) {
      Raise(report, KitFault::kBadDeflate, RESULT_BAD_DATA);
    }
    if (status == RawInflater::Status::kEnded) ended = true;
    // The kit ran out before the final block: whatever the reader was after,
    // the cut stream is the cause.
    if (filled == 0 && !ended) {
      report->position = static_cast<uint32_t>(produced);
      Raise(report, KitFault::kStreamCut, RESULT_BAD_DATA);
    }
    if (filled > 0) Store(filled);
    *length = filled;
  }

  bool Ended() const { return ended; }
  uint64_t Produced() const { return produced; }
  uint64_t KitBytesUsed() const { return inflater.InputUsed(); }

 private:
  void ReadKitBlock() {
    uint32_t got = 0;
    if (FileReadAt(kit, kitOffset, input.get(), kKitBlockSize, &got) !=
        RESULT_OK) {
      Raise(report, KitFault::kPlatform,
            static_cast<ResultCode>(FileLastResult()));
    }
    kitOffset += got;
    if (got == 0) {
      kitDone = true;
      return;
    }
    inflater.SetInput(input.get(), got);
  }

  void Store(uint32_t length) {
    if (produced + length >= kKitSizeLimit) {
      Raise(report, KitFault::kTooLarge, RESULT_BAD_DATA);
    }
    // Checked before writing, so that an inflate bomb stops before it has
    // filled the temporary location for everybody else.
    if (produced + length > room) {
      Raise(report, KitFault::kNoSpace, RESULT_DISK_FULL);
    }
    const ResultCode result = FileWriteAll(staging, output.get(), length);
    if (result != RESULT_OK) {
      Raise(report,
            result == RESULT_DISK_FULL ? KitFault::kNoSpace
                                       : KitFault::kPlatform,
            result);
    }
    produced += length;
  }

  const FileHandle kit;
  const FileHandle staging;
  const uint64_t room;
  KitDiagnosis* const report;
  RawInflater inflater;
  std::unique_ptr<unsigned char[]> input;
  std::unique_ptr<unsigned char[]> output;
  uint64_t kitOffset = 0;
  bool kitDone = false;
  bool ended = false;
  uint64_t produced = 0;
};

// Sequential reads of the container from its source. The container's size is
// known only once the stream has ended, so a read that the container cannot
// satisfy fails when the container ends.
class ContainerInput {
 public:
  ContainerInput(InflatingSource* inflating, KitDiagnosis* diagnosis)
      : source(inflating), report(diagnosis) {}
  ContainerInput(const ContainerInput&) = delete;
  ContainerInput& operator=(const ContainerInput&) = delete;

  uint32_t Position() const { return position; }
  KitDiagnosis* Diagnosis() const { return report; }

  [[noreturn]] void Fail(KitFault fault, uint32_t at, uint32_t index) {
    report->position = at;
    report->index = index;
    Raise(report, fault, RESULT_BAD_DATA);
  }

  // Copies exactly `count` bytes into `out` and advances; a container that
  // ends first is damaged: `fault` at `at` (`index` names the record).
  void ReadExact(void* out, uint32_t count, uint32_t index, KitFault fault,
                 uint32_t at) {
    unsigned char* target = static_cast<unsigned char*>(out);
    while (count > 0) {
      if (cursor == pieceEnd && !Fill()) Fail(fault, at, index);
      uint32_t piece = static_cast<uint32_t>(pieceEnd - cursor);
      if (piece > count) piece = count;
      memcpy(target, cursor, piece);
      if (tapping) tapCrc = KitCrc32(tapCrc, cursor, piece);
      cursor += piece;
      target += piece;
      position += piece;
      count -= piece;
    }
  }

  // Skips `count` bytes; false when the container ends first.
  bool Skip(uint64_t count) {
    while (count > 0) {
      if (cursor == pieceEnd && !Fill()) return false;
      uint64_t piece = static_cast<uint64_t>(pieceEnd - cursor);
      if (piece > count) piece = count;
      cursor += piece;
      position += static_cast<uint32_t>(piece);
      count -= piece;
    }
    return true;
  }

  uint16_t ReadU16(uint32_t index) {
    unsigned char le[2];
    ReadExact(le, 2, index, KitFault::kTruncated, position);
    return static_cast<uint16_t>(le[0] | le[1] << 8);
  }

  uint32_t ReadU32(uint32_t index) {
    unsigned char le[4];
    ReadExact(le, 4, index, KitFault::kTruncated, position);
    return static_cast<uint32_t>(le[0]) | static_cast<uint32_t>(le[1]) << 8 |
           static_cast<uint32_t>(le[2]) << 16 |
           static_cast<uint32_t>(le[3]) << 24;
  }

  uint64_t ReadU64(uint32_t index) {
    uint64_t low = ReadU32(index);
    uint64_t high = ReadU32(index);
    return low | high << 32;
  }

  // Reads a counted string whose units must end at or before `limit` (the
  // end of its record, else kKitSizeLimit) and before the end of the container
  // into units(); returns its length. `noRoom` is the fault when not even the
  // count fits.
  uint32_t ReadString(uint64_t limit, uint32_t index, KitFault noRoom) {
    const uint32_t start = position;
    if (limit - position < 4) Fail(noRoom, start, index);
    const uint32_t count = ReadU32(index);
    if (count > kMaxStringUnits || count > (limit - position) / 2) {
      Fail(KitFault::kStringTooLong, start, index);
    }
    ReadExact(bytes, 2 * count, index, KitFault::kStringTooLong, start);
    for (uint32_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return count;
  }

  TextString ReadText(uint64_t limit, uint32_t index, KitFault noRoom) {
    const uint32_t count = ReadString(limit, index, noRoom);
    return TextString(units, count);
  }

  const char16_t* Units() const { return units; }

  // From StartTap to StopTap, the CRC of every byte that ReadExact returns.
  void StartTap() {
    tapping = true;
    tapCrc = 0;
  }
  uint32_t StopTap() {
    tapping = false;
    return tapCrc;
  }

  // Hands the rest of the container to sink(position, data, length), piece
  // by piece, until the stream has ended.
  template <typename Sink>
  void Stream(Sink&& sink) {
    do {
      if (cursor < pieceEnd) {
        const uint32_t length = static_cast<uint32_t>(pieceEnd - cursor);
        sink(position, cursor, length);
        position += length;
        cursor = pieceEnd;
      }
    } while (Fill());
  }

 private:
  bool Fill() {
    uint32_t length = 0;
    source->Next(&cursor, &length);
    pieceEnd = cursor + length;
    return length > 0;
  }

  InflatingSource* const source;
  KitDiagnosis* const report;
  const unsigned char* cursor = nullptr;
  const unsigned char* pieceEnd = nullptr;
  uint32_t position = 0;
  bool tapping = false;
  uint32_t tapCrc = 0;
  unsigned char bytes[2 * kMaxStringUnits];
  char16_t units[kMaxStringUnits];
};

// Reads a record's length field and returns the end of its body; the CRC tap
// runs from the length field on.
uint64_t ReadRecordStart(ContainerInput& input, uint32_t index) {
  const uint32_t start = input.Position();
  input.StartTap();
  const uint32_t length = input.ReadU32(index);
  const uint64_t end = uint64_t{input.Position()} + (uint64_t{length} - 4);
  if (length < 4 || end >= kKitSizeLimit) {
    input.Fail(KitFault::kBadRecordLength, start, index);
  }
  return end;
}

// Moves to the end of a record that began at `start`.
void FinishRecord(ContainerInput& input, uint64_t end, uint32_t start,
                  uint32_t index) {
  if (!input.Skip(end - input.Position())) {
    input.Fail(KitFault::kBadRecordLength, start, index);
  }
}

// The items of a record's extension area that this reader knows.
struct Extension {
  bool hasChecksum = false;
  uint32_t checksum = 0;
  bool hasEntryCount = false;
  uint32_t entryCount = 0;
};

// Reads the items from the end of the known fields to `end`, the end of the
// record that began at `start`. An item that would reach past the record's
// end stops the walk and the rest is skipped, as readers without extension
// areas skipped surplus bytes.
Extension ReadExtension(ContainerInput& input, uint64_t end, uint32_t start,
                        uint32_t index) {
  Extension extension;
  while (end - input.Position() >= kItemHeaderSize) {
    const uint16_t tag = input.ReadU16(index);
    const uint16_t length = input.ReadU16(index);
    if (length > end - input.Position()) break;
    if (length == 4 && tag == kItemChecksum) {
      extension.hasChecksum = true;
      extension.checksum = input.ReadU32(index);
    } else if (length == 4 && tag == kItemEntryCount) {
      extension.hasEntryCount = true;
      extension.entryCount = input.ReadU32(index);
    } else if (!input.Skip(length)) {
      input.Fail(KitFault::kBadRecordLength, start, index);
    }
  }
  FinishRecord(input, end, start, index);
  return extension;
}

// The checksums of a kit: whether its records carry them, the product
// records' checked at once, the entries' settled as the data area passes.
class KitChecks {
 public:
  explicit KitChecks(KitDiagnosis* diagnosis) : report(diagnosis) {}
  KitChecks(const KitChecks&) = delete;
  KitChecks& operator=(const KitChecks&) = delete;

  bool Present() const { return state == State::kPresent; }

  // Checks the record at `start` whose known fields have the CRC `crc`; the
  // first record decides whether the kit has checksums, every later one must
  // agree. Raises kChecksumMissing or kChecksumMismatch.
  void CheckRecord(ContainerInput& input, const Extension& extension,
                   uint32_t crc, uint32_t start, uint32_t index) {
    Require(input, extension.hasChecksum, start, index);
    if (!extension.hasChecksum) return;
    if (crc != extension.checksum) {
      input.Fail(KitFault::kChecksumMismatch, start, index);
    }
    ++report->recordsChecked;
  }

  // Notes an entry of `count` whose checksum is settled once its data has
  // passed. Room for all of them is made at the first, so that a table of a
  // million entries is not regrown (and held twice while it is).
  void AddEntry(ContainerInput& input, const Extension& extension,
                uint32_t fieldsCrc, uint32_t start, uint32_t index,
                uint32_t count) {
    Require(input, extension.hasChecksum, start, index);
    if (extension.hasChecksum) {
      if (pending.empty()) pending.reserve(count - index);
      pending.push_back(EntryCheck{index, fieldsCrc, extension.checksum});
    }
  }

  // Orders the entries by the position of their data (relative offsets in
  // `entries`), which no two share by now; entries without data are settled
  // now.
  void Plan(ContainerInput& input, uint32_t dataStart,
            const KitEntryTable& entries) {
    std::sort(pending.begin(), pending.end(),
              [&entries](const EntryCheck& a, const EntryCheck& b) {
                return entries.Offset(a.entry) < entries.Offset(b.entry);
              });
    // The checks with data are moved to the front, in place.
    size_t withData = 0;
    for (const EntryCheck& check : pending) {
      if (entries.Size(check.entry) == 0) {
        Settle(input, check, dataStart + entries.Offset(check.entry));
      } else {
        pending[withData++] = check;
      }
    }
    pending.resize(withData);
    dataBase = dataStart;
  }

  // Takes `length` bytes of the data area at container position `at`.
  void Feed(ContainerInput& input, const KitEntryTable& entries, uint32_t at,
            const unsigned char* data, uint32_t length) {
    uint64_t position = at - dataBase;
    while (length > 0 && next < pending.size()) {
      EntryCheck& check = pending[next];
      const uint64_t begin = entries.Offset(check.entry);
      const uint64_t end = begin + entries.Size(check.entry);
      if (position + length <= begin) return;
      if (position < begin) {
        const uint32_t skip = static_cast<uint32_t>(begin - position);
        data += skip;
        length -= skip;
        position = begin;
      }
      uint32_t take = length;
      if (take > end - position) take = static_cast<uint32_t>(end - position);
      check.crc = KitCrc32(check.crc, data, take);
      data += take;
      length -= take;
      position += take;
      if (position == end) {
        Settle(input, check, static_cast<uint32_t>(dataBase + begin));
        ++next;
      }
    }
  }

 private:
  enum class State { kUndecided, kPresent, kAbsent };
  struct EntryCheck {
    uint32_t entry;
    // CRC of the record's fields, then of the data that has passed.
    uint32_t crc;
    uint32_t expected;
  };

  void Require(ContainerInput& input, bool present, uint32_t start,
               uint32_t index) {
    if (state == State::kUndecided) {
      state = present ? State::kPresent : State::kAbsent;
    } else if (Present() != present) {
      input.Fail(KitFault::kChecksumMissing, start, index);
    }
  }

  void Settle(ContainerInput& input, const EntryCheck& check,
              uint32_t dataAt) {
    if (check.crc != check.expected) {
      input.Fail(KitFault::kChecksumMismatch, dataAt, check.entry);
    }
    ++report->recordsChecked;
  }

  KitDiagnosis* const report;
  State state = State::kUndecided;
  // Entries to check as the data area passes, by data position after Plan.
  std::vector<EntryCheck> pending;
  size_t next = 0;
  uint32_t dataBase = 0;
};

void ReadCatalogue(ContainerInput& input, std::vector<ProductInfo>* catalogue,
                   KitChecks& checks, Extension* counted) {
  // Outside a record only the container's end bounds a string.
  const uint64_t limit = kKitSizeLimit;
  const uint32_t form = input.ReadU32(0);
  if (form == 0) {
    ProductInfo product;
    product.language = TextString(u"en");
    product.productName = input.ReadText(limit, 0, KitFault::kTruncated);
    product.vendorName = input.ReadText(limit, 0, KitFault::kTruncated);
    product.description = input.ReadText(limit, 0, KitFault::kTruncated);
    catalogue->push_back(std::move(product));
    return;
  }
  const uint32_t countAt = input.Position();
  const uint32_t count = input.ReadU32(0);
  if (count > kMaxProductRecords) {
    input.Fail(KitFault::kCountTooLarge, countAt, 0);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t start = input.Position();
    const uint64_t end = ReadRecordStart(input, i);
    ProductInfo product;
    product.language = input.ReadText(end, i, KitFault::kRecordTooShort);
    product.productName = input.ReadText(end, i, KitFault::kRecordTooShort);
    product.vendorName = input.ReadText(end, i, KitFault::kRecordTooShort);
    product.description = input.ReadText(end, i, KitFault::kRecordTooShort);
    const uint32_t crc = input.StopTap();
    const Extension extension = ReadExtension(input, end, start, i);
    checks.CheckRecord(input, extension, crc, start, i);
    if (extension.hasEntryCount) *counted = extension;
    catalogue->push_back(std::move(product));
  }
}

// Reads everything up to the data area. Entry offsets stay relative.
// How many entries' names tell the length of all.
constexpr uint32_t kNameSample = 1024;

void ReadRecords(ContainerInput& input, std::vector<ProductInfo>* catalogue,
                 KitEntryTable* entries, KitChecks& checks) {
  Extension counted;
  ReadCatalogue(input, catalogue, checks, &counted);

  const uint32_t countAt = input.Position();
  const uint32_t count = input.ReadU32(0);
  if (count > kMaxEntries) {
    input.Fail(KitFault::kCountTooLarge, countAt, 0);
  }
  if (counted.hasEntryCount && counted.entryCount != count) {
    input.Fail(KitFault::kChecksumMismatch, countAt, 0);
  }
  entries->Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t start = input.Position();
    const uint64_t end = ReadRecordStart(input, i);
    const uint32_t nameLength =
        input.ReadString(end, i, KitFault::kRecordTooShort);
    if (entries->NameUnits() + nameLength > kMaxNameUnitsTotal) {
      input.Fail(KitFault::kCountTooLarge, start, i);
    }
    if (end - input.Position() < 16) {
      input.Fail(KitFault::kRecordTooShort, start, i);
    }
    const FileTime time = input.ReadU64(i);
    const uint32_t offset = input.ReadU32(i);
    const uint32_t size = input.ReadU32(i);
    // Names of a kit are alike in length: room for all of them, estimated
    // from the first ones, instead of regrowing (and holding twice while
    // regrowing) the largest block of the table.
    if (i == kNameSample && count > kNameSample) {
      entries->ReserveNameUnits(static_cast<uint64_t>(entries->NameUnits()) *
                                count / kNameSample * 9 / 8);
    }
    const EntryNameProblem problem =
        CheckEntryNameDamage(input.Units(), nameLength);
    if (problem != EntryNameProblem::kNone) {
      input.Diagnosis()->nameProblem = problem;
      input.Diagnosis()->entryName = TextString(input.Units(), nameLength);
      input.Fail(KitFault::kBadEntryName, start, i);
    }
    entries->Add(input.Units(), nameLength, time, offset, size);
    const uint32_t crc = input.StopTap();
    checks.AddEntry(input, ReadExtension(input, end, start, i), crc, start, i,
                    count);
  }
}

// Each byte of the data area belongs to one entry at most, so that an
// installation writes no more than the container holds. Offsets are still
// relative; the data area starts at `dataStart`.
void RefuseSharedData(ContainerInput& input, uint32_t dataStart,
                      const KitEntryTable& entries) {
  // Offset and entry number in one key: sorted as plain numbers, by offset
  // and then in kit order.
  std::vector<uint64_t> byOffset;
  byOffset.reserve(entries.Count());
  for (size_t i = 0; i < entries.Count(); ++i) {
    if (entries.Size(i) != 0) {
      byOffset.push_back(uint64_t{entries.Offset(i)} << 32 | i);
    }
  }
  std::sort(byOffset.begin(), byOffset.end());
  // In this order an entry that shares bytes with any earlier one shares
  // them with the one just before it.
  for (size_t k = 1; k < byOffset.size(); ++k) {
    const uint32_t earlier = static_cast<uint32_t>(byOffset[k - 1]);
    const uint32_t later = static_cast<uint32_t>(byOffset[k]);
    if (entries.Offset(later) <
        uint64_t{entries.Offset(earlier)} + entries.Size(earlier)) {
      KitDiagnosis* report = input.Diagnosis();
      report->otherIndex = later;
      report->entryName = entries.Name(earlier);
      report->otherEntryName = entries.Name(later);
      const uint64_t at = uint64_t{dataStart} + entries.Offset(later);
      input.Fail(KitFault::kDataOverlap,
                 at < UINT32_MAX ? static_cast<uint32_t>(at) : UINT32_MAX,
                 earlier);
    }
  }
}

// Makes the entries' offsets absolute once the container's size is known;
// every entry's bytes must lie inside the data area.
void PlaceEntries(ContainerInput& input, uint32_t dataStart,
                  uint32_t containerSize, KitEntryTable* entries) {
  for (size_t i = 0; i < entries->Count(); ++i) {
    const uint64_t end =
        uint64_t{dataStart} + entries->Offset(i) + entries->Size(i);
    if (end > containerSize) {
      input.Fail(KitFault::kEntryOutOfBounds, containerSize,
                 static_cast<uint32_t>(i));
    }
  }
  entries->ShiftOffsets(dataStart);
}

}  // namespace

KitEntry KitEntryTable::Entry(size_t index) const {
  const Row& row = rows[index];
  KitEntry entry;
  entry.name = TextString(names.data() + row.nameStart, row.nameLength);
  entry.time = row.time;
  entry.offset = row.offset;
  entry.size = row.size;
  return entry;
}

TextString KitEntryTable::Name(size_t index) const {
  const Row& row = rows[index];
  return TextString(names.data() + row.nameStart, row.nameLength);
}

void KitEntryTable::Clear() {
  // Gives the memory back: a table of a million entries is not kept around.
  std::vector<Row>().swap(rows);
  std::u16string().swap(names);
}

void KitEntryTable::Reserve(size_t count) { rows.reserve(count); }

void KitEntryTable::ReserveNameUnits(uint64_t units) {
  names.reserve(units < kMaxNameUnitsTotal ? units : kMaxNameUnitsTotal);
}

void KitEntryTable::Add(const char16_t* name, uint32_t nameLength,
                        FileTime time, uint32_t offset, uint32_t size) {
  rows.push_back(Row{static_cast<uint32_t>(names.size()), nameLength, time,
                     offset, size});
  names.append(name, nameLength);
}

void KitEntryTable::ShiftOffsets(uint32_t base) {
  for (Row& row : rows) row.offset += base;
}

const char* KitFaultText(KitFault fault) {
  switch (fault) {
    case KitFault::kNone:
      return "no fault";
    case KitFault::kPlatform:
      return "file could not be opened, read or written";
    case KitFault::kNotRegularFile:
      return "not a regular file";
    case KitFault::kNoSpace:
      return "the unpacked kit does not fit into the temporary directory";
    case KitFault::kBadDeflate:
      return "not a valid raw deflate stream";
    case KitFault::kStreamCut:
      return "truncated: the deflate stream ends before its final block";
    case KitFault::kTooLarge:
      return "kit or container of 2 GiB or more";
    case KitFault::kTruncated:
      return "truncated: a field reaches past the end of the container";
    case KitFault::kStringTooLong:
      return "string longer than the bytes left for it or than 4096 units";
    case KitFault::kBadRecordLength:
      return "bad record length";
    case KitFault::kRecordTooShort:
      return "record too short for its fields";
    case KitFault::kCountTooLarge:
      return "more records or name text than the container or the format's "
             "limits allow";
    case KitFault::kEntryOutOfBounds:
      return "entry out of bounds";
    case KitFault::kChecksumMismatch:
      return "checksum mismatch";
    case KitFault::kChecksumMissing:
      return "a record without a checksum among records with one";
    case KitFault::kBadEntryName:
      return "entry name the installer refuses";
    case KitFault::kDataOverlap:
      return "entries share data";
  }
  return "unknown fault";
}

namespace {

// "entry N, NAME": a stranger's name cannot start a line of its own, or
// move the cursor, in a message that quotes it.
TextString NamedEntry(uint32_t index, const TextString& name) {
  std::u16string text = u"entry ";
  for (char c : std::to_string(index)) text += static_cast<char16_t>(c);
  text += u", ";
  for (size_t i = 0; i < name.Length(); ++i) {
    const char16_t unit = name[i];
    text += unit < 0x20 || (unit >= 0x7F && unit < 0xA0) ? u'?' : unit;
  }
  return TextString(text.c_str(), text.size());
}

}  // namespace

TextString EntryFaultText(const KitDiagnosis& diagnosis) {
  switch (diagnosis.fault) {
    case KitFault::kBadEntryName:
      return FromNarrow(
                 NarrowString(EntryNameProblemText(diagnosis.nameProblem))) +
             u": " + NamedEntry(diagnosis.index, diagnosis.entryName);
    case KitFault::kDataOverlap:
      return TextString(u"entries share data: ") +
             NamedEntry(diagnosis.index, diagnosis.entryName) + u", and " +
             NamedEntry(diagnosis.otherIndex, diagnosis.otherEntryName);
    default:
      return TextString();
  }
}

ResultCode UnpackKit(FileHandle kit, FileHandle staging,
                     std::vector<ProductInfo>* catalogue,
                     KitEntryTable* entries, KitDiagnosis* diagnosis,
                     uint64_t stagingRoom) {
  KitDiagnosis scratch;
  KitDiagnosis& report = diagnosis != nullptr ? *diagnosis : scratch;
  report = KitDiagnosis();
  catalogue->clear();
  entries->Clear();

  ResultCode result = RESULT_OK;
  std::unique_ptr<InflatingSource> source;
  try {
    uint64_t kitSize = 0;
    uint64_t room = stagingRoom;
    if (QueryFileSize(kit, &kitSize) != RESULT_OK ||
        (room == kRoomOfStaging &&
         QueryFreeBytes(staging, &room) != RESULT_OK)) {
      Raise(&report, KitFault::kPlatform,
            static_cast<ResultCode>(FileLastResult()));
    }
    report.kitSize =
        kitSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kitSize);
    if (kitSize >= kKitSizeLimit) {
      Raise(&report, KitFault::kTooLarge, RESULT_BAD_DATA);
    }
    source.reset(new InflatingSource(kit, staging, room, &report));
    ContainerInput input(source.get(), &report);
    KitChecks checks(&report);
    ReadRecords(input, catalogue, entries, checks);
    const uint32_t dataStart = input.Position();
    RefuseSharedData(input, dataStart, *entries);
    checks.Plan(input, dataStart, *entries);
    input.Stream([&](uint32_t at, const unsigned char* data, uint32_t length) {
      checks.Feed(input, *entries, at, data, length);
    });
    PlaceEntries(input, dataStart, static_cast<uint32_t>(source->Produced()),
                 entries);
    report.checksums = checks.Present();
  } catch (const KitReadError& error) {
    result = error.code;
  } catch (const std::bad_alloc&) {
    report.fault = KitFault::kCountTooLarge;
    result = RESULT_BAD_DATA;
  }
  if (source) {
    report.kitBytesUsed = static_cast<uint32_t>(source->KitBytesUsed());
    report.containerSize = static_cast<uint32_t>(source->Produced());
    report.streamEnded = source->Ended();
  }
  if (result != RESULT_OK) {
    catalogue->clear();
    entries->Clear();
  }
  return result;
}
