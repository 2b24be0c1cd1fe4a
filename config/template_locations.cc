/*
 * Derives the launcher's file paths from the home directory, merges the template directories that
 * two of those files list, and records a new choice in one of them. Both entry points build a
 * LauncherConfig, call Load and then work on its lists: reading goes through CollectValues, saving
 * edits the primary list and calls Save. Load has to come first, because Save relies on the read
 * result it leaves behind. Duplicates are judged without regard to case, while the check for an
 * already recorded directory respects it.
 */
#include "config/template_locations.h"

#include <stddef.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/file_finder.h"
#include "base/home_dir.h"
#include "base/path.h"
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
  return !text.Empty() && IsPathSeparator(text[text.Length() - 1]);
}

// The path up to, not including, its last "/" or "\"; empty without either.
TextString DirectoryOf(const TextString& path) {
  // i stays one past the character examined, so the unsigned counter stops at 0 without wrapping.
  // For "/a/b.cfg" the separator at index 2 gives "/a"; for "/x" the result is empty.
  for (size_t i = path.Length(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) {
      return TextString(path.CStr(), i - 1);
    }
  }
  return TextString();
}

bool Contains(const TextString& text, const char16_t* pattern) {
  return text.Find(pattern, 0, TextString(pattern).Length()) >= 0;
}

bool PathExists(const TextString& path) {
  FileFinder finder;
  finder.Clear();
  bool found = finder.FindFirst(path);
  finder.Close();
  return found;
}

