/*
 * Keeps reference-counted, copy-on-write strings in two storage forms and routes their edits
 * through Splice, which chooses between gathering the result inline, editing a block it alone
 * owns, and building a new block. ReplaceAll and concatenation instead fill a fresh string from
 * Uninitialized, so their sources stay intact while they are read. NewBlock creates a block with
 * one reference, SetHeap records it in the object, and Release drops the reference and leaves the
 * object empty. The conversions at the end go through the multibyte codec, and comparing, folding
 * and opening files build on the narrow form.
 */
#include "base/text_string.h"

#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <wchar.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/multibyte_codec.h"

namespace {

// The heap fields packed into the payload: block pointer, end pointer,
// capacity.
constexpr size_t kBlockOffset = 0;
constexpr size_t kEndOffset = sizeof(void*);
constexpr size_t kCapacityOffset = 2 * sizeof(void*);
static_assert(kCapacityOffset + sizeof(uint32_t) <= 20,
              "heap fields fit the payload");

template <typename Unit>
void CopyUnits(Unit* target, const Unit* source, size_t count) {
  // An absent piece arrives as a null pointer with count 0, and memcpy must not be given null even
  // for zero bytes.
  if (count != 0) memcpy(target, source, count * sizeof(Unit));
}

}  // namespace

template <typename Unit>
BasicString<Unit>::BasicString() : size(0) {
  inlineUnits[0] = 0;
}

template <typename Unit>
BasicString<Unit>::BasicString(const Unit* text) : BasicString() {
  Assign(text, UnitCount(text));
}

template <typename Unit>
BasicString<Unit>::BasicString(const Unit* text, size_t count) : BasicString() {
  Assign(text, count);
}

template <typename Unit>
BasicString<Unit>::BasicString(const BasicString& other) : size(other.size) {
  // Copying the whole payload serves both forms, since its bytes are either the units or the heap
  // fields. Relaxed order is enough for the increment because `other` already holds a reference
  // that keeps the block alive.
  memcpy(heapFields, other.heapFields, kPayloadBytes);
  if (!IsInline()) Count(HeapBlock())->fetch_add(1, std::memory_order_relaxed);
}

template <typename Unit>
BasicString<Unit>::BasicString(BasicString&& other) noexcept
    : size(other.size) {
  memcpy(heapFields, other.heapFields, kPayloadBytes);
  // The reference moved with the payload, so the count stays as it was; turning `other` into an
  // empty inline string keeps its destructor from releasing the block.
  other.size = 0;
  other.inlineUnits[0] = 0;
}

template <typename Unit>
BasicString<Unit>::~BasicString() {
  Release();
}

template <typename Unit>
BasicString<Unit>& BasicString<Unit>::operator=(const BasicString& other) {
  if (this == &other) return *this;
  // Take the new reference before dropping the old one: both may be the same
  // block.
  if (!other.IsInline()) {
    Count(other.HeapBlock())->fetch_add(1, std::memory_order_relaxed);
  }
  Release();
  size = other.size;
  memcpy(heapFields, other.heapFields, kPayloadBytes);
  return *this;
}

template <typename Unit>
BasicString<Unit>& BasicString<Unit>::operator=(BasicString&& other) noexcept {
  if (this == &other) return *this;
  // Dropping the old reference first cannot free the block being taken: if both strings share it,
  // `other` still holds its own reference.
  Release();
  size = other.size;
  memcpy(heapFields, other.heapFields, kPayloadBytes);
  other.size = 0;
  other.inlineUnits[0] = 0;
  return *this;
}

template <typename Unit>
size_t BasicString<Unit>::Length() const {
  if (IsInline()) return size;
  return static_cast<size_t>(HeapEnd() - BlockUnits(HeapBlock()));
}

template <typename Unit>
const Unit* BasicString<Unit>::CStr() const {
  return IsInline() ? inlineUnits : BlockUnits(HeapBlock());
}

template <typename Unit>
void BasicString<Unit>::Assign(const Unit* text, size_t count) {
  Splice(0, Length(), text, count, Growth::kExact);
}

