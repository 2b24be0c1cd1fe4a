#include "kit/testing/kit_encoder.h"

#include <string.h>
#include <zlib.h>

ContainerBytes& ContainerBytes::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<char>(value >> (8 * i)));
  return *this;
}

ContainerBytes& ContainerBytes::U64(uint64_t value) {
  U32(static_cast<uint32_t>(value));
  return U32(static_cast<uint32_t>(value >> 32));
}

ContainerBytes& ContainerBytes::Str(const std::u16string& text) {
  U32(static_cast<uint32_t>(text.size()));
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return *this;
}

ContainerBytes& ContainerBytes::Raw(const std::string& data) {
  bytes += data;
  return *this;
}

ContainerBytes& ContainerBytes::Record(const ContainerBytes& body,
                                       uint32_t surplus) {
  U32(static_cast<uint32_t>(body.bytes.size() + 4 + surplus));
  bytes += body.bytes;
  bytes.append(surplus, '\x5A');
  return *this;
}

ContainerBytes& ContainerBytes::Entry(const std::u16string& name, uint64_t time,
                                      uint32_t offset, uint32_t size,
                                      uint32_t surplus) {
  return Record(ContainerBytes().Str(name).U64(time).U32(offset).U32(size),
                surplus);
}

ContainerBytes& ContainerBytes::Product(const std::u16string& language,
                                        const std::u16string& product,
                                        const std::u16string& vendor,
                                        const std::u16string& description,
                                        uint32_t surplus) {
  return Record(
      ContainerBytes().Str(language).Str(product).Str(vendor).Str(description),
      surplus);
}

std::string SingleProductContainer(const std::u16string& product,
                                   const std::u16string& vendor,
                                   const std::u16string& description,
                                   const std::vector<KitTestFile>& files) {
  ContainerBytes container;
  container.U32(0).Str(product).Str(vendor).Str(description);
  container.U32(static_cast<uint32_t>(files.size()));
  uint32_t offset = 0;
  for (const KitTestFile& file : files) {
    const uint32_t size = static_cast<uint32_t>(file.data.size());
    container.Entry(file.name, file.time, offset, size);
    offset += size;
  }
  for (const KitTestFile& file : files) container.Raw(file.data);
  return container.Bytes();
}

std::string WorkedExampleContainer() {
  static const unsigned char kBytes[] = {
      0x00, 0x00, 0x00, 0x00,                                // form 0
      0x01, 0x00, 0x00, 0x00, 0x50, 0x00,                    // P
      0x01, 0x00, 0x00, 0x00, 0x56, 0x00,                    // V
      0x00, 0x00, 0x00, 0x00,                                // description
      0x01, 0x00, 0x00, 0x00,                                // entry count
      0x22, 0x00, 0x00, 0x00,                                // L = 34
      0x05, 0x00, 0x00, 0x00, 0x61, 0x00, 0x2E, 0x00, 0x74,  // a.t
      0x00, 0x78, 0x00, 0x74, 0x00,                          // xt
      0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01,        // time
      0x00, 0x00, 0x00, 0x00,                                // offset 0
      0x03, 0x00, 0x00, 0x00,                                // size 3
      0x61, 0x62, 0x63,                                      // abc
  };
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof(kBytes));
}

std::string RawDeflate(const std::string& data, int level) {
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
