// The CRC-32 that protects a kit's records and file data: the polynomial,
// bit order and conditioning of gzip and zlib, so that zlib's crc32 gives the
// same values.
#ifndef KIT_KIT_CRC_H_
#define KIT_KIT_CRC_H_

#include <stddef.h>
#include <stdint.h>

// Returns the CRC-32 of the bytes that `crc` covers followed by `length`
// bytes at `data` (0 starts a new CRC), as zlib's crc32(crc, data, length).
// Pure function of its arguments; any thread. On processors with carry-less
// multiplication long runs are folded 64 bytes at a time, several times
// faster than a table walk, so that checking a kit costs little next to
// inflating it.
uint32_t KitCrc32(uint32_t crc, const void* data, size_t length);

#endif  // KIT_KIT_CRC_H_