template <typename Unit>
void BasicString<Unit>::Append(const BasicString& other, size_t start,
                               size_t count) {
  const size_t otherLength = other.Length();
  if (start > otherLength) throw std::out_of_range("basic_string");
  count = std::min(count, otherLength - start);
  Splice(Length(), 0, other.CStr() + start, count, Growth::kAppend);
}

template <typename Unit>
void BasicString<Unit>::Append(const Unit* text, size_t count) {
  Splice(Length(), 0, text, count, Growth::kAppend);
}

template <typename Unit>
void BasicString<Unit>::Append(const Unit* text) {
  Append(text, UnitCount(text));
}

template <typename Unit>
void BasicString<Unit>::Insert(size_t position, const Unit* first,
                               const Unit* last) {
  if (position > Length()) throw std::out_of_range("basic_string");
  Splice(position, 0, first, static_cast<size_t>(last - first),
         Growth::kAppend);
}

template <typename Unit>
void BasicString<Unit>::Resize(size_t length, Unit fill) {
  const size_t current = Length();
  if (length <= current) {
    // Runs even when the length does not change, and a long string that shares its block gets a
    // private one even then.
    Splice(length, current - length, nullptr, 0, Growth::kAppend);
    return;
  }
  if (length > kMaxLength) throw std::bad_alloc();
  const std::vector<Unit> fillUnits(length - current, fill);
  Splice(current, 0, fillUnits.data(), fillUnits.size(), Growth::kAppend);
}

template <typename Unit>
ptrdiff_t BasicString<Unit>::Find(const Unit* pattern, size_t start,
                                  size_t patternLength) const {
  const size_t length = Length();
  if (length == 0) return -1;
  const size_t found = std::basic_string_view<Unit>(CStr(), length)
                           .find(pattern, start, patternLength);
  if (found == std::basic_string_view<Unit>::npos) return -1;
  return static_cast<ptrdiff_t>(found);
}

// Makes two passes over the untouched content: the first counts matches to size the result once,
// the second copies the gaps and replacements into it. `find` and `replacement` may therefore be
// this very string, as it is overwritten only at the end.
template <typename Unit>
size_t BasicString<Unit>::ReplaceAll(const BasicString& find,
                                     const BasicString& replacement) {
  const size_t findLength = find.Length();
  if (findLength == 0) return 0;
  const size_t length = Length();
  const std::basic_string_view<Unit> content(CStr(), length);
  const std::basic_string_view<Unit> pattern(find.CStr(), findLength);

  size_t occurrences = 0;
  // Resuming past the whole match skips overlaps: "aa" in "aaaa" is counted at 0 and 2, not at 1.
  for (size_t at = content.find(pattern); at != content.npos;
       at = content.find(pattern, at + findLength)) {
    ++occurrences;
  }
  if (occurrences == 0) return 0;

  const size_t replacementLength = replacement.Length();
  // Dividing the remaining room avoids a product that could overflow; only a longer replacement
  // can exceed the limit.
  if (replacementLength > findLength &&
      (replacementLength - findLength) > (kMaxLength - length) / occurrences) {
    throw std::length_error("basic_string");
  }
  // Subtracting first cannot go below zero because matches do not overlap: 5 units with 2 matches
  // of 1 unit, each replaced by 3 units, give 5 - 2 + 6 = 9.
  const size_t newLength =
      length - occurrences * findLength + occurrences * replacementLength;

  Unit* out;
  BasicString result = Uninitialized(newLength, &out);
  size_t from = 0;
  for (size_t at = content.find(pattern); at != content.npos;
       at = content.find(pattern, at + findLength)) {
    CopyUnits(out, content.data() + from, at - from);
    out += at - from;
    CopyUnits(out, replacement.CStr(), replacementLength);
    out += replacementLength;
    from = at + findLength;
  }
  CopyUnits(out, content.data() + from, length - from);
  *this = std::move(result);
  return occurrences;
}