// Whether the primary file's values already name `dir` as the first template
// directory: the same path once backslashes are slashes and trailing
// separators go.
bool RecordedFirst(const std::vector<TextString>* values,
                   const TextString& dir) {
  if (values == nullptr) return false;
  for (const TextString& value : *values) {
    if (!IsLocationCandidate(value)) continue;
    TextString recorded = value;
    recorded.ReplaceAll(TextString(u"\\"), TextString(kSlash));
    TextString wanted = dir;
    wanted.ReplaceAll(TextString(u"\\"), TextString(kSlash));
    // The first candidate settles the answer, whatever follows it. Case counts here, so a recorded
    // "/t" does not match "/T".
    return WithoutTrailingSlashes(recorded) == WithoutTrailingSlashes(wanted);
  }
  return false;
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

LauncherConfig::LauncherConfig(bool alternateMode) : alternate(alternateMode) {}

TextString LauncherConfig::PrimaryPath() const {
  return alternate ? AlternateLauncherConfigPath() : LauncherConfigPath();
}

TextString LauncherConfig::SecondaryPath() const {
  return alternate ? LauncherConfigPath() : ProductLauncherConfigPath();
}

// The two reads fill separate lists, so their order gives neither file precedence; CollectValues
// does that by visiting the primary list first.
void LauncherConfig::Load() {
  ReadConfigFile(SecondaryPath(), &secondary);
  primaryRead = ReadConfigFile(PrimaryPath(), &primary);
}

void LauncherConfig::Save() {
  TextString path = PrimaryPath();
  // Checked before anything is created, so a refused save leaves the disk as it was. A file that
  // does not exist is no failed read, which lets a first save create it.
  if (primaryRead.Failed()) {
    ConfigFileError error;
    error.kind = kConfigCannotRead;
    error.path = path;
    error.code = primaryRead.code;
    error.size = primaryRead.size;
    throw error;
  }
  if (!PathExists(path)) MakeDirectories(DirectoryOf(path));
  try {
    WriteConfigFile(path, primary);
    return;
  } catch (...) {
  }
  // Whatever the first failure was, make sure the file's directory exists,
  // with its parents, and try once more.
  MakeDirectories(DirectoryOf(path));
  // Outside the try block, so that this failure reaches the caller.
  WriteConfigFile(path, primary);
}

std::vector<TextString> LauncherConfig::CollectValues(
    const TextString& key) const {
  std::vector<TextString> collected;
  std::unordered_set<std::string> taken;
  // One set serves both lists, so a primary "/b" also suppresses a secondary "/B". Trailing
  // separators are not evened out here: "/a" and "/a/" both pass, and RemoveDuplicateDirs merges
  // them later.
  for (const ConfigEntryList* list : {&primary, &secondary}) {
    const std::vector<TextString>* values = FindValues(*list, key);
    if (!values) continue;
    for (const TextString& value : *values) {
      if (taken.insert(FoldCase(value)).second) collected.push_back(value);
    }
  }
  return collected;
}

void LauncherConfig::RemoveDuplicateDirs(std::vector<TextString>* list) {
  std::vector<TextString> kept;
  // The kept directories, each compared as ending in a separator unless
  // empty.
  std::unordered_set<std::string> keptForms;
  for (const TextString& dir : *list) {
    // Compared as ending in a separator.
    const std::string form =
        FoldCase(dir.Empty() || EndsWithSeparator(dir) ? dir : dir + u"/");
    // The folded form is used for comparison alone and the original spelling is kept: "/A", "/a/",
    // "/b" leaves "/A", "/b".
    if (keptForms.insert(form).second) kept.push_back(dir);
  }
  list->swap(kept);
}

void NormaliseTemplateDir(TextString* dir) {
  for (const char16_t* scheme : {u"http://", u"https://", u"ftp://"}) {
    if (Contains(*dir, scheme)) dir->Resize(0, u'\0');
  }
  const ptrdiff_t file = dir->Find(u"file://", 0, 7);
  if (file >= 0) {
    TextString rest;
    rest.Append(*dir, static_cast<size_t>(file) + 7);
    dir->Resize(static_cast<size_t>(file), u'\0');
    dir->Append(rest);
  }
  dir->ReplaceAll(TextString(u"\\"), TextString(u"/"));
  dir->ReplaceAll(TextString(u"\n"), TextString());
  dir->ReplaceAll(TextString(u"\r"), TextString());
}

bool IsLocationCandidate(const TextString& location) {
  // Most values are plain absolute paths: no copy for them.
  if (!location.Empty() && location[0] == u'/' && !Contains(location, u"://")) {
    return true;
  }
  TextString dir = location;
  NormaliseTemplateDir(&dir);
  return !dir.Empty() && dir[0] == u'/';
}

void GetTemplateDirs(std::vector<TextString>* list, bool alternate) {
  LauncherConfig config(alternate);
  config.Load();
  std::vector<TextString> values = config.CollectValues(kTemplatesLocationKey);
  // Appended behind the caller's entries, whose spelling therefore wins when duplicates go.
  list->insert(list->end(), values.begin(), values.end());
  const TextString backslash(u"\\");
  const TextString slash(kSlash);
  // Has to precede the removal of duplicates, which would otherwise see "/x/y\" and "/x/y" as
  // different.
  for (TextString& dir : *list) dir.ReplaceAll(backslash, slash);
  LauncherConfig::RemoveDuplicateDirs(list);
}

void SaveTemplateDirs(const std::vector<TextString>& list, bool alternate) {
  LauncherConfig config(alternate);
  config.Load();
  std::vector<TextString> dirs;
  // The caller's directories go in first, so the head of the list becomes the first recorded
  // directory and its spelling wins over the file's.
  for (const TextString& dir : list) {
    if (IsLocationCandidate(dir)) dirs.push_back(dir);
  }
  const std::vector<TextString>* current =
      FindValues(*config.Primary(), kTemplatesLocationKey);
  if (current) {
    for (const TextString& value : *current) {
      if (IsLocationCandidate(value)) dirs.push_back(value);
    }
  }
  LauncherConfig::RemoveDuplicateDirs(&dirs);
  // A reinstall into the directory the launcher already looks in first
  // leaves the file as it is: same content, inode and time.
  if (!dirs.empty() && RecordedFirst(current, dirs.front()) &&
      PathExists(config.PrimaryPath())) {
    return;
  }
  // Values that are no directory path belong to the launcher: they stay, as
  // read, after the directories.
  if (current) {
    // Added after duplicates were removed, so repeated values of this sort stay repeated. This is
    // also the last use of current before SetValues changes the list it was looked up in.
    for (const TextString& value : *current) {
      if (!IsLocationCandidate(value)) dirs.push_back(value);
    }
  }
  SetValues(config.Primary(), kTemplatesLocationKey, dirs);
  config.Save();
}
