/*
 * Builds the byte strings that tests feed to kit readers: containers field by field and raw
 * deflate streams. The appending methods add to one byte string and return the object, so a chain
 * of calls spells out the layout in order. A record's body is built in a separate object first,
 * because the length written ahead of it must already count the whole record. The container
 * builders write the header, the entry count and the entry records, then the files' data.
 * Compressed streams come from zlib, or bit by bit where an unusual block is wanted.
 */
#include "kit/testing/kit_encoder.h"

#include <string.h>
#include <zlib.h>

ContainerBytes& ContainerBytes::U32(uint32_t value) {
  // Shifting the value, instead of copying its memory, gives the same bytes on a host of any byte
  // order: 0x22 becomes 22 00 00 00.
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<char>(value >> (8 * i)));
  return *this;
}

ContainerBytes& ContainerBytes::U64(uint64_t value) {
  U32(static_cast<uint32_t>(value));
  return U32(static_cast<uint32_t>(value >> 32));
}

ContainerBytes& ContainerBytes::Str(const std::u16string& text) {
  // The count is in UTF-16 units, not characters or bytes, so a surrogate pair counts as two. No
  // terminator follows; an empty string is just four zero bytes.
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
  // The length counts its own four bytes. An entry named a.txt has a body of 4 + 10 + 8 + 4 + 4 =
  // 30 bytes, so 34 is written.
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

ContainerBytes& ContainerBytes::CheckedRecord(const ContainerBytes& body,
                                              const std::string& data,
                                              const std::string& before,
                                              const std::string& after) {
  // The string may already hold earlier fields, so the checksum has to start at this record, not
  // at the beginning.
  const size_t start = bytes.size();
  // The 8 is the checksum item: 2 bytes of tag, 2 of length, 4 of value. The final length must be
  // in place before the CRC is taken, since the CRC covers it.
  U32(static_cast<uint32_t>(4 + body.bytes.size() + before.size() + 8 +
                            after.size()));
  bytes += body.bytes;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + start),
                    static_cast<uInt>(bytes.size() - start));
  // Continues the same CRC, as if the data followed the body directly. Empty data leaves it
  // unchanged. The items before and after the checksum are counted in the length but not covered
  // by the CRC.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uInt>(data.size()));
  bytes += before;
  bytes += ItemU32(1, static_cast<uint32_t>(crc));
  bytes += after;
  return *this;
}

ContainerBytes& ContainerBytes::CheckedEntry(const std::u16string& name,
                                             uint64_t time, uint32_t offset,
                                             const std::string& data) {
  // The data only supplies the size and the checksum here; the caller appends the bytes themselves
  // later, at the given offset of the data area.
  return CheckedRecord(ContainerBytes().Str(name).U64(time).U32(offset).U32(
                           static_cast<uint32_t>(data.size())),
                       data);
}

std::string Item(uint16_t tag, const std::string& value) {
  std::string item;
  item.push_back(static_cast<char>(tag & 0xFF));
  item.push_back(static_cast<char>(tag >> 8));
  // The length field has 16 bits, so a value may hold at most 65535 bytes. It counts the value
  // alone, without the four bytes of tag and length.
  item.push_back(static_cast<char>(value.size() & 0xFF));
  item.push_back(static_cast<char>(value.size() >> 8));
  return item + value;
}

std::string ItemU32(uint16_t tag, uint32_t value) {
  return Item(tag, ContainerBytes().U32(value).Bytes());
}

