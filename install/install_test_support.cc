/*
 * Builds files, trees, kits and journal texts for tests, captures trees so that two states can be
 * compared, and lets a test follow channel statuses and other processes. The helpers that create
 * or inspect files abort through Die, so their callers carry no error paths, whereas the waiting
 * functions poll and report failure as false. A tree check takes a snapshot before and after the
 * action and passes both to DescribeDifference. A held process and its test share only the id
 * file, through which the test learns whom to watch and signal.
 */
#include "install/install_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/fs_calls.h"
#include "base/shell_ops.h"
#include "install/install_transaction.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"
#include "kit/testing/kit_encoder.h"

namespace {

[[noreturn]] void Die(const std::string& what) {
  fprintf(stderr, "test fixture: %s\n", what.c_str());
  abort();
}

// Walks depth first, with `relative` empty for the root itself so that keys get no leading slash:
// under root "/t" the file "/t/a/b" gets the key "a/b". Each level keeps its directory open while
// its children are walked.
void Snapshot(const std::string& root, const std::string& relative,
              TreeSnapshot* out) {
  std::string dirPath = relative.empty() ? root : root + "/" + relative;
  DIR* dir = opendir(dirPath.c_str());
  if (dir == nullptr) Die("cannot list " + dirPath);
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string rel = relative.empty() ? name : relative + "/" + name;
    std::string full = root + "/" + rel;
    struct stat status;
    if (lstat(full.c_str(), &status) != 0) Die("cannot stat " + full);
    // The braces zero both time fields, and the directory branch leaves them so, which lets
    // directories compare equal whatever their real times are.
    TreeNode node{};
    // Drops the file type bits but keeps setuid, setgid and sticky: 0100644 becomes 0644.
    node.mode = status.st_mode & 07777;
    if (S_ISDIR(status.st_mode)) {
      node.type = 'd';
    } else {
      node.mtimeSeconds = status.st_mtim.tv_sec;
      node.mtimeNanoseconds = status.st_mtim.tv_nsec;
      if (S_ISLNK(status.st_mode)) {
        node.type = 'l';
        char target[4096];
        ssize_t length = readlink(full.c_str(), target, sizeof target);
        if (length < 0) Die("cannot read link " + full);
        // readlink adds no terminating null, so the length has to be passed.
        node.content.assign(target, length);
      } else {
        node.type = 'f';
        node.content = ReadWholeFile(full);
      }
    }
    (*out)[rel] = node;
    // The type came from lstat, so a link to a directory is not entered and a link cycle cannot
    // make the recursion endless.
    if (node.type == 'd') Snapshot(root, rel, out);
  }
  closedir(dir);
}

}  // namespace

FileTime FileTimeOf(int64_t seconds, uint64_t extra) {
  return FileTimeFromPlatformSeconds(seconds) + extra;
}

void WriteFileAt(const std::string& path, const std::string& content,
                 mode_t mode, int64_t seconds) {
  if (!WriteWholeFile(path, content, mode)) Die("cannot write " + path);
  // Sets access and modification time alike. This must follow the write, which would itself move
  // the modification time.
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) Die("utime " + path);
}

void MakeDirAt(const std::string& path, mode_t mode) {
  // mkdir reduces the mode by the umask, for example 0777 to 0755 under 022; chmod then sets the
  // exact bits. A directory that already exists counts as a failure.
  if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0) {
    Die("mkdir " + path);
  }
}

int64_t ModificationSeconds(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) Die("stat " + path);
  return status.st_mtim.tv_sec;
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) Die("stat " + path);
  return status.st_mode & 07777;
}

bool TreeNode::operator==(const TreeNode& other) const {
  return type == other.type && mode == other.mode &&
         mtimeSeconds == other.mtimeSeconds &&
         mtimeNanoseconds == other.mtimeNanoseconds && content == other.content;
}

TreeSnapshot SnapshotTree(const std::string& root) {
  TreeSnapshot snapshot;
  Snapshot(root, "", &snapshot);
  return snapshot;
}

// The first pass finds missing and changed nodes, the second those only in `after`. A changed line
// can show equal sizes when only the bytes differ.
std::string DescribeDifference(const TreeSnapshot& before,
                               const TreeSnapshot& after) {
  std::ostringstream out;
  for (const auto& [path, node] : before) {
    auto found = after.find(path);
    if (found == after.end()) {
      out << "missing: " << path << "\n";
    } else if (!(found->second == node)) {
      const TreeNode& now = found->second;
      out << "changed: " << path << " (type " << node.type << "->" << now.type
          << ", mode " << std::oct << node.mode << "->" << now.mode << std::dec
          << ", mtime " << node.mtimeSeconds << "." << node.mtimeNanoseconds
          << "->" << now.mtimeSeconds << "." << now.mtimeNanoseconds
          << ", content " << node.content.size() << "->" << now.content.size()
          << " bytes)\n";
    }
  }
  for (const auto& entry : after) {
    if (before.count(entry.first) == 0) out << "added: " << entry.first << "\n";
  }
  return out.str();
}

std::vector<std::string> NamesStartingWith(const std::string& dirPath,
                                           const std::string& prefix) {
  std::vector<std::string> names;
  DIR* dir = opendir(dirPath.c_str());
  if (dir == nullptr) Die("cannot list " + dirPath);
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // A name shorter than the prefix does not match. An empty prefix matches all names, "." and
    // ".." included, and the order is whatever readdir gives.
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  closedir(dir);
  return names;
}

