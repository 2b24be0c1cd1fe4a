#include "config/template_locations.h"

#include "base/file_finder.h"
#include "base/home_dir.h"
#include "base/shell_ops.h"

namespace {

constexpr char16_t kSlash[] = u"/";
constexpr char16_t kProductDataName[] = u".qrn5";
constexpr char16_t kVendorName[] = u"Ozr";
constexpr char16_t kProductName[] = u"qrn5";
constexpr char16_t kLauncherDirName[] = u".Ozr/orvelkin";
constexpr char16_t kAlternateLauncherDirName[] = u".Ozr/orvelkint";
constexpr char16_t kLauncherFileName[] = u"orvelkin.cfg";

bool EndsWithSeparator(const TextString& text) {
  if (text.Empty()) return false;
  char16_t last = text[text.Length() - 1];
  return last == u'/' || last == u'\\';
}

// The path up to, not including, its last "/" or "\"; empty without either.
TextString DirectoryOf(const TextString& path) {
  for (size_t i = path.Length(); i > 0; --i) {
    if (path[i - 1] == u'/' || path[i - 1] == u'\\') {
      return TextString(path.CStr(), i - 1);
    }
  }
  return TextString();
}

bool PathExists(const TextString& path) {
  FileFinder finder;
  finder.Clear();
  bool found = finder.FindFirst(path);
  finder.Close();
  return found;
}

}  // namespace

TextString HomeDir() { return FromNarrow(ExpandHomeDirectory()); }

TextString ProductDataDir() {
  return HomeDir() + kSlash + kProductDataName + kSlash;
}

TextString DefaultTemplatesBase() {
  return ProductDataDir() + kVendorName + kSlash + kProductName + kSlash;
}

TextString LauncherDir() { return HomeDir() + kSlash + kLauncherDirName; }

TextString LauncherConfigPath() {
  return LauncherDir() + kSlash + kLauncherFileName;
}

TextString ProductLauncherDir() {
  return ProductDataDir() + kSlash + kLauncherDirName;
}

TextString ProductLauncherConfigPath() {
  return ProductLauncherDir() + kSlash + kLauncherFileName;
}

TextString AlternateLauncherDir() {
  return HomeDir() + kSlash + kAlternateLauncherDirName;
}

TextString AlternateLauncherConfigPath() {
  return AlternateLauncherDir() + kSlash + kLauncherFileName;
}

LauncherConfig::LauncherConfig(bool alternate) : alternate(alternate) {}

TextString LauncherConfig::PrimaryPath() const {
  return alternate ? AlternateLauncherConfigPath() : LauncherConfigPath();
}

TextString LauncherConfig::SecondaryPath() const {
  return alternate ? LauncherConfigPath() : ProductLauncherConfigPath();
}

void LauncherConfig::Load() {
  // A file that cannot be read in full must not keep the other one from
  // being read.
  try {
    ReadConfigFile(SecondaryPath(), &secondary);
  } catch (...) {
  }
  try {
    ReadConfigFile(PrimaryPath(), &primary);
  } catch (...) {
  }
}

void LauncherConfig::Save() {
  TextString path = PrimaryPath();
  if (!PathExists(path)) MakeDirectories(DirectoryOf(path));
  try {
    WriteConfigFile(path, primary);
    return;
  } catch (...) {
  }
  // Whatever the first failure was, make sure the file's directory exists,
  // with its parents, and try once more.
  MakeDirectories(DirectoryOf(path));
  WriteConfigFile(path, primary);
}

std::vector<TextString> LauncherConfig::CollectValues(
    const TextString& key) const {
  std::vector<TextString> collected;
  for (const ConfigEntryList* list : {&primary, &secondary}) {
    const std::vector<TextString>* values = FindValues(*list, key);
    if (!values) continue;
    for (const TextString& value : *values) {
      bool taken = false;
      for (const TextString& earlier : collected) {
        if (CompareNoCase(earlier, value) == 0) {
          taken = true;
          break;
        }
      }
      if (!taken) collected.push_back(value);
    }
  }
  return collected;
}

void LauncherConfig::RemoveDuplicateDirs(std::vector<TextString>* list) {
  std::vector<TextString> kept;
  // The kept directories, each ending in a separator unless empty.
  std::vector<TextString> keptForms;
  for (const TextString& dir : *list) {
    TextString form =
        dir.Empty() || EndsWithSeparator(dir) ? dir : dir + kSlash;
    bool duplicate = false;
    for (const TextString& earlier : keptForms) {
      if (CompareNoCase(earlier, form) == 0) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) continue;
    kept.push_back(dir);
    keptForms.push_back(form);
  }
  list->swap(kept);
}

void GetTemplateDirs(std::vector<TextString>* list, bool alternate) {
  LauncherConfig config(alternate);
  config.Load();
  std::vector<TextString> values = config.CollectValues(kTemplatesLocationKey);
  list->insert(list->end(), values.begin(), values.end());
  const TextString backslash(u"\\");
  const TextString slash(kSlash);
  for (TextString& dir : *list) dir.ReplaceAll(backslash, slash);
  LauncherConfig::RemoveDuplicateDirs(list);
}

void SaveTemplateDirs(const std::vector<TextString>& list, bool alternate) {
  LauncherConfig config(alternate);
  config.Load();
  std::vector<TextString> dirs = list;
  LauncherConfig::RemoveDuplicateDirs(&dirs);
  SetValues(config.Primary(), kTemplatesLocationKey, dirs);
  config.Save();
}
