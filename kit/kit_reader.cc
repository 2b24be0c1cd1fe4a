#include "kit/kit_reader.h"

#include <string.h>
#include <zlib.h>

#include <memory>
#include <new>
#include <string>

#include "base/memory_map.h"

// The kit is inflated window by window; window offsets are multiples of this
// size and therefore page-aligned.
static constexpr uint32_t kWindowSize = 32768;
// Container bytes fetched per platform read while parsing the records.
static constexpr uint32_t kReadAheadSize = 65536;
// The least bytes a valid record can take: the length field, then four empty
// strings (product record) or an empty name and 16 bytes of time, offset and
// size (entry record). Counts are checked against these before any record is
// read, so a tiny container claiming billions of records fails at once.
static constexpr uint32_t kMinProductRecord = 4 + 4 * 4;
static constexpr uint32_t kMinEntryRecord = 4 + 4 + 16;

const char* KitFaultText(KitFault fault) {
  switch (fault) {
    case KitFault::kNone:
      return "no fault";
    case KitFault::kPlatform:
      return "file could not be opened, mapped, read or written";
    case KitFault::kBadDeflate:
      return "not a valid raw deflate stream";
    case KitFault::kTooLarge:
      return "kit or container of 2 GiB or more";
    case KitFault::kTruncated:
      return "truncated: a field reaches past the end of the container";
    case KitFault::kStringTooLong:
      return "string longer than the bytes left for it";
    case KitFault::kBadRecordLength:
      return "bad record length";
    case KitFault::kRecordTooShort:
      return "record too short for its fields";
    case KitFault::kCountTooLarge:
      return "record count larger than the container can hold";
    case KitFault::kEntryOutOfBounds:
      return "entry out of bounds";
  }
  return "unknown fault";
}

ResultCode InflateKit(const TextString& kitPath, const TextString& stagingPath,
                      KitDiagnosis* diagnosis) {
  KitDiagnosis scratch;
  KitDiagnosis& report = diagnosis != nullptr ? *diagnosis : scratch;
  report = KitDiagnosis();

  FileHandle in = kNoFile;
  ResultCode result = FileOpen(kitPath, ACCESS_READ, 0, DISPOSITION_OPEN, &in,
                               ATTRIBUTE_NORMAL | ATTRIBUTE_SEQUENTIAL);
  if (result != RESULT_OK) {
    report.fault = KitFault::kPlatform;
    return result;
  }
  FileHandle out = kNoFile;
  result = FileOpen(stagingPath, ACCESS_WRITE, 0, DISPOSITION_CREATE, &out,
                    ATTRIBUTE_NORMAL);
  if (result != RESULT_OK) {
    FileClose(in);
    report.fault = KitFault::kPlatform;
    return result;
  }
  // The full size, not a 32-bit seek result: a kit of 4 GiB plus a few bytes
  // must not pass for a few bytes.
  uint64_t fullSize = 0;
  result = QueryFileSize(in, &fullSize);
  if (result == RESULT_OK && fullSize >= kKitSizeLimit) {
    result = RESULT_BAD_DATA;
    report.fault = KitFault::kTooLarge;
  } else if (result != RESULT_OK) {
    report.fault = KitFault::kPlatform;
  }
  const uint32_t size =
      result == RESULT_OK ? static_cast<uint32_t>(fullSize) : 0;
  report.kitSize =
      fullSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fullSize);

  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  int status = Z_OK;
  if (result != RESULT_OK || inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    if (result == RESULT_OK) {
      result = RESULT_BAD_PARAMETER;
      report.fault = KitFault::kPlatform;
    }
    FileClose(out);
    FileClose(in);
    return result;
  }
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kWindowSize]);
  uint64_t produced = 0;
  MappedWindow window;
  for (uint32_t offset = 0; result == RESULT_OK && offset < size;
       offset += kWindowSize) {
    const uint32_t length =
        size - offset < kWindowSize ? size - offset : kWindowSize;
    result = window.Map(in, offset, length);
    if (result != RESULT_OK) {
      report.fault = KitFault::kPlatform;
      break;
    }
    stream.next_in = const_cast<Bytef*>(window.Data());
    stream.avail_in = length;
    do {
      // Always the whole buffer: a short last window still inflates in full
      // 32 KiB pieces instead of a few bytes per write.
      stream.next_out = buffer.get();
      stream.avail_out = kWindowSize;
      status = inflate(&stream, Z_NO_FLUSH);
      // No input left to make progress with: this window is used up.
      if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_OK;
      const uint32_t have = kWindowSize - stream.avail_out;
      if (have == 0) continue;
      if (produced + have >= kKitSizeLimit) {
        result = RESULT_BAD_DATA;
        report.fault = KitFault::kTooLarge;
        break;
      }
      uint32_t written = 0;
      result = FileWrite(out, buffer.get(), have, &written);
      if (result != RESULT_OK) {
        report.fault = KitFault::kPlatform;
        break;
      }
      produced += have;
    } while (status == Z_OK && stream.avail_out == 0);
    window.Unmap();
    // Whatever follows the end of the stream is not part of the kit.
    if (status != Z_OK) break;
  }
  report.kitBytesUsed = static_cast<uint32_t>(stream.total_in);
  report.containerSize = static_cast<uint32_t>(produced);
  report.streamEnded = status == Z_STREAM_END;
  inflateEnd(&stream);
  FileClose(out);
  FileClose(in);
  if (result != RESULT_OK) return result;
  if (status < 0) {
    report.fault = KitFault::kBadDeflate;
    return RESULT_BAD_DATA;
  }
  return RESULT_OK;
}

