#include "tools/setup_kit/kit_writer.h"

#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "base/atomic_file.h"
#include "base/scoped_file.h"
#include "base/thread.h"
#include "kit/kit_crc.h"

static void PutU32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

static void PutString(std::string* out, const TextString& text) {
  PutU32(out, static_cast<uint32_t>(text.Length()));
  for (size_t i = 0; i < text.Length(); ++i) {
    out->push_back(static_cast<char>(text[i] & 0xFF));
    out->push_back(static_cast<char>(text[i] >> 8));
  }
}

static void PutItem(std::string* out, uint16_t tag, uint32_t value) {
  out->push_back(static_cast<char>(tag & 0xFF));
  out->push_back(static_cast<char>(tag >> 8));
  out->push_back(4);
  out->push_back(0);
  PutU32(out, value);
}

// Appends a record: its length field, the known fields `body`, then, with
// `checksums`, the extension area: the checksum item, whose CRC covers the
// length field and `body` and goes on over `dataSize` bytes of data whose
// own CRC is `dataCrc`, and the entry count item when `entryCount` is set.
static void PutRecord(std::string* out, const std::string& body,
                      bool checksums, uint32_t dataCrc = 0,
                      uint32_t dataSize = 0,
                      const uint32_t* entryCount = nullptr) {
  const size_t start = out->size();
  uint32_t length = static_cast<uint32_t>(body.size() + 4);
  if (checksums) length += entryCount != nullptr ? 16 : 8;
  PutU32(out, length);
  *out += body;
  if (!checksums) return;
  uint32_t crc = KitCrc32(0, out->data() + start, out->size() - start);
  crc = static_cast<uint32_t>(crc32_combine(crc, dataCrc, dataSize));
  PutItem(out, kItemChecksum, crc);
  if (entryCount != nullptr) PutItem(out, kItemEntryCount, *entryCount);
}

std::string EncodeContainerHeader(const KitLayout& layout) {
  std::string out;
  const uint32_t entryCount = static_cast<uint32_t>(layout.files.size());
  if (layout.catalogueForm) {
    PutU32(&out, 1);
    PutU32(&out, static_cast<uint32_t>(layout.catalogue.size()));
    for (const ProductInfo& product : layout.catalogue) {
      std::string body;
      PutString(&body, product.language);
      PutString(&body, product.productName);
      PutString(&body, product.vendorName);
      PutString(&body, product.description);
      // The first record also guards the entry count, which no record holds.
      PutRecord(&out, body, layout.checksums, 0, 0,
                &product == &layout.catalogue.front() ? &entryCount : nullptr);
    }
  } else {
    PutU32(&out, 0);
    PutString(&out, layout.catalogue[0].productName);
    PutString(&out, layout.catalogue[0].vendorName);
    PutString(&out, layout.catalogue[0].description);
  }
  PutU32(&out, entryCount);
  uint32_t offset = 0;
  for (const KitSourceFile& file : layout.files) {
    std::string body;
    PutString(&body, file.name);
    PutU32(&body, static_cast<uint32_t>(file.time));
    PutU32(&body, static_cast<uint32_t>(file.time >> 32));
    PutU32(&body, offset);
    PutU32(&body, file.size);
    PutRecord(&out, body, layout.checksums, file.crc, file.size);
    offset += file.size;
  }
  return out;
}

uint64_t ContainerSize(const KitLayout& layout) {
  uint64_t size = EncodeContainerHeader(layout).size();
  for (const KitSourceFile& file : layout.files) size += file.size;
  return size;
}

static std::string Narrow(const TextString& text) {
  return ToNarrow(text).CStr();
}

namespace {

// Container bytes per deflate job, and the deflate window that primes each
// job with the bytes before it.
constexpr uint32_t kPieceSize = 1048576;
constexpr uint32_t kWindowSize = 32768;
// Pieces read, deflated in parallel and written per round.
constexpr size_t kPiecesPerRound = 8;

// The container's bytes in order: the header, then every file's bytes, each
// file checked to hold exactly its listed size and CRC.
class ContainerReader {
 public:
  ContainerReader(const KitLayout& kitLayout, std::string headerBytes)
      : layout(kitLayout), header(std::move(headerBytes)) {}
  ContainerReader(const ContainerReader&) = delete;
  ContainerReader& operator=(const ContainerReader&) = delete;

  // Fills `out` with up to `capacity` bytes; *got falls short only at the
  // container's end. RESULT_OK, or a code with *error set.
  ResultCode Read(unsigned char* out, uint32_t capacity, uint32_t* got,
                  std::string* error) {
    *got = 0;
    while (*got < capacity) {
      if (headerDone < header.size()) {
        size_t piece = std::min<size_t>(header.size() - headerDone,
                                        capacity - *got);
        memcpy(out + *got, header.data() + headerDone, piece);
        headerDone += piece;
        *got += static_cast<uint32_t>(piece);
        continue;
      }
      if (!file.IsOpen()) {
        if (next == layout.files.size()) break;
        ResultCode result = Open(error);
        if (result != RESULT_OK) return result;
      }
      if (remaining == 0) {
        ResultCode result = Finish(error);
        if (result != RESULT_OK) return result;
        continue;
      }
      uint32_t read = 0;
      ResultCode result = FileRead(file.Get(), out + *got,
                                   std::min(remaining, capacity - *got), &read);
      if (result != RESULT_OK) {
        *error = "cannot read " + Narrow(Current().path);
        return result;
      }
      if (read == 0) return Changed(error);
      crc = KitCrc32(crc, out + *got, read);
      remaining -= read;
      *got += read;
    }
    return RESULT_OK;
  }