template <typename Unit>
bool BasicString<Unit>::EqualsConstant(const Unit* text) const {
  return EqualUnits(text, UnitCount(text));
}

template <typename Unit>
bool BasicString<Unit>::IsRootPath() const {
  return Length() == 1 && CStr()[0] == static_cast<Unit>('/');
}

template <typename Unit>
bool BasicString<Unit>::SharesBlockWith(const BasicString& other) const {
  return !IsInline() && !other.IsInline() && HeapBlock() == other.HeapBlock();
}

template <typename Unit>
uint32_t BasicString<Unit>::Capacity() const {
  if (IsInline()) return kInlineRoom;
  uint32_t capacity;
  memcpy(&capacity, heapFields + kCapacityOffset, sizeof capacity);
  return capacity;
}

template <typename Unit>
size_t BasicString<Unit>::UnitCount(const Unit* text) {
  return text == nullptr ? 0 : std::char_traits<Unit>::length(text);
}

// Rounds the size up in bytes, with granules that grow with the size, and from 16384 bytes on
// keeps it exact. Thirteen text units are 26 bytes, which round to 32 and give 16 units. The
// granules are multiples of both unit sizes, so the final division leaves no remainder.
template <typename Unit>
uint32_t BasicString<Unit>::RoundCapacity(size_t units) {
  const size_t bytes = units * sizeof(Unit);
  size_t granule;
  if (bytes <= 256) {
    granule = 8;
  } else if (bytes <= 512) {
    granule = 16;
  } else if (bytes < 1024) {
    granule = 32;
  } else if (bytes < 2048) {
    granule = 64;
  } else if (bytes < 4096) {
    granule = 128;
  } else if (bytes < 8192) {
    granule = 256;
  } else if (bytes < 16384) {
    granule = 512;
  } else {
    return static_cast<uint32_t>(units);
  }
  return static_cast<uint32_t>((bytes + granule - 1) / granule * granule /
                               sizeof(Unit));
}

template <typename Unit>
BasicString<Unit> BasicString<Unit>::Uninitialized(size_t length, Unit** data) {
  if (length > kMaxLength) throw std::bad_alloc();
  BasicString result;
  if (length <= kInlineRoom) {
    result.size = static_cast<uint32_t>(length);
    result.inlineUnits[length] = 0;
    *data = result.inlineUnits;
    return result;
  }
  const uint32_t capacity = RoundCapacity(kHeaderUnits + length);
  void* block = result.NewBlock(capacity, nullptr, 0, nullptr, 0, nullptr, 0);
  Unit* units = BlockUnits(block);
  units[length] = 0;
  result.SetHeap(block, units + length, capacity);
  *data = units;
  return result;
}

template <typename Unit>
BasicString<Unit> BasicString<Unit>::Concatenate(const Unit* a, size_t aCount,
                                                 const Unit* b, size_t bCount) {
  if (bCount > kMaxLength - std::min(aCount, kMaxLength)) {
    throw std::bad_alloc();
  }
  Unit* data;
  BasicString result = Uninitialized(aCount + bCount, &data);
  CopyUnits(data, a, aCount);
  CopyUnits(data + aCount, b, bCount);
  return result;
}

template <typename Unit>
bool BasicString<Unit>::EqualUnits(const Unit* text, size_t count) const {
  return Length() == count &&
         (count == 0 || memcmp(CStr(), text, count * sizeof(Unit)) == 0);
}