void WriteTestKit(const std::string& path,
                  const std::vector<TestKitEntry>& entries) {
  std::vector<KitTestFile> files;
  for (const TestKitEntry& entry : entries) {
    files.push_back({entry.name, entry.time, entry.data});
  }
  const std::string kit = RawDeflate(
      SingleProductContainer(u"Product", u"Vendor", u"", files), 1);
  if (!WriteWholeFile(path, kit)) Die("cannot write kit " + path);
}

void UnpackTestKit(const std::string& scratchDir,
                   const std::vector<TestKitEntry>& entries,
                   KitArchive* archive) {
  std::string kitPath = scratchDir + "/test.pkz";
  WriteTestKit(kitPath, entries);
  if (archive->Unpack(Text(kitPath)) != RESULT_OK) Die("unpack " + kitPath);
}

StatusRecorder::StatusRecorder(ProgressChannel* progressChannel)
    : channel(progressChannel) {
  // The channel keeps a plain pointer to this object, so the channel must outlive the recorder,
  // whose destructor clears the notifier again.
  channel->SetNotifier(&StatusRecorder::Notify, this);
}

StatusRecorder::~StatusRecorder() { channel->SetNotifier(nullptr, nullptr); }

void StatusRecorder::SetHook(void (*statusHook)(const Status&, void*),
                             void* context) {
  hook = statusHook;
  hookContext = context;
}

void StatusRecorder::Notify(void* self) {
  StatusRecorder* recorder = static_cast<StatusRecorder*>(self);
  ResultCode code;
  TextString text;
  int percent;
  recorder->channel->ReadStatus(&code, &text, &percent);
  recorder->statuses.push_back({code, Narrow(text), percent});
  if (recorder->hook != nullptr) {
    // The hook gets a reference into the vector, which the next recorded status may invalidate, so
    // it should copy what it wants to keep.
    recorder->hook(recorder->statuses.back(), recorder->hookContext);
  }
}

ResultCode BackupDeletionWatcher::RemoveTree(const TextString& path) {
  std::string text = Narrow(path);
  if (text.find("/.k7stp") != std::string::npos && text.size() > 2 &&
      text.compare(text.size() - 2, 2, "/b") == 0) {
    // Cuts only the final letter: "/x/.k7stp1/b" is reported as "/x/.k7stp1/".
    before(text.substr(0, text.size() - 1));
  }
  return FaultInjectingFileSystem::RemoveTree(path);
}

bool WaitUntilUnlocked(const std::string& dir) {
  for (int tries = 0; tries < 3000; ++tries) {
    DirectoryLock lock;
    bool busy = false;
    // An error ends the wait at once; only a busy lock is retried. The lock object is local to
    // each round, so the caller merely learns that the directory was free at that moment.
    if (lock.TryLock(Text(dir), &busy) != RESULT_OK) return false;
    if (!busy) return true;
    usleep(10000);
  }
  return false;
}

void HeldProcess::StopHere() const {
  // A forked child inherits `creator` but has its own id, which tells the two apart.
  if (getpid() == creator) return;
  // The id is written under another name and renamed into place, so a reader never sees half a
  // number, such as 12 for 1234.
  const std::string partial = idFile + ".part";
  FILE* file = fopen(partial.c_str(), "w");
  // _exit skips the exit handlers and buffered output a forked child inherits from the test
  // program.
  if (file == nullptr) _exit(4);
  fprintf(file, "%d\n", static_cast<int>(getpid()));
  fclose(file);
  if (rename(partial.c_str(), idFile.c_str()) != 0) _exit(4);
  // After SIGCONT raise returns, and the process carries on from the gate.
  raise(SIGSTOP);
}

bool HeldProcess::WaitUntilHeld() {
  for (int tries = 0; tries < 3000 && !done; ++tries) {
    // Until the id file appears `pid` stays 0 and the next round tries again; once read, it is
    // kept.
    if (pid == 0) std::ifstream(idFile) >> pid;
    if (pid != 0) {
      // The state is the first field after the command's closing parenthesis.
      std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(statFile, line);
      // The command may itself contain parentheses, so the last one counts: in "57 (a) b) T 1" it
      // is at index 8 and the state at index 10.
      const size_t close = line.rfind(')');
      if (close != std::string::npos && close + 2 < line.size() &&
          line[close + 2] == 'T') {
        return true;
      }
    }
    usleep(10000);
  }
  return false;
}

void HeldProcess::Release() {
  // Call this after WaitUntilHeld has succeeded: while `pid` is 0 no signal is sent, yet `done`
  // still turns a later Kill into a no-op.
  if (!done && pid != 0) kill(pid, SIGCONT);
  done = true;
}

void HeldProcess::Kill() {
  if (done) return;
  // Makes the destructor's call harmless after an explicit Kill or Release.
  done = true;
  if (pid == 0) std::ifstream(idFile) >> pid;
  // The zero check matters, because kill(0, ...) would signal the test's own process group.
  if (pid != 0) kill(pid, SIGKILL);
}

std::string JournalRecordText(char kind, const std::string& path, bool whole) {
  std::string text = InstallJournal::Encode(
      {static_cast<JournalRecord::Kind>(kind), Text(path)});
  // Removes exactly one byte, the last of the encoded record.
  if (!whole) text.pop_back();
  return text;
}

// All records here are whole; for a torn tail, append JournalRecordText with `whole` false. An
// empty list gives the header alone.
std::string JournalText(
    const std::vector<std::pair<char, std::string>>& records) {
  std::string text = InstallJournal::Header();
  for (const auto& record : records) {
    text += JournalRecordText(record.first, record.second);
  }
  return text;
}
