// The staged kit never reaches the disk through the job's own syncs: every
// sync of a file system comes after the staging file was emptied.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_job.h"
#include "install/install_test_support.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// Notes the staging file's size at every sync of a file system.
class SyncWatchingFileSystem : public RealInstallFileSystem {
 public:
  explicit SyncWatchingFileSystem(const KitArchive* watched)
      : archive(watched) {}
  ResultCode SyncFileSystem(const TextString& path) override {
    struct stat staging;
    // The size is taken before the sync is handed on, so the list shows the state that the sync
    // meets. A failed fstat is noted as -1, which cannot pass for an emptied file.
    stagingSizes.push_back(fstat(archive->StagingFile(), &staging) == 0
                               ? staging.st_size
                               : -1);
    return RealInstallFileSystem::SyncFileSystem(path);
  }
  std::vector<off_t> stagingSizes;

 private:
  // Not owned: the archive must outlive this object.
  const KitArchive* archive;
};

struct DiscardCase {
  const char* name;
  bool single;
  const char* failVerb;  // nullptr: none
  bool cancel;
  ResultCode result;
};

TEST(StagingDiscardTest, EverySyncComesAfterTheStagingFileWasEmptied) {
  const DiscardCase cases[] = {
      {"success", true, nullptr, false, RESULT_OK},
      {"failing sync", true, "syncfs", false, RESULT_DISK_FULL},
      {"failing extraction", true, "extract", false, RESULT_DISK_FULL},
      {"cancelled", true, nullptr, true, RESULT_CANCELLED},
      // Tests that install twice from one unpacking keep their data.
      {"several installations", false, nullptr, false, RESULT_OK},
  };
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  for (const DiscardCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string tmp = scratch.Path() + "/tmp";
    const std::string target = scratch.Path() + "/target/";
    MakeDirAt(tmp, 0755);
    MakeDirAt(target, 0755);
    // Dated 100 seconds before the kit's entry of the same name, so the job meets an older
    // existing file as well as a new one in a new directory.
    WriteFileAt(target + "old.txt", "old", 0644, kSomeSeconds - 100);
    ScopedEnvironment tempDir("TMPDIR", tmp.c_str());
    KitArchive archive;
    UnpackTestKit(scratch.Path(),
                  {{u"old.txt", FileTimeOf(kSomeSeconds), "new"},
                   {u"d\\new.txt", FileTimeOf(kSomeSeconds),
                    std::string(300000, 'n')}},
                  &archive);
    // Has to be set before the job runs: while it is false, DiscardStagedData returns without
    // touching the staging file.
    archive.SetSingleInstallation(c.single);
    SyncWatchingFileSystem watching(&archive);
    FaultInjectingFileSystem fileSystem(&watching);
    if (c.failVerb != nullptr) fileSystem.FailVerb(c.failVerb, RESULT_DISK_FULL);
    ProgressChannel channel;
    channel.SubmitJob(&archive, Text(target));
    // Requested before Run and on the same thread, so the cancelled case does not depend on
    // timing.
    if (c.cancel) channel.RequestCancel();
    InstallJob job(&fileSystem, 0);
    EXPECT_EQ(job.Run(&channel), c.result);

    struct stat staging;
    ASSERT_EQ(0, fstat(archive.StagingFile(), &staging));
    // Whatever the job's result, a single installation must leave 0 bytes and the other kind must
    // leave some.
    EXPECT_EQ(c.single, staging.st_size == 0);
    if (c.result == RESULT_OK) {
      // The full 300000 bytes show that the file was extracted before the staging file was
      // emptied; CopyEntry would report RESULT_BAD_DATA afterwards.
      EXPECT_EQ(ReadWholeFile(target + "d/new.txt"), std::string(300000, 'n'));
      // Without a noted sync the loop below would check nothing. Only successful jobs must have
      // one; a failed or cancelled job may leave the list empty.
      ASSERT_FALSE(watching.stagingSizes.empty());
    }
    for (off_t size : watching.stagingSizes) {
      EXPECT_EQ(size == 0, c.single) << "staging file of " << size << " bytes";
    }
  }
}

}  // namespace
