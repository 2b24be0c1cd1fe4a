// Writes distribution kits for the end-to-end tests, including kits that the
// kit authors' tool refuses to make: entry names with ".." components, entries
// whose bytes lie outside the data area. It is a second, independent writer of
// the kit format, so a test kit does not share a fault with the reader.
//
// Usage: e2e-kit-writer OUT.pkz ITEM...
//   -s PRODUCT VENDOR DESCRIPTION      single-product header (form 0)
//   -p LANG PRODUCT VENDOR DESCRIPTION product record (catalogue form)
//   -f NAME SECONDS CONTENT            entry holding CONTENT, with the time
//                                      SECONDS after 1970-01-01 00:00 UTC
//   -r NAME SECONDS OFFSET SIZE        entry record with the given bounds; no
//                                      data is added for it
//   -z BYTES                           BYTES zero bytes appended to the data
//                                      area
// Without -s or -p the kit has a catalogue of no records. Strings are taken
// as UTF-8 and stored as UTF-16 (characters of the basic plane only).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

static void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

static void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Appends `utf8` as a counted UTF-16LE string. Returns false on a sequence
// that is not UTF-8 of the basic plane.
static bool PutString(std::string& out, const std::string& utf8) {
  std::vector<uint16_t> units;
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
    if (i + extra >= utf8.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char d = utf8[i + k];
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    units.push_back(static_cast<uint16_t>(code));
    i += extra + 1;
  }
  PutU32(out, static_cast<uint32_t>(units.size()));
  for (uint16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return true;
}

// Wraps a record body with its length field.
static void PutRecord(std::string& out, const std::string& body) {
  PutU32(out, static_cast<uint32_t>(body.size() + 4));
  out += body;
}

static bool BuildContainer(const WriterInput& in, std::string& container) {
  if (in.singleProduct) {
    PutU32(container, 0);
    for (const std::string& field : in.products[0]) {
      if (!PutString(container, field)) return false;
    }
  } else {
    PutU32(container, 1);
    PutU32(container, static_cast<uint32_t>(in.products.size()));
    for (const auto& product : in.products) {
      std::string body;
      for (const std::string& field : product) {
        if (!PutString(body, field)) return false;
      }
      PutRecord(container, body);
    }
  }
  std::string data;
  PutU32(container, static_cast<uint32_t>(in.entries.size()));
  for (const WriterInput::Entry& entry : in.entries) {
    std::string body;
    if (!PutString(body, entry.name)) return false;
    // File times count 100 ns steps from 1601; the Unix epoch lies
    // 11644473600 seconds later.
    PutU64(body, (entry.seconds + 11644473600ULL) * 10000000ULL);
    if (entry.explicitBounds) {
      PutU32(body, entry.offset);
      PutU32(body, entry.size);
    } else {
      PutU32(body, static_cast<uint32_t>(data.size()));
      PutU32(body, static_cast<uint32_t>(entry.content.size()));
      data += entry.content;
    }
    PutRecord(container, body);
  }
  data.append(in.padding, '\0');
  container += data;
  return true;
}

// Compresses `container` as one raw deflate stream.
static bool Deflate(const std::string& container, std::string& kit) {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  kit.resize(deflateBound(&stream, container.size()));
  stream.next_in =
      reinterpret_cast<Bytef*>(const_cast<char*>(container.data()));
  stream.avail_in = static_cast<uInt>(container.size());
  stream.next_out = reinterpret_cast<Bytef*>(kit.data());
  stream.avail_out = static_cast<uInt>(kit.size());
  int status = deflate(&stream, Z_FINISH);
  kit.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

static int Usage() {
  std::fprintf(stderr,
               "usage: e2e-kit-writer OUT.pkz [-s PRODUCT VENDOR DESCR] "
               "[-p LANG PRODUCT VENDOR DESCR]... [-f NAME SECONDS CONTENT]... "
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
  if (!Deflate(container, kit)) {
    std::fprintf(stderr, "e2e-kit-writer: compression failed\n");
    return 1;
  }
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
