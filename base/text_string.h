// Text strings of the program: TextString (16-bit units, one unit per
// character) and NarrowString (bytes), one design over the unit type.
//
// Object layout: a 32-bit size word followed by a 20-byte payload, 24 bytes in
// all with 4-byte alignment. Content of up to kInlineRoom units (9 for text, 19
// for narrow) lives inline in the payload, followed by a zero unit, and the
// size word holds its length. Longer content lives in a heap block shared by
// copies; the size word then holds the heap marker (kInlineRoom + 1) and the
// payload holds the block pointer, the end pointer and the capacity, in this
// order. The block starts with a 32-bit atomic reference count, followed by the
// units and a zero unit. The capacity counts, in units, the count field plus
// the room for content (the terminator not included).
//
// Every operation keeps the rule "short content inline, long content on the
// heap": a string that shrinks to the inline room moves back into the object.
// A shared block is copied before its first modification (copy-on-write).
//
// Thread rules: copies sharing a block may live on different threads, because
// the reference count changes only atomically. One string object is used by one
// thread at a time.
//
// Failures: allocation failure and size overflow throw std::bad_alloc; the
// range and length rules below throw std::out_of_range / std::length_error
// with the text "basic_string". Nothing else fails.
#ifndef BASE_TEXT_STRING_H_
#define BASE_TEXT_STRING_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <string>

template <typename Unit>
class BasicString {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  static constexpr size_t kPayloadBytes = 20;
  // Units that fit inline, not counting the terminator.
  static constexpr uint32_t kInlineRoom = kPayloadBytes / sizeof(Unit) - 1;
  // The size word of a heap string: the first length that is not inline.
  static constexpr uint32_t kHeapMarker = kInlineRoom + 1;
  // Units taken by the reference count at the start of a heap block.
  static constexpr uint32_t kHeaderUnits = sizeof(int32_t) / sizeof(Unit);
  // The longest content whose capacity still fits the 32-bit capacity field.
  static constexpr size_t kMaxLength = UINT32_MAX - kHeaderUnits - 1;

  // An empty string.
  BasicString();
  // A copy of the zero-terminated units at `text` (null gives empty).
  BasicString(const Unit* text);  // NOLINT(runtime/explicit): literals convert
  // A copy of `count` units at `text`.
  BasicString(const Unit* text, size_t count);
  // Shares a heap block (count + 1) or copies inline content.
  BasicString(const BasicString& other);
  // Takes over the other's content; the other is left empty.
  BasicString(BasicString&& other) noexcept;
  ~BasicString();

  // Shares the other's block or copies its inline content, then releases this
  // string's old block. Self-assignment leaves the string unchanged.
  BasicString& operator=(const BasicString& other);
  BasicString& operator=(BasicString&& other) noexcept;

  // Number of units.
  size_t Length() const;
  bool Empty() const { return size == 0; }
  // The units, always zero-terminated. Valid until the next modification.
  const Unit* CStr() const;
  // Unit at `index` (< Length(); Length() reads the terminator).
  Unit operator[](size_t index) const { return CStr()[index]; }

  // Replaces the content with `count` units at `text`, which may lie inside
  // this string. Asks for exactly the room needed.
  void Assign(const Unit* text, size_t count);
  // Appends min(count, other.Length() - start) units of `other` from `start`.
  // `other` may be this string. Throws std::out_of_range("basic_string") when
  // start > other.Length().
  void Append(const BasicString& other, size_t start = 0, size_t count = npos);
  // Appends `count` units at `text`, which may lie inside this string.
  void Append(const Unit* text, size_t count);
  // Appends the zero-terminated units at `text`.
  void Append(const Unit* text);
  // Inserts the units [first, last) before `position` (<= Length()). The
  // range may lie inside this string. Throws std::out_of_range("basic_string")
  // when position > Length().
  void Insert(size_t position, const Unit* first, const Unit* last);
  // Cuts the content to `length` units or extends it with `fill` units.
  void Resize(size_t length, Unit fill);

  // Index of the first occurrence of the `patternLength` units at `pattern`
  // at or after `start`, or -1. An empty string finds nothing, not even an
  // empty pattern; otherwise an empty pattern is found at `start` when
  // start <= Length().
  ptrdiff_t Find(const Unit* pattern, size_t start, size_t patternLength) const;
  // Replaces every occurrence of `find`, scanning from the left and resuming
  // after each replacement; returns how many were replaced. An empty `find`
  // changes nothing and returns 0. Throws std::length_error("basic_string")
  // when the result would be longer than kMaxLength.
  size_t ReplaceAll(const BasicString& find, const BasicString& replacement);

  // True when the content equals the zero-terminated units at `text` exactly.
  bool EqualsConstant(const Unit* text) const;
  // True when the content is exactly "/".
  bool IsRootPath() const;

  // Observers of the storage form, for tests and diagnostics.
  bool IsInline() const { return size < kHeapMarker; }
  // True when both strings are in the heap form and share one block.
  bool SharesBlockWith(const BasicString& other) const;
  // Heap form: the capacity field (count field included); inline form:
  // kInlineRoom.
  uint32_t Capacity() const;

