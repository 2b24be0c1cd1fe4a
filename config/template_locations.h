// Where the launcher's configuration files and the default template directory
// lie, the LauncherConfig that reads and writes those files, and the two entry
// points that read and record the template directories.
//
// Two modes: in normal mode the user's launcher file (LauncherConfigPath) is
// the primary file and the product's copy (ProductLauncherConfigPath) the
// secondary one; in alternate mode the primary file is
// AlternateLauncherConfigPath and the user's launcher file is the secondary
// one. Only the primary file is ever written.
//
// Thread rules: nothing is cached between calls; the functions run on the
// user-interface thread.
#ifndef CONFIG_TEMPLATE_LOCATIONS_H_
#define CONFIG_TEMPLATE_LOCATIONS_H_

#include <vector>

#include "base/text_string.h"
#include "config/config_file.h"

// The key of the launcher file that lists the template directories.
constexpr char16_t kTemplatesLocationKey[] = u"ConfigurationTemplatesLocation";

// Values of the `alternate` argument below, for readable call sites.
constexpr bool kNormalMode = false;
constexpr bool kAlternateMode = true;

// Paths, built by plain concatenation (for the home directory /home/u):
// The first word of the tilde expansion of "~": /home/u. Empty when the
// expansion fails, so that the paths below start at the root directory.
TextString HomeDir();
// /home/u/.qrn5/
TextString ProductDataDir();
// /home/u/.qrn5/Ozr/qrn5/ (the default template directory is this plus
// "tmplts/").
TextString DefaultTemplatesBase();
// /home/u/.Ozr/orvelkin
TextString LauncherDir();
// /home/u/.Ozr/orvelkin/orvelkin.cfg
TextString LauncherConfigPath();
// /home/u/.qrn5//.Ozr/orvelkin (the doubled slash resolves like one).
TextString ProductLauncherDir();
// /home/u/.qrn5//.Ozr/orvelkin/orvelkin.cfg
TextString ProductLauncherConfigPath();
// /home/u/.Ozr/orvelkint
TextString AlternateLauncherDir();
// /home/u/.Ozr/orvelkint/orvelkin.cfg
TextString AlternateLauncherConfigPath();

// The launcher configuration of one mode, made for one call and discarded.
class LauncherConfig {
 public:
  // Both lists empty; the mode is fixed for the object's life.
  explicit LauncherConfig(bool alternate);

  // Reads the secondary file into the secondary list, then the primary file
  // into the primary list (ReadConfigFile). A file that cannot be read adds
  // nothing and does not keep the other one from being read; how the
  // primary read went is kept for Save.
  void Load();

  // Writes the primary list to the primary file. A primary file that Load
  // could not read whole is not written: a ConfigFileError of the kind
  // kConfigCannotRead (with the read's reason and the file's size) is
  // thrown instead, since the rewrite would drop what the file holds. When
  // nothing exists at that path, its directory (the path up to its last "/"
  // or "\") is created first, the outcome ignored. When the write throws,
  // the directory is created with its parents and the write is tried once
  // more; the ConfigFileError of that second attempt passes to the caller.
  void Save();

  // The values of `key` in the primary list, then in the secondary list,
  // skipping any value equal under CompareNoCase to one already taken.
  std::vector<TextString> CollectValues(const TextString& key) const;

  // Removes, in order, every directory equal under CompareNoCase to an earlier
  // one once each is compared with a "/" appended when it ends in neither "/"
  // nor "\" (an empty entry compares as empty). The entries that stay are not
  // changed.
  static void RemoveDuplicateDirs(std::vector<TextString>* list);

  // The paths of the mode's primary and secondary files.
  TextString PrimaryPath() const;
  TextString SecondaryPath() const;

  // The primary list, the only one ever written, and the read-only secondary
  // list.
  ConfigEntryList* Primary() { return &primary; }
  const ConfigEntryList& Secondary() const { return secondary; }

 private:
  ConfigEntryList primary;
  ConfigEntryList secondary;
  ConfigReadResult primaryRead;
  const bool alternate;
};

// The choice of template directory made fit for use, in this order: a text
// holding "http://", "https://" or "ftp://" becomes empty; the first
// "file://" is removed; backslashes become slashes; line feeds and carriage
// returns are removed. Every search is case-sensitive.
void NormaliseTemplateDir(TextString* dir);

// Whether a value of kTemplatesLocationKey may serve as template directory:
// normalised (NormaliseTemplateDir), it is an absolute path. Other values
// (web addresses, relative paths, drive letters) are left in the file as they
// are and never probed or used.
bool IsLocationCandidate(const TextString& location);

// Appends the template directories of the launcher configuration to *list:
// CollectValues(kTemplatesLocationKey) of a freshly loaded LauncherConfig,
// then every "\" in *list becomes "/" and RemoveDuplicateDirs runs over the
// whole list. Missing or unreadable files add nothing; never throws their
// failures (only std::bad_alloc).
void GetTemplateDirs(std::vector<TextString>* list, bool alternate);

// Reads both files afresh and makes the location candidates of `list`
// (IsLocationCandidate), then the primary file's candidates that `list`
// lacks (a location is never dropped because an earlier read missed it),
// less their duplicates (RemoveDuplicateDirs), followed by the primary
// file's values that are no candidates, exactly as read, the values of
// kTemplatesLocationKey in the primary file, then saves it
// (LauncherConfig::Save). Every other line of the primary file is written
// back byte for byte; nothing of the secondary file is copied but its
// candidates in `list`.
// When the primary file exists and its first directory value already is
// the first candidate of `list` (the same path once backslashes are slashes
// and trailing separators are dropped), nothing is written: the file keeps
// its content, inode and times. Throws the ConfigFileError of Save when the
// file cannot be read whole or cannot be written.
void SaveTemplateDirs(const std::vector<TextString>& list, bool alternate);

#endif  // CONFIG_TEMPLATE_LOCATIONS_H_
