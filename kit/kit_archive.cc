#include "kit/kit_archive.h"

#include "base/temp_location.h"

KitArchive::KitArchive() : copyBuffer(new unsigned char[kCopyBufferSize]) {}

KitArchive::~KitArchive() { Release(); }

ResultCode KitArchive::CreateStagingFile(ScopedFile* file) {
  TextString directory;
  GetTempDirectory(&directory);
  return CreateUnlinkedTempFile(directory, TextString(u"pzk"), file->Receive());
}

ResultCode KitArchive::Unpack(const TextString& kitPath,
                              KitDiagnosis* diagnosis) {
  Release();
  catalogue.clear();
  KitDiagnosis scratch;
  KitDiagnosis& report = diagnosis != nullptr ? *diagnosis : scratch;
  report = KitDiagnosis();

  ScopedFile kit;
  ResultCode result = FileOpenRegular(kitPath, kit.Receive());
  if (result != RESULT_OK) {
    report.fault = result == RESULT_BAD_FILE_TYPE ? KitFault::kNotRegularFile
                                                  : KitFault::kPlatform;
    return result;
  }
  result = CreateStagingFile(&staging);
  if (result != RESULT_OK) {
    report.fault = result == RESULT_DISK_FULL ? KitFault::kNoSpace
                                              : KitFault::kPlatform;
    return result;
  }
  if (!UnpackInMemory(kit.Get(), &report, &result)) {
    result = UnpackKit(kit.Get(), staging.Get(), &catalogue, &entries, &report);
  }
  if (result != RESULT_OK) Release();
  return result;
}

// A kit that fits a quarter of the free memory is staged there, within the
// room of the temporary directory all the same: no sync of the disk (by
// this installation or anybody else) ever writes the staged container out.
// A larger one, or a failure that the temporary directory might not have,
// goes the disk's way; a damaged kit is damaged there too.
bool KitArchive::UnpackInMemory(FileHandle kit, KitDiagnosis* report,
                                ResultCode* result) {
  const uint64_t budget = memoryLimit == kQuarterOfFreeMemory
                              ? AvailableMemoryBytes() / 4
                              : memoryLimit;
  uint64_t room = 0;
  ScopedFile memory;
  if (budget == 0 || QueryFreeBytes(staging.Get(), &room) != RESULT_OK ||
      CreateMemoryFile(memory.Receive()) != RESULT_OK) {
    return false;
  }
  *result = UnpackKit(kit, memory.Get(), &catalogue, &entries, report,
                     budget < room ? budget : room);
  if (*result == RESULT_OK) {
    staging = std::move(memory);
    stagedInMemory = true;
  }
  return *result == RESULT_OK || *result == RESULT_BAD_DATA;
}

ResultCode KitArchive::ExtractEntry(size_t index,
                                    const TextString& destination) {
  return Extract(index, destination, DISPOSITION_CREATE);
}

ResultCode KitArchive::ExtractEntryToNewFile(size_t index,
                                             const TextString& destination) {
  return Extract(index, destination, DISPOSITION_CREATE_NEW);
}

ResultCode KitArchive::Extract(size_t index, const TextString& destination,
                               uint32_t disposition) {
  if (index >= entries.Count()) return RESULT_BAD_PARAMETER;
  ScopedFile out;
  ResultCode result = FileOpen(destination, ACCESS_WRITE, 0, disposition,
                               out.Receive(), ATTRIBUTE_NORMAL);
  if (!out.IsOpen()) return result;
  result = CopyEntry(index, out.Get());
  // An older, longer file ends where the entry's data ends.
  if (result == RESULT_OK && disposition != DISPOSITION_CREATE_NEW) {
    result = FileTruncate(out.Get());
  }
  if (result == RESULT_OK) result = SetEntryTime(index, out.Get());
  if (result != RESULT_OK) return result;
  return out.Close();
}

ResultCode KitArchive::ExtractEntryInto(size_t index, FileHandle out) {
  if (index >= entries.Count()) return RESULT_BAD_PARAMETER;
  ResultCode result = CopyEntry(index, out);
  return result == RESULT_OK ? SetEntryTime(index, out) : result;
}

ResultCode KitArchive::CopyEntry(size_t index, FileHandle out) {
  const uint32_t size = entries.Size(index);
  uint32_t copied = 0;
  ResultCode result =
      FileCopyRange(staging.Get(), entries.Offset(index), out, size,
                    copyBuffer.get(), kCopyBufferSize, &copied, !stagedInMemory);
  if (result != RESULT_OK) return result;
  return copied < size ? RESULT_BAD_DATA : RESULT_OK;
}

// A file that keeps the install time instead of the entry's would be taken
// as newer than every later kit.
ResultCode KitArchive::SetEntryTime(size_t index, FileHandle out) {
  const FileTime time = entries.Time(index);
  return FileSetTimes(out, nullptr, nullptr, &time);
}

void KitArchive::GetProductInfo(const TextString& language,
                                TextString* productName,
                                TextString* vendorName) const {
  for (const ProductInfo& product : catalogue) {
    if (CompareNoCase(product.language, language) == 0) {
      *productName = product.productName;
      *vendorName = product.vendorName;
      return;
    }
  }
  *productName = TextString();
  *vendorName = TextString();
}

TextString KitArchive::GetDescription(const TextString& language) const {
  for (const ProductInfo& product : catalogue) {
    if (CompareNoCase(product.language, language) == 0) {
      if (!product.description.Empty()) return product.description;
      break;
    }
  }
  const TextString english(u"en");
  for (const ProductInfo& product : catalogue) {
    if (CompareNoCase(product.language, english) == 0) {
      return product.description;
    }
  }
  return TextString();
}

void KitArchive::DiscardStagedData() {
  if (!singleInstallation || !staging.IsOpen()) return;
  // Cut at nothing: dirty pages go without being written. A failure only
  // costs the writing.
  if (FileSeek(staging.Get(), 0, SEEK_ORIGIN_START) == 0) {
    FileTruncate(staging.Get());
  }
}

void KitArchive::Release() {
  staging.Close();
  stagedInMemory = false;
  entries.Clear();
}
