// An encoder of the kit format for tests: containers field by field (also
// damaged ones), whole single-product containers and raw deflate. It is
// written apart from the installer's reader and from the kit tool's writer,
// so that a test kit does not share a fault with either. Depends on zlib and
// the standard library only.
#ifndef KIT_TESTING_KIT_ENCODER_H_
#define KIT_TESTING_KIT_ENCODER_H_

#include <stdint.h>

#include <string>
#include <vector>

// Appends little-endian container fields to a byte string.
class ContainerBytes {
 public:
  ContainerBytes& U32(uint32_t value);
  ContainerBytes& U64(uint64_t value);
  // A counted string: unit count, then the units as UTF-16LE.
  ContainerBytes& Str(const std::u16string& text);
  ContainerBytes& Raw(const std::string& bytes);
  // A record: the length field (body size + 4 + `surplus`), the body, then
  // `surplus` filler bytes.
  ContainerBytes& Record(const ContainerBytes& body, uint32_t surplus = 0);
  // An entry record: name, time, offset, size.
  ContainerBytes& Entry(const std::u16string& name, uint64_t time,
                        uint32_t offset, uint32_t size, uint32_t surplus = 0);
  // A product record: language, product, vendor, description.
  ContainerBytes& Product(const std::u16string& language,
                          const std::u16string& product,
                          const std::u16string& vendor,
                          const std::u16string& description,
                          uint32_t surplus = 0);

  // A record with an extension area: the length field, the body, the items
  // in `before`, a checksum item (tag 1, CRC-32 of the length field and the
  // body, then of `data`) and the items in `after`. Items are laid out by
  // Item.
  ContainerBytes& CheckedRecord(const ContainerBytes& body,
                                const std::string& data = std::string(),
                                const std::string& before = std::string(),
                                const std::string& after = std::string());
  // A checked entry record for `data` placed at `offset`.
  ContainerBytes& CheckedEntry(const std::u16string& name, uint64_t time,
                               uint32_t offset, const std::string& data);

  const std::string& Bytes() const { return bytes; }

 private:
  std::string bytes;
};

// An extension item: u16 tag, u16 length, the bytes.
std::string Item(uint16_t tag, const std::string& value);
// An item holding one u32.
std::string ItemU32(uint16_t tag, uint32_t value);

// One file of a test kit.
struct KitTestFile {
  std::u16string name;  // backslash-separated
  uint64_t time;        // file time
  std::string data;
};

// A single-product container (form 0) holding `files`, their data laid out in
// order without gaps.
std::string SingleProductContainer(const std::u16string& product,
                                   const std::u16string& vendor,
                                   const std::u16string& description,
                                   const std::vector<KitTestFile>& files);

// The same as a kit tool lays it out: a catalogue of one en record that
// also carries the entry count, every record with a checksum.
std::string CheckedContainer(const std::u16string& product,
                             const std::u16string& vendor,
                             const std::vector<KitTestFile>& files);

// The container of the format description's worked example, 61 bytes: product
// P, vendor V, no description, one entry a.txt holding "abc" at 1970-01-01.
std::string WorkedExampleContainer();

// `data` compressed as one raw deflate stream at `level`.
std::string RawDeflate(const std::string& data, int level = 9);

// `data` as one final dynamic deflate block of literals only, whose distance
// code set is incomplete (two codes of length 2). No distance is ever used,
// so the stream decodes to `data` by the letter of RFC 1951; zlib refuses it
// ("invalid distances set"), igzip accepts it.
std::string LiteralsWithIncompleteDistanceCodes(const std::string& data);

#endif  // KIT_TESTING_KIT_ENCODER_H_
