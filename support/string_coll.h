// Collections of owned byte strings, and the string items they hold.
//
// A string item is a pointer to a heap cell holding one std::string of raw
// bytes (no encoding, no locale). Every empty string is the one shared
// EmptyStrItem cell, so the many empty lines of a log cost no allocations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/coll.h"

namespace support {

// The shared cell of the empty string. It lives until the process ends, so
// collections destroyed at any point of the shutdown may still meet it.
std::string* EmptyStrItem();

// A new cell holding a copy of s; EmptyStrItem() when s is empty.
std::string* MakeStrItem(std::string_view s);
// Frees the cell and its string; nothing for null or for a cell whose string
// is empty, which is how EmptyStrItem escapes release.
void ReleaseStrItem(std::string* item);

// Byte-wise order of unsigned bytes: at the first differing pair the byte of
// a minus the byte of b, otherwise the length of a minus the length of b.
int32_t CompareByteStr(std::string_view a, std::string_view b);

// A copy of the string of the item at index (a stop when out of bounds).
std::string GetStr(const TColl& coll, int32_t index);
// Appends a new string item; key order and Duplicates play no part, so the
// strings stay in the order they were added.
void AddStr(TColl& coll, std::string_view s);

class TStringColl : public TSortedColl {
 public:
  TStringColl() = default;
  ~TStringColl() override;

  // A TStringColl of new cells with equal strings.
  [[nodiscard]] TStringColl* Clone() const override;
  void* CopyItem(void* item) const override;
  void FreeItem(void* item) override;
  int32_t Compare(void* key1, void* key2) const override;
};

}  // namespace support