 private:
  const KitSourceFile& Current() const { return layout.files[next]; }

  ResultCode Open(std::string* error) {
    ResultCode result = FileOpenRegular(Current().path, file.Receive());
    if (result != RESULT_OK) {
      *error = "cannot open " + Narrow(Current().path);
      return result;
    }
    remaining = Current().size;
    crc = 0;
    return RESULT_OK;
  }

  // The file must end where its listed size ends, with the bytes that were
  // checksummed.
  ResultCode Finish(std::string* error) {
    unsigned char extra;
    uint32_t read = 0;
    ResultCode result = FileRead(file.Get(), &extra, 1, &read);
    if (result != RESULT_OK) {
      *error = "cannot read " + Narrow(Current().path);
      return result;
    }
    if (read != 0 || (layout.checksums && crc != Current().crc)) {
      return Changed(error);
    }
    file.Close();
    ++next;
    return RESULT_OK;
  }

  ResultCode Changed(std::string* error) {
    *error = "file changed while packing: " + Narrow(Current().path);
    return RESULT_BAD_DATA;
  }

  const KitLayout& layout;
  const std::string header;
  size_t headerDone = 0;
  size_t next = 0;
  ScopedFile file;
  uint32_t remaining = 0;
  uint32_t crc = 0;
};

// One deflate job: the window before it, its bytes, and what they deflate to.
struct Piece {
  // The dictionary (the up to 32 KiB before the piece), then the piece.
  std::vector<unsigned char> input;
  uint32_t dictionary = 0;
  bool last = false;
  std::vector<unsigned char> output;
  bool failed = false;
};

// A raw deflate stream per worker, reset for each piece.
class PieceDeflater {
 public:
  explicit PieceDeflater(int level) {
    memset(&stream, 0, sizeof(stream));
    ready = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9,
                         Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~PieceDeflater() {
    if (ready) deflateEnd(&stream);
  }
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  // Deflates `piece`: the last one ends the stream, every other one ends
  // with an empty stored block, on a byte boundary, so the next can follow.
  void Deflate(Piece* piece) {
    piece->failed = true;
    if (!ready || deflateReset(&stream) != Z_OK) return;
    if (piece->dictionary > 0 &&
        deflateSetDictionary(&stream, piece->input.data(),
                             piece->dictionary) != Z_OK) {
      return;
    }
    const uInt length =
        static_cast<uInt>(piece->input.size() - piece->dictionary);
    stream.next_in = piece->input.data() + piece->dictionary;
    stream.avail_in = length;
    const int flush = piece->last ? Z_FINISH : Z_SYNC_FLUSH;
    piece->output.resize(deflateBound(&stream, length) + 64);
    size_t produced = 0;
    for (;;) {
      stream.next_out = piece->output.data() + produced;
      stream.avail_out = static_cast<uInt>(piece->output.size() - produced);
      const int status = deflate(&stream, flush);
      produced = piece->output.size() - stream.avail_out;
      const bool done = piece->last ? status == Z_STREAM_END
                                    : status == Z_OK && stream.avail_out > 0;
      if (done) break;
      if (status != Z_OK && status != Z_BUF_ERROR) return;
      piece->output.resize(piece->output.size() * 2);
    }
    piece->output.resize(produced);
    piece->failed = false;
  }

 private:
  z_stream stream;
  bool ready = false;
};

// Deflates the pieces of one round on every worker; each worker takes the
// next piece not yet taken.
class Round {
 public:
  Round(std::vector<Piece>* roundPieces, size_t pieceCount)
      : pieces(roundPieces), count(pieceCount) {}

  void Work(PieceDeflater* deflater) {
    for (size_t i = taken++; i < count; i = taken++) {
      deflater->Deflate(&(*pieces)[i]);
    }
  }

 private:
  std::vector<Piece>* const pieces;
  const size_t count;
  std::atomic<size_t> taken{0};
};

struct Helper {
  Thread thread;
  std::unique_ptr<PieceDeflater> deflater;
  Round* round = nullptr;

