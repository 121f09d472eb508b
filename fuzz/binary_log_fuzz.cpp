// The statistics tool's binary log reader over arbitrary bytes, both as a
// stream that arrives in short reads of varying length and as a file.
//
// Input: one byte that sets the pattern of read lengths, then the log.
// Properties: the reader hands on every whole record once, in file order,
// decoded as record::DecodeHistRec decodes it (and so encoding it gives its bytes
// back), up to the first that the converter cannot write, which it names;
// it counts them; and the bytes after the last whole record are the rest of
// the input; a refused first record is a text log exactly when the bytes
// begin as one. Bytes with gzip's magic are read as what they inflate to:
// there the stream and the file must give the same records and the same
// error. A file gives what the stream gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "io/gzip_inflater.h"
#include "kelvostat/reader.h"
#include "platform/errors.h"
#include "record/hist_rec.h"

namespace {

using record::kHistRecSize;

class ShortReads : public kelvostat::ByteSource {
 public:
  ShortReads(const unsigned char* data, std::size_t size, unsigned pattern)
      : data_(data), size_(size), pattern_(pattern) {}

  std::size_t Read(void* buffer, std::size_t length) override {
    FUZZ_CHECK(length > 0);
    // Lengths of 1 to 64 bytes in a sequence the pattern sets, or all
    // that is asked for when the pattern is 0.
    std::size_t n = size_ - at_;
    if (pattern_ != 0) {
      n = std::min<std::size_t>(n, 1 + ((pattern_ * (reads_ + 1)) % 64));
    }
    n = std::min(n, length);
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    ++reads_;
    return n;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  unsigned pattern_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
};

struct Collected {
  std::vector<record::THistRec> records;
  kelvostat::ReadResult result;
  // The place of the record the reader refused, when it refused one.
  std::size_t refused = SIZE_MAX;
  bool textLog = false;
  // The text of a damaged or cut compressed stream.
  std::string error;
};

void CheckAgainst(const Collected& got, const unsigned char* log, std::size_t size) {
  std::size_t whole = size / record::kHistRecSize;
  for (std::size_t i = 0; i < whole; ++i) {
    if (record::FaultOfHistRec(record::DecodeHistRec(log + i * record::kHistRecSize)) !=
        record::HistRecFault::kNone) {
      FUZZ_CHECK(got.refused == i);
      whole = i;
      break;
    }
  }
  FUZZ_CHECK(got.error.empty());
  FUZZ_CHECK(
      got.textLog ==
      (got.refused == 0 && kelvostat::LooksLikeTextLog(std::string_view(
                               reinterpret_cast<const char*>(log),
                               std::min(size, kelvostat::kChunkRecords * record::kHistRecSize)))));
  if (got.refused == SIZE_MAX) {
    FUZZ_CHECK(got.result.Records == whole);
    FUZZ_CHECK(got.result.TrailingBytes == size % record::kHistRecSize);
  }
  FUZZ_CHECK(got.records.size() == whole);
  for (std::size_t i = 0; i < whole; ++i) {
    const record::THistRec want = record::DecodeHistRec(log + i * record::kHistRecSize);
    FUZZ_CHECK(std::memcmp(&got.records[i], &want, sizeof want) == 0);
    unsigned char image[record::kHistRecSize];
    record::EncodeHistRec(got.records[i], image);
    FUZZ_CHECK(std::memcmp(image, log + i * record::kHistRecSize, record::kHistRecSize) == 0);
  }
}

kelvostat::RecordChunkHandler Collect(Collected& into) {
  return [&into](std::span<const record::THistRec> chunk) {
    FUZZ_CHECK(!chunk.empty() && chunk.size() <= kelvostat::kChunkRecords);
    into.records.insert(into.records.end(), chunk.begin(), chunk.end());
  };
}

// Reads with `read`, keeping what it refused or raised.
template <class Read>
void ReadInto(Collected& into, Read read) {
  try {
    into.result = read(Collect(into));
  } catch (const kelvostat::NotABinaryLog& e) {
    into.refused = e.Index();
  } catch (const kelvostat::TextLogNotBinaryLog&) {
    into.refused = 0;
    into.textLog = true;
  } catch (const platform::Exception& e) {
    into.error = e.Message();
  }
}

void CheckSame(const Collected& a, const Collected& b) {
  FUZZ_CHECK(a.records.size() == b.records.size());
  FUZZ_CHECK(a.records.empty() || std::memcmp(a.records.data(), b.records.data(),
                                              a.records.size() * sizeof(record::THistRec)) == 0);
  FUZZ_CHECK(a.refused == b.refused && a.textLog == b.textLog && a.error == b.error);
  if (a.refused == SIZE_MAX && a.error.empty()) {
    FUZZ_CHECK(a.result.Records == b.result.Records);
    FUZZ_CHECK(a.result.TrailingBytes == b.result.TrailingBytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned pattern = data[0];
  const unsigned char* log = data + 1;
  const std::size_t logSize = size - 1;

  Collected streamed;
  ShortReads source(log, logSize, pattern);
  ReadInto(streamed, [&](const kelvostat::RecordChunkHandler& handler) {
    return kelvostat::ReadRecords(source, handler);
  });

  const fuzz::ScratchDir scratch;
  const std::string path = scratch.Path("fuzz.bin");
  fuzz::WriteFileBytes(path, log, logSize);
  Collected read;
  ReadInto(read, [&](const kelvostat::RecordChunkHandler& handler) {
    return kelvostat::ReadBinaryLog(path, handler);
  });

  if (io::HasGzipMagic(reinterpret_cast<const char*>(log), logSize)) {
    CheckSame(streamed, read);
  } else {
    CheckAgainst(streamed, log, logSize);
    CheckAgainst(read, log, logSize);
  }
  return 0;
}
