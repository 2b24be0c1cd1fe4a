/*
 * Gives tests a private home and puts small kits on disk. WriteSimpleKit builds the whole kit in
 * memory and hands its bytes to WriteFileCreatingDirs, which makes the parent directories first.
 * ListNames reads a directory back in a comparable order.
 */
#include "ui/plan_test_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/testing/kit_encoder.h"

namespace {

// Each byte of the narrow test texts becomes one unit; the tests use ASCII
// names only.
std::u16string Units(const std::string& text) {
  std::u16string units;
  // Without the cast, a byte such as 0xE9 would become 0xFFE9 where char is signed.
  for (char c : text) units.push_back(static_cast<unsigned char>(c));
  return units;
}

}  // namespace

// The directories are declared before the variables, so they exist when their paths are read and
// outlive the variables on destruction.
WizardHome::WizardHome()
    : homeVariable("HOME", home.Path().c_str()),
      tmpdirVariable("TMPDIR", temp.Path().c_str()) {}

void WriteSimpleKit(const std::string& path, const std::string& product,
                    const std::string& vendor, const std::string& description,
                    const std::vector<TestKitFile>& files) {
  std::vector<KitTestFile> encoded;
  for (const TestKitFile& file : files) {
    encoded.push_back({Units(file.name), file.time, file.content});
  }
  // Level 0: stored blocks, cheap for the large kits of some tests.
  WriteFileCreatingDirs(
      path, RawDeflate(SingleProductContainer(Units(product), Units(vendor),
                                              Units(description), encoded),
                       0));
}

void WriteFileCreatingDirs(const std::string& path,
                           const std::string& content) {
  gchar* dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0755);
  g_free(dir);
  // A failure returns from this function only, so the calling test runs on.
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