// Needs position + eraseCount <= Length(), which each caller ensures, because the kept and suffix
// lengths are unsigned subtractions. The length limit is checked and new memory is obtained before
// the string changes, so a std::bad_alloc leaves the old content in place.
template <typename Unit>
void BasicString<Unit>::Splice(size_t position, size_t eraseCount,
                               const Unit* text, size_t count, Growth growth) {
  const size_t length = Length();
  const size_t kept = length - eraseCount;
  if (count > kMaxLength - std::min(kept, kMaxLength)) throw std::bad_alloc();
  const size_t newLength = kept + count;
  const size_t suffixStart = position + eraseCount;
  const size_t suffixLength = length - suffixStart;
  const Unit* data = CStr();

  if (newLength <= kInlineRoom) {
    // The pieces are gathered before the old block goes, so the source may
    // lie inside this string.
    Unit gathered[kInlineRoom + 1];
    CopyUnits(gathered, data, position);
    CopyUnits(gathered + position, text, count);
    CopyUnits(gathered + position + count, data + suffixStart, suffixLength);
    gathered[newLength] = 0;
    Release();
    memcpy(inlineUnits, gathered, (newLength + 1) * sizeof(Unit));
    size = static_cast<uint32_t>(newLength);
    return;
  }

  uint32_t capacity = 0;
  if (!IsInline()) {
    capacity = Capacity();
    void* block = HeapBlock();
    // Acquire pairs with the decrement in Release, so whatever another thread did through its
    // former copy is finished before the block is written in place.
    const bool unique = Count(block)->load(std::memory_order_acquire) == 1;
    if (unique && kHeaderUnits + newLength <= capacity) {
      // Without a suffix to move, the memmove of the new units copes with an overlapping source by
      // itself. The recursive call works from a separate copy and so cannot enter this branch
      // again.
      if (suffixLength != 0 && count != 0 && Aliases(text, count)) {
        // Moving the suffix would overwrite the source.
        const BasicString source(text, count);
        Splice(position, eraseCount, source.CStr(), count, growth);
        return;
      }
      Unit* units = BlockUnits(block);
      memmove(units + position + count, units + suffixStart,
              suffixLength * sizeof(Unit));
      if (count != 0) memmove(units + position, text, count * sizeof(Unit));
      units[newLength] = 0;
      SetHeap(block, units + newLength, capacity);
      return;
    }
  }

  const size_t needed = kHeaderUnits + newLength;
  size_t newCapacity = needed;
  if (growth == Growth::kAppend && !IsInline()) {
    // A shared block is first copied at its current size; growing goes to at
    // least one and a half times the current capacity.
    const size_t grown =
        std::min<size_t>(capacity + capacity / 2, kMaxLength + kHeaderUnits);
    // A text string of 10 units in a capacity of 12 that gains one unit needs 13; growth asks for
    // 18, which RoundCapacity turns into 20, so later appends fit in place up to 18 units.
    newCapacity = needed <= capacity ? capacity : std::max(needed, grown);
  }
  const uint32_t rounded = RoundCapacity(newCapacity);
  // The old content stays alive until the new block holds its copy.
  void* block = NewBlock(rounded, data, position, text, count,
                         data + suffixStart, suffixLength);
  Release();
  Unit* units = BlockUnits(block);
  SetHeap(block, units + newLength, rounded);
}

template <typename Unit>
void* BasicString<Unit>::NewBlock(uint32_t capacity, const Unit* a,
                                  size_t aCount, const Unit* b, size_t bCount,
                                  const Unit* c, size_t cCount) {
  // The extra unit is the terminator, which the capacity leaves out: a capacity of 12 text units
  // allocates 26 bytes.
  void* block =
      ::operator new((static_cast<size_t>(capacity) + 1) * sizeof(Unit));
  new (block) std::atomic<int32_t>(1);
  Unit* units = BlockUnits(block);
  CopyUnits(units, a, aCount);
  CopyUnits(units + aCount, b, bCount);
  CopyUnits(units + aCount + bCount, c, cCount);
  units[aCount + bCount + cCount] = 0;
  return block;
}

template <typename Unit>
void BasicString<Unit>::Release() {
  if (!IsInline()) {
    void* block = HeapBlock();
    std::atomic<int32_t>* count = Count(block);
    // Release order publishes this owner's accesses and acquire order lets the last owner see
    // them, so the block is destroyed only after the other threads are done with it.
    if (count->fetch_sub(1, std::memory_order_acq_rel) == 1) {
      count->~atomic();
      ::operator delete(block);
    }
  }
  size = 0;
  // This zero lands on the bytes of the block pointer, so callers read the heap fields they still
  // need before calling Release.
  inlineUnits[0] = 0;
}