std::string CheckedContainer(const std::u16string& product,
                             const std::u16string& vendor,
                             const std::vector<KitTestFile>& files) {
  ContainerBytes container;
  container.U32(1).U32(1).CheckedRecord(
      ContainerBytes().Str(u"en").Str(product).Str(vendor).Str(u""), "", "",
      ItemU32(2, static_cast<uint32_t>(files.size())));
  // The entry count appears twice: in the item with tag 2 inside the checksummed product record,
  // and here as a plain field.
  container.U32(static_cast<uint32_t>(files.size()));
  uint32_t offset = 0;
  for (const KitTestFile& file : files) {
    container.CheckedEntry(file.name, file.time, offset, file.data);
    // Offsets count from the start of the data area, so files of 3 and 5 bytes get offsets 0 and
    // 3. An empty file shares its offset with the next one.
    offset += static_cast<uint32_t>(file.data.size());
  }
  // Must go through the files in the same order as the records above, or the offsets would point
  // at other files' data.
  for (const KitTestFile& file : files) container.Raw(file.data);
  return container.Bytes();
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
  // The explicit size keeps the zero bytes; without it the string would end at the first one and
  // be empty.
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof(kBytes));
}

std::string RawDeflate(const std::string& data, int level) {
  z_stream stream;
  // Zeroed allocator fields make zlib use its default memory functions.
  memset(&stream, 0, sizeof(stream));
  // Negative window bits select raw deflate, without the zlib header and trailer.
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the level and window set above, so it is asked for after the
  // initialisation. With that much room a single finishing call can write the whole stream, and
  // the string is then cut to the bytes produced.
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

namespace {

// Deflate's bit order: fields from the least significant bit up, Huffman
// codes from their most significant bit.
class BitWriter {
 public:
  void Field(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  std::string Finish() {
    // Pads the last partial byte with zero bits. The pending bits are not cleared, so this is
    // meant as the last call.
    if (used > 0) bytes.push_back(static_cast<char>(current));
    return bytes;
  }

 private:
  void Bit(uint32_t bit) {
    // The first bit written lands in the lowest position: a field 1 of one bit and then a field 2
    // of two bits give the bits 1, 0, 1, which is 5.
    current |= bit << used;
    if (++used == 8) {
      bytes.push_back(static_cast<char>(current));
      current = 0;
      used = 0;
    }
  }
  std::string bytes;
  uint32_t current = 0;
  int used = 0;
};

}  // namespace

std::string LiteralsWithIncompleteDistanceCodes(const std::string& data) {
  BitWriter out;
  out.Field(1, 1);  // final block
  out.Field(2, 2);  // dynamic Huffman codes
  out.Field(257 - 257, 5);  // literal/length codes: 0..256
  out.Field(2 - 1, 5);      // distance codes: 2
  // Code length codes in their transmission order; lengths 0, 2, 8 and 9 are
  // used, each with a 2-bit code (a complete set).
  static const int kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6,
                               10, 5,  11, 4, 12, 3, 13, 2};
  // Sixteen lengths are sent. The order's last three symbols, 14, 1 and 15, are left out and so
  // count as unused.
  out.Field(16 - 4, 4);
  for (int symbol : kOrder) {
    const bool used = symbol == 0 || symbol == 2 || symbol == 8 || symbol == 9;
    out.Field(used ? 2 : 0, 3);
  }
  // Canonical codes of that set: 0 -> 00, 2 -> 01, 8 -> 10, 9 -> 11.
  auto length = [&out](int value) {
    // Length 0 is never sent below, but its code is needed to fill the set: four codes of 2 bits
    // use the whole code space.
    out.Code(value == 0 ? 0 : value == 2 ? 1 : value == 8 ? 2 : 3, 2);
  };
  // Literals 0..254 of 8 bits, 255 and end-of-block of 9: complete.
  for (int symbol = 0; symbol < 257; ++symbol) length(symbol < 255 ? 8 : 9);
  // Two distance codes of 2 bits: half the code space unused.
  length(2);
  // The literal and distance lengths form one run of 257 + 2 = 259 values, with no repeat codes.
  length(2);
  for (unsigned char byte : data) {
    if (byte < 255) {
      out.Code(byte, 8);
    } else {
      // Canonical codes: the 255 codes of 8 bits take 0 to 254, so the first 9-bit code is 255 * 2
      // = 510, and end of block gets 511.
      out.Code(510, 9);
    }
  }
  out.Code(511, 9);  // end of block
  return out.Finish();
}