  friend bool operator==(const BasicString& a, const BasicString& b) {
    return a.EqualUnits(b.CStr(), b.Length());
  }
  friend bool operator!=(const BasicString& a, const BasicString& b) {
    return !(a == b);
  }
  // Concatenations, sized exactly for the result; no separator is added.
  friend BasicString operator+(const BasicString& a, const BasicString& b) {
    return Concatenate(a.CStr(), a.Length(), b.CStr(), b.Length());
  }
  friend BasicString operator+(const BasicString& a, const Unit* b) {
    return Concatenate(a.CStr(), a.Length(), b, UnitCount(b));
  }

 private:
  enum class Growth { kExact, kAppend };

  static size_t UnitCount(const Unit* text);
  // A string of `length` units whose content the caller fills through *data;
  // heap blocks are sized exactly.
  static BasicString Uninitialized(size_t length, Unit** data);
  static uint32_t RoundCapacity(size_t units);
  static BasicString Concatenate(const Unit* a, size_t aCount, const Unit* b,
                                 size_t bCount);

  bool EqualUnits(const Unit* text, size_t count) const;
  // Replaces `eraseCount` units at `position` by `count` units at `text`, the
  // one path of every modification.
  void Splice(size_t position, size_t eraseCount, const Unit* text,
              size_t count, Growth growth);
  // Builds a fresh heap block of `capacity` holding the given pieces.
  void* NewBlock(uint32_t capacity, const Unit* a, size_t aCount, const Unit* b,
                 size_t bCount, const Unit* c, size_t cCount);
  void Release();
  bool Aliases(const Unit* text, size_t count) const;

  void* HeapBlock() const;
  Unit* HeapEnd() const;
  void SetHeap(void* block, Unit* end, uint32_t capacity);
  static std::atomic<int32_t>* Count(void* block);
  static Unit* BlockUnits(void* block);

  // Inline: the length; heap: kHeapMarker.
  uint32_t size;
  union {
    Unit inlineUnits[kInlineRoom + 1];
    // Heap form: block pointer, end pointer, 32-bit capacity, packed without
    // padding and read and written with memcpy.
    unsigned char heapFields[kPayloadBytes];
  };
};

extern template class BasicString<char16_t>;
extern template class BasicString<char>;

typedef BasicString<char16_t> TextString;
typedef BasicString<char> NarrowString;

static_assert(sizeof(TextString) == 24, "size word + 20-byte payload");
static_assert(sizeof(NarrowString) == 24, "size word + 20-byte payload");
static_assert(TextString::kInlineRoom == 9 && TextString::kHeapMarker == 10,
              "text strings hold 9 units inline");
static_assert(NarrowString::kInlineRoom == 19 &&
                  NarrowString::kHeapMarker == 20,
              "narrow strings hold 19 bytes inline");

// Decimal text of `value`, with a leading "-" when negative.
TextString IntToText(int32_t value);

// Escape units: a byte that does not decode in the locale travels through a
// text string as the unit U+DC00 + byte, always within U+DC80..U+DCFF (lone
// low surrogates, which no decoded character produces), and ToNarrow writes
// the same byte back. Text that must be real Unicode (kit entry names) is
// checked for surrogate units, these included.
constexpr char16_t kFirstEscapeUnit = 0xDC80;
constexpr char16_t kLastEscapeUnit = 0xDCFF;
inline bool IsEscapeUnit(char16_t unit) {
  return unit >= kFirstEscapeUnit && unit <= kLastEscapeUnit;
}

// Conversions in the locale that the environment names (base/multibyte_codec.h
// holds the rules). The first conversion of the process sets that locale
// (setlocale(LC_ALL, "")) exactly once, thread-safely; later ones only read it
// (a thread's own locale set with uselocale is honoured). A locale whose
// character set is ASCII (C, POSIX) takes bytes as UTF-8.
// FromNarrow never loses a byte: each character of the Basic Multilingual
// Plane becomes one unit, and every byte of an invalid or incomplete sequence
// or of a character beyond U+FFFF becomes an escape unit, so
// ToNarrow(FromNarrow(bytes)) gives `bytes` back exactly, in any locale.
// ToNarrow writes escape units back as their bytes and stops before the first
// unit the locale cannot encode (any other surrogate unit, or a character
// outside a legacy locale's character set), returning the part before it.
// Both conversions stop at the first zero unit or byte.
NarrowString ToNarrow(const TextString& text);
TextString FromNarrow(const NarrowString& narrow);

// strcasecmp of the two texts' ToNarrow forms: negative, zero or positive as
// `a` sorts before, equal to or after `b`. In a UTF-8 locale only ASCII
// letters fold.
int CompareNoCase(const TextString& a, const TextString& b);

// The ToNarrow form of `text` with every byte folded to lower case as
// strcasecmp folds it, so that FoldCase(a) == FoldCase(b) exactly when
// CompareNoCase(a, b) == 0: a key for hashing texts under that equality.
std::string FoldCase(const TextString& text);
// The bytes of FoldCase(text), appended to *out (required).
void AppendFoldCase(const TextString& text, std::string* out);

// fopen of the converted path and mode; the caller owns (fclose) the stream.
// Null on failure.
FILE* OpenStream(const TextString& path, const TextString& mode);

#endif  // BASE_TEXT_STRING_H_
