#include "kit/raw_inflater.h"

#include <isa-l/igzip_lib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/runtime_library.h"

namespace {

// The two functions of ISA-L that inflate, as the loaded library has them.
// Its soname is bumped on every change of the state's layout, which the
// header gives.
struct IgzipCalls {
  void (*init)(inflate_state* state);
  int (*inflate)(inflate_state* state);
};

const IgzipCalls* LoadIgzip() {
  static const IgzipCalls* const calls = []() -> const IgzipCalls* {
    void* library = LoadRuntimeLibrary("libisal.so.2", nullptr);
    if (library == nullptr) return nullptr;
    static IgzipCalls loaded;
    loaded.init = reinterpret_cast<void (*)(inflate_state*)>(
        FindRuntimeSymbol(library, "isal_inflate_init"));
    loaded.inflate = reinterpret_cast<int (*)(inflate_state*)>(
        FindRuntimeSymbol(library, "isal_inflate"));
    if (loaded.init == nullptr || loaded.inflate == nullptr) return nullptr;
    return &loaded;
  }();
  return calls;
}

}  // namespace

class RawInflater::Decoder {
 public:
  virtual ~Decoder() = default;
  virtual Engine Which() const = 0;
  virtual void SetInput(const unsigned char* data, uint32_t length) = 0;
  virtual uint32_t InputLeft() const = 0;
  // One call of the engine on the current input: writes the bytes produced
  // to *produced and returns kEnded at the end of the final block, kBadData
  // for data it refuses (or cannot make progress on), kMore otherwise.
  virtual Status Step(unsigned char* out, uint32_t capacity,
                      uint32_t* produced) = 0;
  virtual uint64_t InputUsed() const = 0;
};

namespace {

class IgzipDecoder final : public RawInflater::Decoder {
 public:
  using Status = RawInflater::Status;

  explicit IgzipDecoder(const IgzipCalls* igzip) : calls(igzip) {
    calls->init(&state);
    state.crc_flag = ISAL_DEFLATE;
    state.hist_bits = 15;
  }

  RawInflater::Engine Which() const override {
    return RawInflater::Engine::kIgzip;
  }

  void SetInput(const unsigned char* data, uint32_t length) override {
    state.next_in = const_cast<uint8_t*>(data);
    state.avail_in = length;
    currentLength = length;
    inputGiven += length;
  }

  uint32_t InputLeft() const override { return state.avail_in; }

  Status Step(unsigned char* out, uint32_t capacity,
              uint32_t* produced) override {
    state.next_out = out;
    state.avail_out = capacity;
    const uint32_t inputBefore = state.avail_in;
    const int result = calls->inflate(&state);
    *produced = capacity - state.avail_out;
    // No progress at all with input and room available would repeat for
    // ever: the stream cannot be decoded.
    const bool stalled = *produced == 0 && inputBefore > 0 &&
                         state.avail_in == inputBefore &&
                         state.block_state != ISAL_BLOCK_FINISH;
    if (result < 0 || stalled) return Status::kBadData;
    if (state.block_state != ISAL_BLOCK_FINISH) return Status::kMore;
    // Whole bytes the inflater read ahead past the end of the stream belong
    // to what follows it. Those of the current input are given back; those
    // of an earlier one are gone with it.
    const uint32_t readAhead = static_cast<uint32_t>(state.read_in_length) / 8;
    streamLength = inputGiven - state.avail_in - readAhead;
    const uint32_t giveBack =
        std::min(readAhead, currentLength - state.avail_in);
    state.next_in -= giveBack;
    state.avail_in += giveBack;
    state.read_in_length = 0;
    state.read_in = 0;
    return Status::kEnded;
  }

  uint64_t InputUsed() const override {
    if (state.block_state == ISAL_BLOCK_FINISH) return streamLength;
    return inputGiven - state.avail_in -
           static_cast<uint32_t>(state.read_in_length) / 8;
  }

 private:
  const IgzipCalls* calls;
  inflate_state state;
  uint64_t inputGiven = 0;
  // The length of the last input given.
  uint32_t currentLength = 0;
  // Set once the final block has ended.
  uint64_t streamLength = 0;
};

class ZlibDecoder final : public RawInflater::Decoder {
 public:
  using Status = RawInflater::Status;

  ZlibDecoder() {
    memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~ZlibDecoder() override { inflateEnd(&stream); }
  ZlibDecoder(const ZlibDecoder&) = delete;
  ZlibDecoder& operator=(const ZlibDecoder&) = delete;

  RawInflater::Engine Which() const override {
    return RawInflater::Engine::kZlib;
  }

  void SetInput(const unsigned char* data, uint32_t length) override {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = length;
  }

  uint32_t InputLeft() const override { return stream.avail_in; }

  Status Step(unsigned char* out, uint32_t capacity,
              uint32_t* produced) override {
    stream.next_out = out;
    stream.avail_out = capacity;
    const int result = inflate(&stream, Z_NO_FLUSH);
    *produced = capacity - stream.avail_out;
    switch (result) {
      case Z_STREAM_END:
        // zlib reads no byte past the stream's last bit.
        return Status::kEnded;
      case Z_OK:
      case Z_BUF_ERROR:  // no input left: more is needed
        return Status::kMore;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:
        return Status::kBadData;
    }
  }

  uint64_t InputUsed() const override { return stream.total_in; }

 private:
  z_stream stream;
};

}  // namespace

bool RawInflater::IgzipAvailable() { return LoadIgzip() != nullptr; }

RawInflater::Engine RawInflater::DefaultEngine() {
  const char* chosen = std::getenv("SETUP_INFLATER");
  if (chosen != nullptr && strcmp(chosen, "zlib") == 0) return Engine::kZlib;
  return IgzipAvailable() ? Engine::kIgzip : Engine::kZlib;
}

RawInflater::RawInflater() : RawInflater(DefaultEngine()) {}

RawInflater::RawInflater(Engine engine) {
  const IgzipCalls* igzip = engine == Engine::kIgzip ? LoadIgzip() : nullptr;
  if (igzip != nullptr) {
    decoder = std::make_unique<IgzipDecoder>(igzip);
  } else {
    decoder = std::make_unique<ZlibDecoder>();
  }
}

RawInflater::~RawInflater() = default;

RawInflater::Engine RawInflater::UsedEngine() const { return decoder->Which(); }

void RawInflater::SetInput(const unsigned char* data, uint32_t length) {
  decoder->SetInput(data, length);
}

uint32_t RawInflater::InputLeft() const { return decoder->InputLeft(); }

RawInflater::Status RawInflater::Inflate(unsigned char* out, uint32_t capacity,
                                         uint32_t* produced) {
  *produced = 0;
  if (status != Status::kMore) return status;
  status = decoder->Step(out, capacity, produced);
  return status;
}

uint64_t RawInflater::InputUsed() const { return decoder->InputUsed(); }
