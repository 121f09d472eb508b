#include "converter/run/log_pool.h"
#include "converter/scan/log_sessions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/run/error_message.h"
#include "converter/run/log_parts.h"
#include "converter/scan/log_source.h"
#include "io/file_line_reader.h"
#include "platform/errors.h"
#include "tests/common/gzip_bytes.h"
#include "tests/converter/log_maker.h"
#include "tests/converter/record_images.h"
#include "tests/converter/temp_log.h"

namespace converter {
namespace {

class LogPool : public TempLogTest {
 protected:
  // The records of the log at `path` parsed in parts of `partBytes` on
  // `threads` threads and joined, or the message of the error raised.
  static std::vector<std::string> Joined(const std::string& path, std::int64_t partBytes,
                                         unsigned threads, const TParseOptions& options = {},
                                         std::int64_t batchBytes = kBatchBytes) {
    TImages sink;
    TLogPool pool({path}, options, threads, partBytes, batchBytes);
    std::uint8_t callFlags = 0;
    for (std::size_t k = 0; k < pool.Parts(0); ++k) {
      TLogPart& part = pool.Part(0, k);
      TakeRecords(part, callFlags, sink);
      if (part.error) {
        sink.images.push_back("error: " + ErrorMessage(part.error));
        break;
      }
    }
    return sink.images;
  }

