#include "tools/setup_kit/kit_writer.h"

#include <string.h>
#include <zlib.h>

#include <memory>

#include "base/scoped_file.h"
#include "base/shell_ops.h"

static constexpr uint32_t kChunkSize = 1048576;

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

// Appends a record: its length field, then `body`.
static void PutRecord(std::string* out, const std::string& body) {
  PutU32(out, static_cast<uint32_t>(body.size() + 4));
  *out += body;
}

std::string EncodeContainerHeader(const KitLayout& layout) {
  std::string out;
  if (layout.catalogueForm) {
    PutU32(&out, 1);
    PutU32(&out, static_cast<uint32_t>(layout.catalogue.size()));
    for (const ProductInfo& product : layout.catalogue) {
      std::string body;
      PutString(&body, product.language);
      PutString(&body, product.productName);
      PutString(&body, product.vendorName);
      PutString(&body, product.description);
      PutRecord(&out, body);
    }
  } else {
    PutU32(&out, 0);
    PutString(&out, layout.catalogue[0].productName);
    PutString(&out, layout.catalogue[0].vendorName);
    PutString(&out, layout.catalogue[0].description);
  }
  PutU32(&out, static_cast<uint32_t>(layout.files.size()));
  uint32_t offset = 0;
  for (const KitSourceFile& file : layout.files) {
    std::string body;
    PutString(&body, file.name);
    PutU32(&body, static_cast<uint32_t>(file.time));
    PutU32(&body, static_cast<uint32_t>(file.time >> 32));
    PutU32(&body, offset);
    PutU32(&body, file.size);
    PutRecord(&out, body);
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

// Deflates into the output file, one chunk of input at a time.
class KitOutput {
 public:
  KitOutput(FileHandle handle, const TextString& path)
      : handle(handle), path(path), buffer(new unsigned char[kChunkSize]) {
    memset(&stream, 0, sizeof(stream));
    ready = deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9,
                         Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~KitOutput() { deflateEnd(&stream); }
  KitOutput(const KitOutput&) = delete;
  KitOutput& operator=(const KitOutput&) = delete;

  // Compresses `length` bytes; `finish` ends the stream.
  ResultCode Put(const void* data, uint32_t length, bool finish,
                 std::string* error) {
    if (!ready) {
      *error = "cannot start the compressor";
      return RESULT_BAD_PARAMETER;
    }
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream.avail_in = length;
    int status;
    do {
      stream.next_out = buffer.get();
      stream.avail_out = kChunkSize;
      status = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
      uint32_t have = kChunkSize - stream.avail_out;
      written += have;
      if (written >= kKitSizeLimit) {
        *error = "the kit file would reach 2 GiB: " + Narrow(path);
        return RESULT_BAD_DATA;
      }
      if (have > 0) {
        ResultCode result = FileWriteAll(handle, buffer.get(), have);
        if (result != RESULT_OK) {
          *error = "cannot write " + Narrow(path);
          return result;
        }
      }
    } while (stream.avail_out == 0 || (finish && status != Z_STREAM_END));
    return RESULT_OK;
  }

  uint64_t Written() const { return written; }

 private:
  FileHandle handle;
  TextString path;
  std::unique_ptr<unsigned char[]> buffer;
  z_stream stream;
  bool ready = false;
  uint64_t written = 0;
};

// Feeds the `file.size` bytes of one file to the output and checks that the
// file ends there.
static ResultCode PackFile(const KitSourceFile& file, unsigned char* chunk,
                           KitOutput* output, std::string* error) {
  ScopedFile in;
  ResultCode result = FileOpenRegular(file.path, in.Receive());
  if (result != RESULT_OK) {
    *error = "cannot open " + Narrow(file.path);
    return result;
  }
  uint32_t remaining = file.size;
  // One byte more than the file should hold tells a file that grew.
  while (result == RESULT_OK) {
    uint32_t want = remaining < kChunkSize ? remaining : kChunkSize;
    if (want == 0) want = 1;
    uint32_t got = 0;
    result = FileRead(in.Get(), chunk, want, &got);
    if (result != RESULT_OK) {
      *error = "cannot read " + Narrow(file.path);
      break;
    }
    if (got > remaining || (got == 0 && remaining > 0)) {
      *error = "file changed while packing: " + Narrow(file.path);
      result = RESULT_BAD_DATA;
      break;
    }
    if (got == 0) break;
    remaining -= got;
    result = output->Put(chunk, got, false, error);
  }
  return result;
}

ResultCode WriteKit(const KitLayout& layout, const TextString& outPath,
                    uint64_t* kitSize, std::string* error) {
  ScopedFile out;
  ResultCode result = FileCreateForSharing(outPath, out.Receive());
  if (result != RESULT_OK) {
    *error = "cannot create " + Narrow(outPath);
    return result;
  }
  {
    KitOutput output(out.Get(), outPath);
    std::string header = EncodeContainerHeader(layout);
    result = output.Put(header.data(), static_cast<uint32_t>(header.size()),
                        false, error);
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunkSize]);
    for (size_t i = 0; result == RESULT_OK && i < layout.files.size(); ++i) {
      result = PackFile(layout.files[i], chunk.get(), &output, error);
    }
    if (result == RESULT_OK) result = output.Put(nullptr, 0, true, error);
    *kitSize = output.Written();
  }
  const ResultCode closed = out.Close();
  if (result == RESULT_OK && closed != RESULT_OK) {
    *error = "cannot write " + Narrow(outPath);
    result = closed;
  }
  if (result != RESULT_OK) RemoveFile(outPath);
  return result;
}