  static void Body(void* context) {
    Helper* self = static_cast<Helper*>(context);
    self->round->Work(self->deflater.get());
  }
};

// Reads the next round's pieces; each piece's dictionary is the window that
// ends where it starts. Sets *end when the container has ended.
ResultCode ReadRound(ContainerReader* reader, std::vector<Piece>* pieces,
                     std::vector<unsigned char>* window, size_t* count,
                     uint64_t* bytes, bool* end, std::string* error) {
  *count = 0;
  while (*count < pieces->size() && !*end) {
    Piece& piece = (*pieces)[(*count)++];
    piece.dictionary = static_cast<uint32_t>(window->size());
    piece.input.resize(piece.dictionary + kPieceSize);
    std::copy(window->begin(), window->end(), piece.input.begin());
    uint32_t got = 0;
    ResultCode result =
        reader->Read(piece.input.data() + piece.dictionary, kPieceSize, &got,
                     error);
    if (result != RESULT_OK) return result;
    piece.input.resize(piece.dictionary + got);
    piece.last = *end = got < kPieceSize;
    *bytes += got;
    const size_t keep = std::min<size_t>(piece.input.size(), kWindowSize);
    window->assign(piece.input.end() - keep, piece.input.end());
  }
  return RESULT_OK;
}

// Deflates the container from `reader` into `out` as one raw deflate stream.
ResultCode DeflateContainer(ContainerReader* reader, AtomicFileWriter* out,
                            const PackOptions& options, uint64_t total,
                            const TextString& path, uint64_t* written,
                            std::string* error) {
  PieceDeflater own(options.level);
  std::vector<Helper> helpers(options.threads > 1 ? options.threads - 1 : 0);
  for (Helper& helper : helpers) {
    helper.deflater.reset(new PieceDeflater(options.level));
  }
  std::vector<Piece> pieces(kPiecesPerRound);
  std::vector<unsigned char> window;
  uint64_t done = 0;
  for (bool end = false; !end;) {
    if (options.cancelled && options.cancelled()) {
      *error = "cancelled";
      return RESULT_CANCELLED;
    }
    size_t count = 0;
    ResultCode result =
        ReadRound(reader, &pieces, &window, &count, &done, &end, error);
    if (result != RESULT_OK) return result;
    Round round(&pieces, count);
    for (Helper& helper : helpers) {
      helper.round = &round;
      // A helper that cannot start leaves its share to the others.
      helper.thread.Start(&Helper::Body, &helper);
    }
    round.Work(&own);
    for (Helper& helper : helpers) helper.thread.Join();
    for (size_t i = 0; i < count; ++i) {
      if (pieces[i].failed) {
        *error = "cannot compress the kit " + Narrow(path);
        return RESULT_BAD_PARAMETER;
      }
      *written += pieces[i].output.size();
      if (*written >= kKitSizeLimit) {
        *error = "the kit file would reach 2 GiB: " + Narrow(path);
        return RESULT_BAD_DATA;
      }
      result = out->Write(reinterpret_cast<const char*>(pieces[i].output.data()),
                          pieces[i].output.size());
      if (result != RESULT_OK) {
        *error = "cannot write " + Narrow(path);
        return result;
      }
    }
    if (options.progress) options.progress(done, total);
  }
  return RESULT_OK;
}

}  // namespace

// CRC of the whole file at `path`.
static ResultCode ChecksumFile(const TextString& path, unsigned char* buffer,
                               uint32_t* crc, std::string* problem) {
  ScopedFile in;
  ResultCode result = FileOpenRegular(path, in.Receive());
  if (result != RESULT_OK) {
    *problem = "cannot open " + Narrow(path);
    return result;
  }
  *crc = 0;
  uint32_t read = 0;
  do {
    result = FileRead(in.Get(), buffer, kPieceSize, &read);
    if (result != RESULT_OK) {
      *problem = "cannot read " + Narrow(path);
      return result;
    }
    *crc = KitCrc32(*crc, buffer, read);
  } while (read > 0);
  return RESULT_OK;
}

ResultCode ChecksumFiles(KitLayout* layout,
                         std::vector<std::string>* problems) {
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kPieceSize]);
  ResultCode first = RESULT_OK;
  for (KitSourceFile& file : layout->files) {
    std::string problem;
    const ResultCode result =
        ChecksumFile(file.path, buffer.get(), &file.crc, &problem);
    if (result == RESULT_OK) continue;
    problems->push_back(problem);
    if (first == RESULT_OK) first = result;
  }
  return first;
}

ResultCode WriteKit(const KitLayout& layout, const TextString& outPath,
                    const PackOptions& options, uint64_t* kitSize,
                    std::string* error) {
  *kitSize = 0;
  AtomicFileWriter out;
  ResultCode result = out.Begin(outPath);
  if (result != RESULT_OK) {
    *error = "cannot create " + Narrow(outPath);
    return result;
  }
  ContainerReader reader(layout, EncodeContainerHeader(layout));
  result = DeflateContainer(&reader, &out, options, ContainerSize(layout),
                            outPath, kitSize, error);
  if (result != RESULT_OK) return result;
  result = out.Flush();
  if (result != RESULT_OK) {
    *error = "cannot write " + Narrow(outPath);
    return result;
  }
  result = out.Commit();
  if (result != RESULT_OK) *error = "cannot replace " + Narrow(outPath);
  return result;
}
