// RawInflater: streaming decompression of one raw deflate stream (no zlib or
// gzip wrapper, 32 KiB window). Input and output come in pieces of any size;
// the caller moves the data.
//
// Two engines give the same results on every valid stream: ISA-L's igzip,
// loaded while the program runs when libisal.so.2 is present (it is several
// times faster), and zlib, linked in, otherwise. On invalid streams they may
// differ (igzip accepts some streams zlib refuses, and refuses a cut stream
// earlier); the kit's container checks whatever comes out either way.
#ifndef KIT_RAW_INFLATER_H_
#define KIT_RAW_INFLATER_H_

#include <stdint.h>

#include <memory>

class RawInflater {
 public:
  enum class Engine { kIgzip, kZlib };

  enum class Status {
    // More output may follow: call Inflate again, with more input once
    // InputLeft() is 0.
    kMore,
    // The final block has been decoded and all of its output delivered.
    kEnded,
    // The stream is not valid deflate data; nothing more comes out.
    kBadData,
  };

  // Whether igzip could be loaded. The first call tries to load it, once for
  // the process; any thread.
  static bool IgzipAvailable();
  // The engine of an inflater made without naming one: zlib when the
  // environment variable SETUP_INFLATER is "zlib" (so that the fallback can
  // be tried where igzip is installed) or igzip cannot be loaded; igzip
  // otherwise.
  static Engine DefaultEngine();

  // Ready for the start of a stream, with DefaultEngine() or with `engine`
  // (zlib when igzip is asked for but cannot be loaded). Allocates its state
  // (about 80 KiB); throws std::bad_alloc when that fails.
  RawInflater();
  explicit RawInflater(Engine engine);
  ~RawInflater();
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // The engine this inflater uses.
  Engine UsedEngine() const;

  // Makes `data` (`length` bytes, kept alive by the caller until used up)
  // the next input. Call only when InputLeft() is 0.
  void SetInput(const unsigned char* data, uint32_t length);
  // Bytes of the last input not consumed yet. After kEnded these are the
  // bytes of the last input that follow the stream (igzip gives back what it
  // read ahead of them).
  uint32_t InputLeft() const;

  // Decodes into `out` (up to `capacity` bytes, not 0) and writes the number
  // of bytes produced to *produced. kMore with nothing produced means the
  // input is used up. After kEnded or kBadData every further call produces
  // nothing and returns the same status.
  Status Inflate(unsigned char* out, uint32_t capacity, uint32_t* produced);

  // Bytes of input the stream took up to now: after kEnded, the stream's
  // length.
  uint64_t InputUsed() const;

  // One engine's decoder; defined in the .cc.
  class Decoder;

 private:
  std::unique_ptr<Decoder> decoder;
  Status status = Status::kMore;
};

#endif  // KIT_RAW_INFLATER_H_