// Raised inside the container reader and turned into its result code at its
// boundary; never leaves this file.
struct KitReadError {
  ResultCode code;
};

// Sequential reads of the container through one read-ahead buffer, with every
// read checked against the container's size before it is attempted.
class ContainerInput {
 public:
  ContainerInput(FileHandle handle, uint32_t size, KitDiagnosis* report)
      : handle(handle),
        size(size),
        report(report),
        buffer(new unsigned char[kReadAheadSize]) {}
  ContainerInput(const ContainerInput&) = delete;
  ContainerInput& operator=(const ContainerInput&) = delete;

  uint32_t Position() const { return position; }
  uint32_t Remaining() const { return size - position; }

  [[noreturn]] void Fail(KitFault fault, uint32_t at, uint32_t index) {
    report->fault = fault;
    report->position = at;
    report->index = index;
    throw KitReadError{RESULT_BAD_DATA};
  }

  // Copies exactly `count` bytes into `out` and advances; a container that
  // ends first is damaged (`index` names the record for the diagnosis).
  void ReadExact(void* out, uint32_t count, uint32_t index) {
    if (count > Remaining()) Fail(KitFault::kTruncated, position, index);
    unsigned char* target = static_cast<unsigned char*>(out);
    while (count > 0) {
      if (position < bufferStart || position >= bufferStart + bufferLength) {
        Fill(index);
      }
      uint32_t offset = position - bufferStart;
      uint32_t piece = bufferLength - offset;
      if (piece > count) piece = count;
      memcpy(target, buffer.get() + offset, piece);
      target += piece;
      position += piece;
      count -= piece;
    }
  }

  uint32_t ReadU32(uint32_t index) {
    unsigned char bytes[4];
    ReadExact(bytes, 4, index);
    return static_cast<uint32_t>(bytes[0]) |
           static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[3]) << 24;
  }

  uint64_t ReadU64(uint32_t index) {
    uint64_t low = ReadU32(index);
    uint64_t high = ReadU32(index);
    return low | high << 32;
  }

  // Reads a counted string whose units must end at or before `limit`, the
  // end of its record or of the container; `noRoom` is the fault when not
  // even the count fits.
  TextString ReadString(uint32_t limit, uint32_t index, KitFault noRoom) {
    uint32_t start = position;
    if (limit - position < 4) Fail(noRoom, start, index);
    uint32_t count = ReadU32(index);
    if (count > (limit - position) / 2) {
      Fail(KitFault::kStringTooLong, start, index);
    }
    units.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      unsigned char pair[2];
      ReadExact(pair, 2, index);
      units[i] = static_cast<char16_t>(pair[0] | pair[1] << 8);
    }
    return TextString(units.data(), count);
  }

  // Moves to `target` (not before the current position, not past the end).
  void SkipTo(uint32_t target) { position = target; }

 private:
  void Fill(uint32_t index) {
    if (filePosition != position) {
      if (FileSeek(handle, static_cast<int32_t>(position), SEEK_ORIGIN_START) ==
          kSeekFailed) {
        ReadFailed();
      }
      filePosition = position;
    }
    uint32_t want = Remaining() < kReadAheadSize ? Remaining() : kReadAheadSize;
    uint32_t got = 0;
    if (FileRead(handle, buffer.get(), want, &got) != RESULT_OK) ReadFailed();
    // The file shrank under us: what is missing is missing.
    if (got == 0) Fail(KitFault::kTruncated, position, index);
    bufferStart = position;
    bufferLength = got;
    filePosition += got;
  }

  [[noreturn]] void ReadFailed() {
    report->fault = KitFault::kPlatform;
    report->position = position;
    throw KitReadError{static_cast<ResultCode>(FileLastResult())};
  }

  const FileHandle handle;
  const uint32_t size;
  KitDiagnosis* const report;
  std::unique_ptr<unsigned char[]> buffer;
  uint32_t bufferStart = 0;
  uint32_t bufferLength = 0;
  uint32_t position = 0;
  uint32_t filePosition = 0;
  std::u16string units;
};

