#include "support/string_coll.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

namespace support {

namespace {

// A null item reads as the empty string rather than crashing the reader.
std::string_view StrOf(void* item) {
  return item == nullptr ? std::string_view() : *static_cast<std::string*>(item);
}

}  // namespace

std::string* EmptyStrItem() {
  // Deliberately never deleted: a static std::string would be destroyed at
  // exit before collections that outlive it could check it.
  static std::string* const cell = new std::string();
  return cell;
}

std::string* MakeStrItem(std::string_view s) {
  if (s.empty()) return EmptyStrItem();
  return new std::string(s);
}

void ReleaseStrItem(std::string* item) {
  if (item == nullptr || item->empty()) return;
  delete item;
}

int32_t CompareByteStr(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<unsigned char>(a[k]);
    const auto y = static_cast<unsigned char>(b[k]);
    if (x != y) return int32_t{x} - int32_t{y};
  }
  // Clamped so that strings beyond 2 GiB still compare with the right sign.
  const int64_t diff = static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size());
  return static_cast<int32_t>(std::clamp<int64_t>(diff, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::string GetStr(const TColl& coll, int32_t index) {
  return std::string(StrOf(coll.ItemAt(index)));
}

void AddStr(TColl& coll, std::string_view s) {
  std::string* item = MakeStrItem(s);
  try {
    coll.InsertAt(coll.Count(), item);
  } catch (...) {
    ReleaseStrItem(item);
    throw;
  }
}

TStringColl::~TStringColl() {
  Clear();
}

TStringColl* TStringColl::Clone() const {
  auto copy = std::make_unique<TStringColl>();
  CopyItemsTo(*copy);
  return copy.release();
}

void* TStringColl::CopyItem(void* item) const {
  return MakeStrItem(StrOf(item));
}

void TStringColl::FreeItem(void* item) {
  ReleaseStrItem(static_cast<std::string*>(item));
}

int32_t TStringColl::Compare(void* key1, void* key2) const {
  return CompareByteStr(StrOf(key1), StrOf(key2));
}

}  // namespace support
