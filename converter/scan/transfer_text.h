// The words of a transfer text, found through bit masks of its bytes.
//
// A transfer text is the part of a "Sending '" or "Receiving '" line from a
// fixed column, at most 255 bytes. Its words are the runs of bytes that are
// no delimiter (blank, apostrophe, parentheses); a file name is what follows
// a word's last backslash, colon or NUL. Both are found here with one pass
// over the text that marks every delimiter and every such byte, rather than
// a walk byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/texts/session_texts.h"

namespace converter {

class TTransferText {
 public:
  static constexpr std::size_t kMaxSize = texts::kTransferTextSize;

  // text is at most kMaxSize bytes. Memory up to readableEnd (when not
  // null) may be read past its end.
  explicit TTransferText(std::string_view text, const char* readableEnd = nullptr) noexcept;

  // Word n (from 1) of the text; empty when there is none.
  std::string_view Word(int n) noexcept;

  // What follows the last backslash, colon or NUL of word n.
  std::string_view FileNameOf(int n) noexcept;

 private:
  // Finds the words up to word n, in order, and keeps where they stand.
  void Find(int n) noexcept;
  std::size_t NextDelim(std::size_t from, bool delim) const noexcept;

  std::string_view text_;
  std::uint64_t delims_[4];  // delimiters, and every place past the text
  std::uint64_t stops_[4];   // backslashes, colons and NULs
  // Words 1 to found_ found so far; place 0 is the text's start.
  std::size_t begin_[5];
  std::size_t end_[5];
  int found_ = 0;
};

}  // namespace converter
