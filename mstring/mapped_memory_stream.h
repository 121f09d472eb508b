// A text file read line by line, in place, from one read-only view of the
// whole file: no read buffer and no system call per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mstring/byte_scan.h"
#include "platform/platform.h"

namespace mstring {

// Reads forward only. A line ends at CR LF, a lone CR, a lone LF or the end of
// the file; LF CR, CR CR and LF LF end a line and then an empty one. Every
// other byte, NUL and Ctrl-Z included, is part of a line. The file stays open
// for writers while it is read; the view holds the file as long as it was
// when the view was made, and no byte past the view is ever read.
class TMappedMemoryStream {
 public:
  // Opens the file and makes its view; raises platform::EOSError when the
  // file cannot be opened or is no regular file. A file that cannot be viewed
  // (an empty one, or one the memory cannot hold) is no error here.
  explicit TMappedMemoryStream(const std::string& fileName);
  TMappedMemoryStream(const TMappedMemoryStream&) = delete;
  TMappedMemoryStream& operator=(const TMappedMemoryStream&) = delete;

  // True makes the view where missing; false releases it, ending the life of
  // every line handed out as a view.
  void SetMapped(bool on);
  bool IsMapped() const noexcept { return view_ != nullptr; }

  // True once a ReadLine has consumed the last byte; false after opening, for
  // an empty file too. ReadLine past the end gives empty lines.
  bool Eof() const noexcept { return eof_; }

  // The bytes the view holds while there is one, otherwise the file's length
  // when it was opened.
  std::int64_t Size() const noexcept;
  // The offset of the first byte not yet consumed.
  std::int64_t Position() const noexcept { return static_cast<std::int64_t>(position_); }

  // The next line without its terminator, pointing into the view: it stays
  // valid until the reader is destroyed or unmapped, so that whole sessions
  // can be kept without copying them. A file that is not empty but has no
  // view raises platform::EOSError with the reason the view failed, once:
  // Eof is true afterwards.
  std::string_view ReadLine();
  // The same line as a copy; the line is empty when an error is raised.
  void ReadLine(std::string& line);

  // The next run of whole lines, terminators included, for a caller that
  // splits lines itself: from the position to the end of the line in which
  // byte `want` - 1 of the run stands (want >= 1), or to the end of the file.
  // It ends after a terminator, or at the end of the file, where Eof becomes
  // true. Past the end it is empty, with Eof true. A CR LF is never split.
  // Views and errors as with ReadLine.
  std::string_view ReadLines(std::size_t want);

  // The end of the memory behind the view, which may be read (as zeros where
  // the file was cut) as long as the view lasts; null without a view. A
  // caller may read a little past a line up to there.
  const char* ReadableEnd() const noexcept { return view_ == nullptr ? nullptr : view_ + mapped_; }

  // The offset of a byte of a view handed out, for a caller that keeps
  // lines across runs.
  std::size_t OffsetOf(const char* p) const noexcept { return static_cast<std::size_t>(p - view_); }

  // False once another process has cut the file under the view: the lines
  // handed out since the cut's place was reached may show zeros where the
  // log's bytes were, and the line that ends at the cut is no line of the
  // log. Cheap enough to ask after every session.
  bool Whole();
  // True when the bytes before offset `end` are still the file's: it was
  // not cut under the view, or only at `end` or later. A run of lines read
  // before a cut was noticed may reach past it; what lies below the cut is
  // intact.
  bool HoldsUpTo(std::size_t end);

 private:
  void AttachView() noexcept;
  std::string_view ReadWithoutView();
  void ShortenTo(std::size_t valid) noexcept;

  platform::InputFile file_;
  const char* view_ = nullptr;
  std::size_t limit_ = 0;   // bytes in the view
  std::size_t mapped_ = 0;  // bytes of memory behind it
  std::size_t position_ = 0;
  bool cut_ = false;
  TLineBreakScanner breaks_;
  // Offsets of the next CR and LF at or after the position (limit_ for none);
  // an offset behind the position is searched anew. Kept apart so that a file
  // with one kind of terminator only is not searched to its end for the other
  // kind at every line.
  bool eof_ = false;
};

}  // namespace mstring
