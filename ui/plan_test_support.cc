#include "ui/plan_test_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

void AppendLittleEndian(std::string* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out->push_back(static_cast<char>(value >> (8 * i)));
}

// Kit strings are UTF-16LE; the tests use ASCII names only.
void AppendKitString(std::string* out, const std::string& text) {
  AppendLittleEndian(out, text.size(), 4);
  for (char c : text) AppendLittleEndian(out, static_cast<unsigned char>(c), 2);
}

}  // namespace

WizardHome::WizardHome()
    : homeVariable("HOME", home.Path().c_str()),
      tmpdirVariable("TMPDIR", temp.Path().c_str()) {}

void WriteSimpleKit(const std::string& path, const std::string& product,
                    const std::string& vendor, const std::string& description,
                    const std::vector<TestKitFile>& files) {
  std::string container;
  AppendLittleEndian(&container, 0, 4);  // single-product form
  AppendKitString(&container, product);
  AppendKitString(&container, vendor);
  AppendKitString(&container, description);
  AppendLittleEndian(&container, files.size(), 4);
  uint64_t offset = 0;
  for (const TestKitFile& file : files) {
    std::string body;
    AppendKitString(&body, file.name);
    AppendLittleEndian(&body, file.time, 8);
    AppendLittleEndian(&body, offset, 4);
    AppendLittleEndian(&body, file.content.size(), 4);
    AppendLittleEndian(&container, body.size() + 4, 4);
    container += body;
    offset += file.content.size();
  }
  for (const TestKitFile& file : files) container += file.content;

  // Stored deflate blocks: header bits, then LEN and its complement.
  std::string kit;
  size_t done = 0;
  do {
    const size_t chunk = std::min<size_t>(65535, container.size() - done);
    const bool last = done + chunk == container.size();
    kit.push_back(last ? 1 : 0);
    AppendLittleEndian(&kit, chunk, 2);
    AppendLittleEndian(&kit, ~chunk & 0xffff, 2);
    kit.append(container, done, chunk);
    done += chunk;
  } while (done < container.size());
  WriteFileCreatingDirs(path, kit);
}

void WriteFileCreatingDirs(const std::string& path,
                           const std::string& content) {
  gchar* dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0755);
  g_free(dir);
  ASSERT_TRUE(g_file_set_contents(path.c_str(), content.data(),
                                  static_cast<gssize>(content.size()), nullptr))
      << path;
}

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  GDir* handle = g_dir_open(dir.c_str(), 0, nullptr);
  if (handle == nullptr) return names;
  while (const gchar* name = g_dir_read_name(handle)) names.push_back(name);
  g_dir_close(handle);
  std::sort(names.begin(), names.end());
  return names;
}
