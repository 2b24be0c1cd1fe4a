#include "kit/kit_archive.h"

#include "base/shell_ops.h"
#include "base/temp_location.h"

KitArchive::KitArchive() : copyBuffer(new unsigned char[kCopyBufferSize]) {}

KitArchive::~KitArchive() { Release(); }

ResultCode KitArchive::CreateStagingFile(TextString* path) {
  TextString directory;
  GetTempDirectory(&directory);
  TextString generated;
  ResultCode result = CreateTempFile(directory, TextString(u"pzk"), &generated);
  // On failure the generated name belongs to whoever got there first, so it
  // is not handed back for later removal.
  *path = result == RESULT_OK ? generated : TextString();
  return result;
}

ResultCode KitArchive::Unpack(const TextString& kitPath,
                              KitDiagnosis* diagnosis) {
  Release();
  catalogue.clear();
  KitDiagnosis scratch;
  KitDiagnosis& report = diagnosis != nullptr ? *diagnosis : scratch;
  report = KitDiagnosis();

  ResultCode result = CreateStagingFile(&stagingPath);
  if (result != RESULT_OK) report.fault = KitFault::kPlatform;
  if (result == RESULT_OK) result = InflateKit(kitPath, stagingPath, &report);
  if (result == RESULT_OK) {
    result = FileOpen(stagingPath, ACCESS_READ | ACCESS_WRITE, 0,
                      DISPOSITION_OPEN, &handle, ATTRIBUTE_NORMAL);
    if (result != RESULT_OK) report.fault = KitFault::kPlatform;
  }
  if (result == RESULT_OK) {
    result = ReadKitContainer(handle, &catalogue, &entries, &report);
  }
  if (result == RESULT_OK) return RESULT_OK;

  entries.clear();
  CloseStagingFile();
  return result;
}

ResultCode KitArchive::ExtractEntry(size_t index,
                                    const TextString& destination) {
  if (index >= entries.size()) return RESULT_BAD_PARAMETER;
  const KitEntry& entry = entries[index];
  FileHandle out = kNoFile;
  ResultCode result = FileOpen(destination, ACCESS_WRITE, 0, DISPOSITION_CREATE,
                               &out, ATTRIBUTE_NORMAL);
  if (out == kNoFile) return result;

  if (FileSeek(handle, static_cast<int32_t>(entry.offset), SEEK_ORIGIN_START) ==
      kSeekFailed) {
    result = static_cast<ResultCode>(FileLastResult());
    FileClose(out);
    return result;
  }
  uint32_t remaining = entry.size;
  while (remaining > 0) {
    // Only what the entry still needs: a small entry costs a small read.
    uint32_t want = remaining < kCopyBufferSize ? remaining : kCopyBufferSize;
    uint32_t got = 0;
    result = FileRead(handle, copyBuffer.get(), want, &got);
    if (result == RESULT_OK && got == 0) result = RESULT_BAD_DATA;
    if (result == RESULT_OK) {
      uint32_t written = 0;
      result = FileWrite(out, copyBuffer.get(), got, &written);
    }
    if (result != RESULT_OK) {
      FileClose(out);
      return result;
    }
    remaining -= got;
  }
  // An older, longer file ends where the entry's data ends.
  FileTruncate(out);
  FileSetTimes(out, nullptr, nullptr, &entry.time);
  FileClose(out);
  return RESULT_OK;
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

void KitArchive::Release() {
  CloseStagingFile();
  entries.clear();
}

void KitArchive::CloseStagingFile() {
  if (handle != kNoFile) {
    FileClose(handle);
    handle = kNoFile;
  }
  if (!stagingPath.Empty()) {
    RemoveFile(stagingPath);
    stagingPath = TextString();
  }
}
