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

namespace converter {

class TTransferText {
 public:
  static constexpr std::size_t kMaxSize = 255;

  // text is at most kMaxSize bytes. Memory up to readableEnd (when not
  // null) may be read past its end.
  explicit TTransferText(std::string_view text, const char* readableEnd = nullptr) noexcept;

  // Word n (from 1) of the text; empty when there is none.
  std::string_view Word(int n) noexcept {
    if (!oneBlock_) return WordFound(n);
    const TBounds w = OneBlockWord(n);
    return text_.substr(w.begin, w.end - w.begin);
  }

  // What follows the last backslash, colon or NUL of word n.
  std::string_view FileNameOf(int n) noexcept {
    if (!oneBlock_) return FileNameFound(n);
    const TBounds w = OneBlockWord(n);
    const std::uint64_t stops =
        stops_[0] & ((std::uint64_t{1} << w.end) - 1) & (~std::uint64_t{0} << w.begin);
    if (stops == 0) return text_.substr(w.begin, w.end - w.begin);
    const std::size_t at = 63 - static_cast<std::size_t>(__builtin_clzll(stops));
    return text_.substr(at + 1, w.end - at - 1);
  }

 private:
  struct TBounds {
    std::size_t begin;
    std::size_t end;
  };

  // The word after the place `from` of a text shorter than a block,
  // straight from its masks: the places past the text are delimiters, so
  // every word ends inside it.
  TBounds OneBlockWordAfter(std::size_t from) const noexcept {
    const std::uint64_t delims = delims_[0];
    const std::uint64_t word = ~delims & (~std::uint64_t{0} << from);
    if (word == 0) return {text_.size(), text_.size()};
    const auto begin = static_cast<std::size_t>(__builtin_ctzll(word));
    return {begin,
            static_cast<std::size_t>(__builtin_ctzll(delims & (~std::uint64_t{0} << begin)))};
  }

  // Word n of a text shorter than a block; the first two are kept, as
  // every transfer text is asked for them.
  TBounds OneBlockWord(int n) const noexcept {
    if (n == 1) return first_;
    TBounds w = second_;
    for (int k = 2; k < n; ++k) w = OneBlockWordAfter(w.end);
    return n < 1 ? TBounds{text_.size(), text_.size()} : w;
  }

  // Marks the text as shorter than a block and keeps its first two words.
  void KeepFirstWords() noexcept;

  // The same for any text, the words found in order and kept.
  std::string_view WordFound(int n) noexcept;
  std::string_view FileNameFound(int n) noexcept;
  void Find(int n) noexcept;
  std::size_t NextDelim(std::size_t from, bool delim) const noexcept;

  std::string_view text_;
  std::uint64_t delims_[4];  // delimiters, and every place past the text
  std::uint64_t stops_[4];   // backslashes, colons and NULs
  // Words 1 to found_ found so far; place 0 is the text's start.
  std::size_t begin_[5];
  std::size_t end_[5];
  int found_ = 0;
  bool oneBlock_ = false;  // shorter than a block: OneBlockWord
  TBounds first_{}, second_{};
};

}  // namespace converter
