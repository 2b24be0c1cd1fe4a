// Writes distribution kits for the end-to-end tests, including kits that the
// kit authors' tool refuses to make: entry names with ".." components or the
// installer's own names, entries whose bytes lie outside the data area or
// share it. It encodes through the tests' own kit
// encoder, so a test kit does not share a fault with the reader or the tool.
//
// Usage: e2e-kit-writer OUT.pkz ITEM...
//   -s PRODUCT VENDOR DESCRIPTION      single-product header (form 0)
//   -p LANG PRODUCT VENDOR DESCRIPTION product record (catalogue form)
//   -f NAME SECONDS CONTENT            entry holding CONTENT, with the time
//                                      SECONDS after 1970-01-01 00:00 UTC
//   -F NAME SECONDS FILE               entry holding the bytes of FILE (which
//                                      may hold NUL bytes)
//   -r NAME SECONDS OFFSET SIZE        entry record with the given bounds; no
//                                      data is added for it
//   -z BYTES                           BYTES zero bytes appended to the data
//                                      area
// Without -s or -p the kit has a catalogue of no records. Strings are taken
// as UTF-8 and stored as UTF-16 (characters of the basic plane only).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/testing/kit_encoder.h"

struct WriterInput {
  bool singleProduct = false;
  std::vector<std::vector<std::string>> products;
  struct Entry {
    std::string name;
    uint64_t seconds = 0;
    bool explicitBounds = false;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string content;
  };
  std::vector<Entry> entries;
  size_t padding = 0;
};

// UTF-16 of `utf8`. Returns false on a sequence that is not UTF-8 of the
// basic plane.
static bool Utf16(const std::string& utf8, std::u16string& units) {
  units.clear();
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    uint32_t code;
    size_t extra;
    if (c < 0x80) {
      code = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else {
      return false;
    }
    if (i + extra >= utf8.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char d = utf8[i + k];
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    units.push_back(static_cast<char16_t>(code));
    i += extra + 1;
  }
  return true;
}

static bool BuildContainer(const WriterInput& in, std::string& container) {
  ContainerBytes out;
  std::u16string text[4];
  if (in.singleProduct) {
    out.U32(0);
    for (const std::string& field : in.products[0]) {
      if (!Utf16(field, text[0])) return false;
      out.Str(text[0]);
    }
  } else {
    out.U32(1).U32(static_cast<uint32_t>(in.products.size()));
    for (const auto& product : in.products) {
      for (size_t k = 0; k < 4; ++k) {
        if (!Utf16(product[k], text[k])) return false;
      }
      out.Product(text[0], text[1], text[2], text[3]);
    }
  }
  std::string data;
  out.U32(static_cast<uint32_t>(in.entries.size()));
  for (const WriterInput::Entry& entry : in.entries) {
    if (!Utf16(entry.name, text[0])) return false;
    // File times count 100 ns steps from 1601; the Unix epoch lies
    // 11644473600 seconds later.
    const uint64_t time = (entry.seconds + 11644473600ULL) * 10000000ULL;
    if (entry.explicitBounds) {
      out.Entry(text[0], time, entry.offset, entry.size);
    } else {
      out.Entry(text[0], time, static_cast<uint32_t>(data.size()),
                static_cast<uint32_t>(entry.content.size()));
      data += entry.content;
    }
  }
  data.append(in.padding, '\0');
  out.Raw(data);
  container = out.Bytes();
  return true;
}

static int Usage() {
  std::fprintf(stderr,
               "usage: e2e-kit-writer OUT.pkz [-s PRODUCT VENDOR DESCR] "
               "[-p LANG PRODUCT VENDOR DESCR]... [-f NAME SECONDS CONTENT]... "
               "[-F NAME SECONDS FILE]... "
               "[-r NAME SECONDS OFFSET SIZE]... [-z BYTES]\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  WriterInput in;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    auto need = [&](int n) { return i + n < argc; };
    if (option == "-s" && need(3) && in.products.empty()) {
      in.singleProduct = true;
      in.products.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
      i += 3;
    } else if (option == "-p" && need(4) && !in.singleProduct) {
      in.products.push_back(
          {argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4]});
      i += 4;
    } else if (option == "-f" && need(3)) {
      WriterInput::Entry entry;
      entry.name = argv[i + 1];
      entry.seconds = std::strtoull(argv[i + 2], nullptr, 10);
      entry.content = argv[i + 3];
      in.entries.push_back(entry);
      i += 3;
    } else if (option == "-F" && need(3)) {
      WriterInput::Entry entry;
      entry.name = argv[i + 1];
      entry.seconds = std::strtoull(argv[i + 2], nullptr, 10);
      std::ifstream file(argv[i + 3], std::ios::binary);
      if (!file) {
        std::perror(argv[i + 3]);
        return 1;
      }
      entry.content.assign(std::istreambuf_iterator<char>(file),
                           std::istreambuf_iterator<char>());
      in.entries.push_back(entry);
      i += 3;
    } else if (option == "-r" && need(4)) {
      WriterInput::Entry entry;
      entry.name = argv[i + 1];
      entry.seconds = std::strtoull(argv[i + 2], nullptr, 10);
      entry.explicitBounds = true;
      entry.offset =
          static_cast<uint32_t>(std::strtoul(argv[i + 3], nullptr, 10));
      entry.size =
          static_cast<uint32_t>(std::strtoul(argv[i + 4], nullptr, 10));
      in.entries.push_back(entry);
      i += 4;
    } else if (option == "-z" && need(1)) {
      in.padding = std::strtoul(argv[i + 1], nullptr, 10);
      i += 1;
    } else {
      return Usage();
    }
  }
  std::string container;
  std::string kit;
  if (!BuildContainer(in, container)) {
    std::fprintf(stderr,
                 "e2e-kit-writer: a string is not UTF-8 of the "
                 "basic plane\n");
    return 1;
  }
  kit = RawDeflate(container);
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool written = std::fwrite(kit.data(), 1, kit.size(), out) == kit.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
