#include "kit/raw_inflater.h"

#include <isa-l/igzip_lib.h>
#include <string.h>

RawInflater::RawInflater() : state(new inflate_state) {
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  state->hist_bits = 15;
}

RawInflater::~RawInflater() = default;

void RawInflater::SetInput(const unsigned char* data, uint32_t length) {
  state->next_in = const_cast<uint8_t*>(data);
  state->avail_in = length;
  inputGiven += length;
}

uint32_t RawInflater::InputLeft() const { return state->avail_in; }

RawInflater::Status RawInflater::Inflate(unsigned char* out, uint32_t capacity,
                                         uint32_t* produced) {
  *produced = 0;
  if (status != Status::kMore) return status;
  state->next_out = out;
  state->avail_out = capacity;
  const uint32_t inputBefore = state->avail_in;
  const int result = isal_inflate(state.get());
  *produced = capacity - state->avail_out;
  // No progress at all with input and room available would repeat for ever:
  // the stream cannot be decoded.
  const bool stalled = *produced == 0 && inputBefore > 0 &&
                       state->avail_in == inputBefore &&
                       state->block_state != ISAL_BLOCK_FINISH;
  if (result < 0 || stalled) {
    status = Status::kBadData;
  } else if (state->block_state == ISAL_BLOCK_FINISH) {
    // Whole bytes the inflater read ahead past the end of the stream belong
    // to what follows it.
    const uint32_t readAhead = static_cast<uint32_t>(state->read_in_length) / 8;
    state->next_in -= readAhead;
    state->avail_in += readAhead;
    state->read_in_length = 0;
    state->read_in = 0;
    status = Status::kEnded;
  }
  return status;
}

uint64_t RawInflater::InputUsed() const {
  return inputGiven - state->avail_in -
         static_cast<uint32_t>(state->read_in_length) / 8;
}