// Reads a record's length field and returns the end of its body; the body
// must lie inside the container.
static uint32_t ReadRecordStart(ContainerInput& input, uint32_t index) {
  uint32_t start = input.Position();
  uint32_t length = input.ReadU32(index);
  if (length < 4 || length - 4 > input.Remaining()) {
    input.Fail(KitFault::kBadRecordLength, start, index);
  }
  return input.Position() + (length - 4);
}

static void ReadContainer(ContainerInput& input, uint32_t size,
                          std::vector<ProductInfo>* catalogue,
                          std::vector<KitEntry>* entries) {
  uint32_t form = input.ReadU32(0);
  if (form == 0) {
    ProductInfo product;
    product.language = TextString(u"en");
    product.productName = input.ReadString(size, 0, KitFault::kTruncated);
    product.vendorName = input.ReadString(size, 0, KitFault::kTruncated);
    product.description = input.ReadString(size, 0, KitFault::kTruncated);
    catalogue->push_back(std::move(product));
  } else {
    uint32_t countAt = input.Position();
    uint32_t count = input.ReadU32(0);
    if (count > input.Remaining() / kMinProductRecord) {
      input.Fail(KitFault::kCountTooLarge, countAt, 0);
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t end = ReadRecordStart(input, i);
      ProductInfo product;
      product.language = input.ReadString(end, i, KitFault::kRecordTooShort);
      product.productName = input.ReadString(end, i, KitFault::kRecordTooShort);
      product.vendorName = input.ReadString(end, i, KitFault::kRecordTooShort);
      product.description = input.ReadString(end, i, KitFault::kRecordTooShort);
      catalogue->push_back(std::move(product));
      input.SkipTo(end);
    }
  }

  uint32_t countAt = input.Position();
  uint32_t count = input.ReadU32(0);
  if (count > input.Remaining() / kMinEntryRecord) {
    input.Fail(KitFault::kCountTooLarge, countAt, 0);
  }
  std::vector<uint32_t> recordStarts;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t start = input.Position();
    uint32_t end = ReadRecordStart(input, i);
    KitEntry entry;
    entry.name = input.ReadString(end, i, KitFault::kRecordTooShort);
    if (end - input.Position() < 16) {
      input.Fail(KitFault::kRecordTooShort, start, i);
    }
    entry.time = input.ReadU64(i);
    entry.offset = input.ReadU32(i);
    entry.size = input.ReadU32(i);
    entries->push_back(std::move(entry));
    recordStarts.push_back(start);
    input.SkipTo(end);
  }

  const uint32_t dataStart = input.Position();
  for (uint32_t i = 0; i < entries->size(); ++i) {
    KitEntry& entry = (*entries)[i];
    uint64_t end = uint64_t{dataStart} + entry.offset + entry.size;
    if (end > size) input.Fail(KitFault::kEntryOutOfBounds, recordStarts[i], i);
    entry.offset += dataStart;
  }
}

ResultCode ReadKitContainer(FileHandle handle,
                            std::vector<ProductInfo>* catalogue,
                            std::vector<KitEntry>* entries,
                            KitDiagnosis* diagnosis) {
  KitDiagnosis scratch;
  KitDiagnosis& report = diagnosis != nullptr ? *diagnosis : scratch;
  report.fault = KitFault::kNone;
  report.position = 0;
  report.index = 0;
  catalogue->clear();
  entries->clear();

  uint64_t size = 0;
  ResultCode result = QueryFileSize(handle, &size);
  if (result != RESULT_OK) {
    report.fault = KitFault::kPlatform;
    return result;
  }
  if (size >= kKitSizeLimit) {
    report.fault = KitFault::kTooLarge;
    return RESULT_BAD_DATA;
  }
  report.containerSize = static_cast<uint32_t>(size);
  if (FileSeek(handle, 0, SEEK_ORIGIN_START) == kSeekFailed) {
    report.fault = KitFault::kPlatform;
    return static_cast<ResultCode>(FileLastResult());
  }
  try {
    ContainerInput input(handle, static_cast<uint32_t>(size), &report);
    ReadContainer(input, static_cast<uint32_t>(size), catalogue, entries);
    return RESULT_OK;
  } catch (const KitReadError& error) {
    result = error.code;
  } catch (const std::bad_alloc&) {
    // Every count is bounded by the container's size, but a large container
    // of tiny records may still hold more than memory can.
    report.fault = KitFault::kCountTooLarge;
    result = RESULT_BAD_DATA;
  }
  catalogue->clear();
  entries->clear();
  return result;
}