  static std::vector<std::string> Whole(const std::string& text,
                                        const TParseOptions& options = {}) {
    TImages sink;
    ParseSessions(text, options, sink);
    return sink.images;
  }
};

// Joined in order, the parts give the records of the whole log for parts
// of any size, a call line before a part included: every place where parts
// can meet is crossed.
TEST_F(LogPool, PartsJoinedGiveTheRecordsOfTheWholeLog) {
  for (std::uint32_t seed = 0; seed < 250; ++seed) {
    TLogMaker maker(seed, seed >= 240);
    const std::string log = maker.Log();
    const std::string& path = Write(log);
    const TParseOptions options{seed % 3 == 0, static_cast<std::int32_t>(seed % 1441) - 720};
    const std::vector<std::string> whole = Whole(log, options);
    // Parts of a byte or two in the short logs; the long ones (of some
    // hundred lines) in parts of a few lines.
    const std::vector<std::int64_t> sizes =
        seed < 240 ? std::vector<std::int64_t>{1, 2, 5, 23, 97, 1 << 20}
                   : std::vector<std::int64_t>{61, 400, 1 << 20};
    for (const std::int64_t partBytes : sizes) {
      EXPECT_EQ(Joined(path, partBytes, 1 + seed % 4, options), whole)
          << "seed " << seed << ", parts of " << partBytes;
    }
    if (testing::Test::HasFailure()) return;
  }
}

// The shapes that threads are most likely to get wrong give the records of
// the whole log, for parts of 1 to 97 bytes, taken one at a time and in
// batches: a line longer than many parts (a stretch of NUL bytes a crash
// left, at the start, in the middle or at the end), a closing line longer
// than many parts, many empty lines, no closing line at all, and lines of
// exactly a part.
TEST_F(LogPool, OddShapesGiveTheRecordsOfTheWholeLog) {
  TLogMaker maker(7, false);
  const std::string log = maker.Log();
  const std::string half = log.substr(0, log.find("\r\n", log.size() / 2) + 2);
  const std::string rest = log.substr(half.size());
  const std::string nul(20000, '\0');
  const std::string closing = std::string(kClosing) + std::string(5000, 'x') + "\r\n";
  struct TShape {
    const char* name;
    std::string text;
  };
  std::vector<TShape> shapes = {
      {"NUL stretch at the start", nul + log},
      {"NUL stretch in the middle", half + nul + rest},
      {"NUL stretch at the end", log + nul},
      {"one huge line", half + std::string(20000, 'x') + "\r\n" + rest},
      {"a closing line longer than many parts", half + closing + rest + closing},
      {"empty lines", std::string(3000, '\n') + half + std::string(2000, '\r') + rest +
                          std::string(1000, '\r') + std::string(1000, '\n')},
      {"CR LF only",
       [] {
         std::string t;
         for (int i = 0; i < 2000; ++i) t += "\r\n";
         return t;
       }()},
      {"no closing line", std::string(kClosing).substr(0, 30) + "\r\n" + std::string(9000, 'y')},
      {"a closing line at the very end, unended", log + kClosing},
  };
  // Lines of exactly a part: every line, its CR LF included, 61 bytes.
  {
    std::string exact;
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = log.find("\r\n", at);
      if (end == std::string::npos) break;
      std::string line = log.substr(at, end - at);
      line.resize(59, ' ');
      exact += line + "\r\n";
      at = end + 2;
    }
    shapes.push_back({"lines of exactly a part", exact});
  }
  for (const TShape& shape : shapes) {
    const std::string& path = Write(shape.text);
    const std::vector<std::string> whole = Whole(shape.text);
    for (const std::int64_t partBytes : {1, 2, 3, 5, 7, 13, 23, 61, 97, 4096}) {
      for (const std::int64_t batchBytes : {std::int64_t{1}, std::int64_t{500}, kBatchBytes}) {
        EXPECT_EQ(Joined(path, partBytes, 3, {}, batchBytes), whole)
            << shape.name << ", parts of " << partBytes << ", batches of " << batchBytes;
      }
    }
    if (testing::Test::HasFailure()) return;
  }
}

// The flags of a call line reach the first sessions of every part after it,
// up to the next call line.
TEST_F(LogPool, ACallLineReachesThePartsAfterIt) {
  std::string log = "  09 Nov 2003 09:00:00 Dialling 2:5020/1\r\n";
  for (int i = 0; i < 40; ++i) {
    if (i == 20) log += "  09 Nov 2003 09:30:00 Answering call\r\n";
    log +=
        "  09 Nov 2003 10:00:00 CONNECT 33600\r\n"
        "  09 Nov 2003 10:00:00    Address : 2:5020/" +
        std::to_string(i) + "\r\n" + std::string(kClosing) + "\r\n";
  }
  const std::vector<std::string> joined = Joined(Write(log), 64, 4);
  ASSERT_EQ(joined, Whole(log));
  ASSERT_EQ(joined.size(), 40u);
  for (std::size_t i = 0; i < joined.size(); ++i) {
    const record::THistRec rec =
        record::DecodeHistRec(reinterpret_cast<const unsigned char*>(joined[i].data()));
    EXPECT_EQ(rec.Flags, i < 20 ? record::hfOutgoing : record::hfIncoming) << "session " << i;
  }
}

// A log that is not there fails to open, as a reader of it would.
TEST_F(LogPool, ALogThatCannotBeOpenedRaisesWhenItsPartsAreAsked) {
  TLogPool pool({"no/such/dir/a.log"}, {}, 2);
  EXPECT_THROW(pool.Parts(0), platform::EOSError);
}

// A log whose reading fails gives the records before the failure, then the
// failure, as one reader of it does: a compressed log cut short, large
// enough that sessions come before the cut, on one thread and on several.
TEST_F(LogPool, ALogThatFailsGivesWhatOneReaderGivesBeforeTheFailure) {
  std::string log;
  for (int i = 0; log.size() < 3 * io::TFileLineReader::kChunkBytes; ++i) {
    log +=
        "  09 Nov 2003 10:00:00 CONNECT 33600\r\n"
        "  09 Nov 2003 10:00:00    Address : 2:5020/" +
        std::to_string(i % 30000) + "\r\n" + std::string(kClosing) + "\r\n";
  }
  const std::string packed = kelvo_tests::Gzip(log);
  const std::string& path = Write(packed.substr(0, packed.size() * 2 / 3));
  TImages one;
  try {
    io::TReadBuffer memory;
    io::TFileLineReader reader(path, &memory, io::TFileLineReader::kChunkBytes,
                               io::TFileBytes::Decompressed);
    TReaderSource source(reader);
    ParseSessions(source, {}, one);
    ADD_FAILURE() << "the log cut short is read whole";
  } catch (...) {
    one.images.push_back("error: " + ErrorMessage(std::current_exception()));
  }
  ASSERT_GT(one.images.size(), 1000u) << one.images.back();
  for (const unsigned threads : {1u, 3u}) {
    EXPECT_EQ(Joined(path, kPartBytes, threads), one.images) << threads << " threads";
  }
}

}  // namespace
}  // namespace converter
