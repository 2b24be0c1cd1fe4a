// Writing distribution kits: the container laid out in the order of
// kit/FORMAT.md, compressed as one raw deflate stream.
#ifndef TOOLS_SETUP_KIT_KIT_WRITER_H_
#define TOOLS_SETUP_KIT_KIT_WRITER_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"
#include "kit/kit_reader.h"

// One file to pack.
struct KitSourceFile {
  // Entry name, backslash-separated.
  TextString name;
  // Where the bytes are read from.
  TextString path;
  FileTime time = 0;
  uint32_t size = 0;
  // CRC-32 (kit/kit_crc.h) of the file's bytes alone.
  uint32_t crc = 0;
};

struct KitLayout {
  // False: the single-product header, made from catalogue[0]'s product,
  // vendor and description (its language is not stored). True: the
  // catalogue form with every record.
  bool catalogueForm = false;
  std::vector<ProductInfo> catalogue;
  // In kit order; their data is laid out in the same order without gaps.
  std::vector<KitSourceFile> files;
  // True: every record ends with a checksum item (the files' `crc` must be
  // set) and the first product record with the entry count. False: records
  // hold their known fields only, as kits of earlier writers do.
  bool checksums = true;
};

// The container bytes before the data area: form, product data, entry count
// and entry records. The layout must hold at least one catalogue record.
std::string EncodeContainerHeader(const KitLayout& layout);

// Size of the whole container (header and data area), 64-bit so that a
// caller can refuse layouts of kKitSizeLimit or more before writing.
uint64_t ContainerSize(const KitLayout& layout);

// The deflate level `setup-kit pack` uses unless told otherwise.
constexpr int kDefaultPackLevel = 7;

struct PackOptions {
  // zlib's compression level, 1 to 9.
  int level = kDefaultPackLevel;
  // Threads that deflate at once, the calling thread included (at least 1).
  // The kit's bytes do not depend on it.
  unsigned threads = 2;
  // Called on the calling thread as the container goes out, with the bytes
  // done and the container's size; may be empty.
  std::function<void(uint64_t done, uint64_t total)> progress;
  // Asked on the calling thread between pieces of work; true stops the
  // writing with RESULT_CANCELLED. May be empty.
  std::function<bool()> cancelled;
};

// Reads every file of `layout` and sets its `crc`. Returns RESULT_OK, or the
// first failure's code after trying every file, with one message naming the
// file per failure appended to *problems.
ResultCode ChecksumFiles(KitLayout* layout, std::vector<std::string>* problems);

// Writes the kit for `layout` to `outPath`: the container in pieces of
// 1 MiB, each deflated on its own (in parallel) with the 32 KiB before it as
// the dictionary and ended on a byte boundary, so that the pieces join into
// one raw deflate stream, the same bytes for the same layout and level
// whatever the number of threads. The kit goes to a new temporary file beside
// `outPath`, reaches the disk and only then takes `outPath`'s place (a new
// kit gets 0666 less the umask, a replaced one keeps its permission bits).
// Each file must still hold exactly its listed size (and, with checksums,
// its `crc`). Returns RESULT_OK with *kitSize set; otherwise a result code
// (RESULT_CANCELLED when `options.cancelled` said so) with a message naming
// the path in *error, the temporary file removed and whatever was at
// `outPath` untouched.
ResultCode WriteKit(const KitLayout& layout, const TextString& outPath,
                    const PackOptions& options, uint64_t* kitSize,
                    std::string* error);

#endif  // TOOLS_SETUP_KIT_KIT_WRITER_H_