template <typename Unit>
bool BasicString<Unit>::Aliases(const Unit* text, size_t count) const {
  // Addresses are compared as integers because ordering pointers into unrelated objects has no
  // defined result. The range includes the terminator, and ranges that merely touch do not count
  // as overlapping.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(CStr());
  const uintptr_t end = begin + (Length() + 1) * sizeof(Unit);
  const uintptr_t first = reinterpret_cast<uintptr_t>(text);
  const uintptr_t last = first + count * sizeof(Unit);
  return first < end && last > begin;
}

template <typename Unit>
void* BasicString<Unit>::HeapBlock() const {
  void* block;
  // The payload starts 4 bytes into the object, so a pointer stored in it may be misaligned;
  // memcpy reads it at any address.
  memcpy(&block, heapFields + kBlockOffset, sizeof block);
  return block;
}

template <typename Unit>
Unit* BasicString<Unit>::HeapEnd() const {
  Unit* end;
  memcpy(&end, heapFields + kEndOffset, sizeof end);
  return end;
}

// Overwrites the payload without releasing anything, so a former block must already be released or
// be the same one. The reference count is not touched.
template <typename Unit>
void BasicString<Unit>::SetHeap(void* block, Unit* end, uint32_t capacity) {
  size = kHeapMarker;
  memcpy(heapFields + kBlockOffset, &block, sizeof block);
  memcpy(heapFields + kEndOffset, &end, sizeof end);
  memcpy(heapFields + kCapacityOffset, &capacity, sizeof capacity);
}

template <typename Unit>
std::atomic<int32_t>* BasicString<Unit>::Count(void* block) {
  return static_cast<std::atomic<int32_t>*>(block);
}

template <typename Unit>
Unit* BasicString<Unit>::BlockUnits(void* block) {
  return reinterpret_cast<Unit*>(static_cast<unsigned char*>(block) +
                                 sizeof(int32_t));
}

// The member definitions live here, while the header declares these two instances extern; a
// further unit type would need its own line here.
template class BasicString<char16_t>;
template class BasicString<char>;

TextString IntToText(int32_t value) {
  // The longest value, -2147483648, takes 11 characters and a zero, so `length` stays within both
  // arrays.
  char digits[16];
  const int length = snprintf(digits, sizeof digits, "%d", value);
  char16_t units[16];
  for (int i = 0; i < length; ++i) units[i] = static_cast<char16_t>(digits[i]);
  return TextString(units, static_cast<size_t>(length));
}

NarrowString ToNarrow(const TextString& text) {
  std::string bytes;
  EncodeUnits(text.CStr(), text.Length(), &bytes);
  return NarrowString(bytes.data(), bytes.size());
}

TextString FromNarrow(const NarrowString& narrow) {
  const char* source = narrow.CStr();
  const size_t length = strlen(source);
  MultibyteDecoder decoder;
  std::vector<char16_t> units(length + MultibyteDecoder::kMaxCarry);
  size_t count = decoder.Decode(source, length, units.data());
  // Finish writes directly after the units that Decode produced, and its count joins theirs before
  // the text is built.
  count += decoder.Finish(units.data() + count);
  return TextString(units.data(), count);
}

int CompareNoCase(const TextString& a, const TextString& b) {
  return strcasecmp(ToNarrow(a).CStr(), ToNarrow(b).CStr());
}

std::string FoldCase(const TextString& text) {
  std::string folded;
  AppendFoldCase(text, &folded);
  return folded;
}

void AppendFoldCase(const TextString& text, std::string* out) {
  const size_t start = out->size();
  EncodeUnits(text.CStr(), text.Length(), out);
  // Passes the old size, so that folding can start at the appended bytes.
  FoldBytes(out, start);
}

FILE* OpenStream(const TextString& path, const TextString& mode) {
  return fopen(ToNarrow(path).CStr(), ToNarrow(mode).CStr());
}
