// Writing distribution kits: the container laid out in the order of
// kit/FORMAT.md, compressed as one raw deflate stream.
#ifndef TOOLS_SETUP_KIT_KIT_WRITER_H_
#define TOOLS_SETUP_KIT_KIT_WRITER_H_

#include <stdint.h>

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
};

struct KitLayout {
  // False: the single-product header, made from catalogue[0]'s product,
  // vendor and description (its language is not stored). True: the
  // catalogue form with every record.
  bool catalogueForm = false;
  std::vector<ProductInfo> catalogue;
  // In kit order; their data is laid out in the same order without gaps.
  std::vector<KitSourceFile> files;
};

// The container bytes before the data area: form, product data, entry count
// and entry records. The layout must hold at least one catalogue record.
std::string EncodeContainerHeader(const KitLayout& layout);

// Size of the whole container (header and data area), 64-bit so that a
// caller can refuse layouts of kKitSizeLimit or more before writing.
uint64_t ContainerSize(const KitLayout& layout);

// Writes the kit for `layout` to `outPath` (created readable by all, 0666
// less the umask, or replaced), compressed at level 9 so that the same layout and files always
// give the same bytes. Each file must still hold exactly its listed size.
// Returns RESULT_OK with *kitSize set; otherwise a result code with a message
// naming the path in *error, and no partial kit left at `outPath`.
ResultCode WriteKit(const KitLayout& layout, const TextString& outPath,
                    uint64_t* kitSize, std::string* error);

#endif  // TOOLS_SETUP_KIT_KIT_WRITER_H_
