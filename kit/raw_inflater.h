// RawInflater: streaming decompression of one raw deflate stream (no zlib or
// gzip wrapper, 32 KiB window) with the igzip inflater of ISA-L. Input and
// output come in pieces of any size; the caller moves the data.
#ifndef KIT_RAW_INFLATER_H_
#define KIT_RAW_INFLATER_H_

#include <stdint.h>

#include <memory>

struct inflate_state;

class RawInflater {
 public:
  enum class Status {
    // More output may follow: call Inflate again, with more input once
    // InputLeft() is 0.
    kMore,
    // The final block has been decoded and all of its output delivered.
    kEnded,
    // The stream is not valid deflate data; nothing more comes out.
    kBadData,
  };

  // Ready for the start of a stream. Allocates its state (about 80 KiB).
  RawInflater();
  ~RawInflater();
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Makes `data` (`length` bytes, kept alive by the caller until used up)
  // the next input. Call only when InputLeft() is 0.
  void SetInput(const unsigned char* data, uint32_t length);
  // Bytes of the last input not consumed yet. After kEnded these are the
  // bytes that follow the stream (the inflater gives back what it read ahead).
  uint32_t InputLeft() const;

  // Decodes into `out` (up to `capacity` bytes, not 0) and writes the number
  // of bytes produced to *produced. kMore with nothing produced means the
  // input is used up. After kEnded or kBadData every further call produces
  // nothing and returns the same status.
  Status Inflate(unsigned char* out, uint32_t capacity, uint32_t* produced);

  // Bytes of input the stream took up to now: after kEnded, the stream's
  // length.
  uint64_t InputUsed() const;

 private:
  std::unique_ptr<inflate_state> state;
  Status status = Status::kMore;
  uint64_t inputGiven = 0;
};

#endif  // KIT_RAW_INFLATER_H_
