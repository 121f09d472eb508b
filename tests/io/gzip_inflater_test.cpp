#include "io/gzip_inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/common/gzip_bytes.h"

namespace io {
namespace {

// Compressed bytes given at most `piece` at a time, or, `ragged`, in reads of
// 1 to `piece` bytes as a pipe gives what it has.
class TPieces : public TCompressedInput {
 public:
  TPieces(const std::string& bytes, std::size_t piece, bool ragged = false)
      : bytes_(bytes), piece_(piece), ragged_(ragged) {}
  std::size_t Read(unsigned char* buffer, std::size_t length) override {
    const std::size_t most = ragged_ ? 1 + reads_++ * 7919 % piece_ : piece_;
    const std::size_t n = std::min({length, most, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  std::size_t piece_;
  bool ragged_;
  std::size_t reads_ = 0;
  std::size_t at_ = 0;
};

// The text an engine gives, and the error that stopped it, if one did.
struct TInflated {
  std::string text;
  std::string error;
  bool operator==(const TInflated&) const = default;
};

// The engine's text and error for `bytes` read `piece` bytes at a time, taken
// in reads of `reads`; with `ahead`, that many blocks of at least a kilobyte
// decompressed ahead on a thread.
TInflated Inflate(TInflateEngine engine, const std::string& bytes, std::size_t piece,
                  std::size_t reads, std::size_t ahead = 0, bool ragged = false) {
  TPieces input(bytes, piece, ragged);
  TInflated result;
  try {
    TGzipInflater inflater(input, piece, engine);
    if (ahead > 0) inflater.DecompressAhead(std::max<std::size_t>(piece, 1000), ahead);
    std::vector<char> out(reads);
    while (!inflater.Finished()) {
      const std::size_t got = inflater.Read(out.data(), out.size());
      result.text.append(out.data(), got);
    }
  } catch (const platform::Exception& e) {
    result.error = e.Message();
  }
  return result;
}

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (const int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

// A gzip member with the header's optional fields, as a writer other than
// gzip may make it: extra field, name, comment and the header's check sum.
std::string MemberWithFields(const std::string& text, bool rightHeaderCrc) {
  const std::string plain = kelvo_tests::Gzip(text);
  std::string header = Bytes({0x1F, 0x8B, 8, 0x02 | 0x04 | 0x08 | 0x10, 1, 2, 3, 4, 0, 3});
  header += Bytes({3, 0, 'a', 'b', 'c'}) + "name.log" + std::string(1, '\0') + "a comment" +
            std::string(1, '\0');
  const uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
  const unsigned check = static_cast<unsigned>(crc & 0xFFFFU) ^ (rightHeaderCrc ? 0U : 1U);
  header += Bytes({static_cast<int>(check & 0xFF), static_cast<int>(check >> 8)});
  return header + plain.substr(10);
}

// The text as a zlib stream, which zlib also reads after a gzip member.
std::string ZlibStream(const std::string& text) {
  std::string out(compressBound(static_cast<uLong>(text.size())), '\0');
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())),
            Z_OK);
  out.resize(size);
  return out;
}

std::string LogText(std::size_t lines, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t k = 0; k < lines; ++k) {
    text += "  09 Nov 2003 12:" + std::to_string(random() % 60) + ":00  Session with 2:5020/" +
            std::to_string(random() % 9999) + "\r\n";
  }
  return text;
}

// Every engine of this build gives what zlib's gives: the same text, or the
// same error, for whole, cut and damaged inputs. Each gives the same text
// before an error however the input comes and the reads are cut, and the
// same decompressing ahead on a thread as in its reads.
TEST(GzipInflater, EveryEngineGivesWhatZlibGives) {
  const std::string text = LogText(3000, 1);
  const std::string member = kelvo_tests::Gzip(text);
  std::string flipped = member;
  flipped[member.size() / 2] = static_cast<char>(flipped[member.size() / 2] ^ 0x40);
  std::string badCrc = member;
  badCrc[member.size() - 6] = static_cast<char>(badCrc[member.size() - 6] ^ 1);
  std::string badLength = member;
  badLength[member.size() - 2] = static_cast<char>(badLength[member.size() - 2] ^ 1);
  std::string reserved = member;
  reserved[3] = static_cast<char>(0x20);
  std::string notDeflate = member;
  notDeflate[2] = 7;
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"one member", member},
      {"members back to back", kelvo_tests::Members(text, {1, 500, 70000})},
      {"empty members", kelvo_tests::Gzip("") + kelvo_tests::Gzip("") + member},
      {"incompressible text", kelvo_tests::Gzip(std::string(20000, '\xFF') + LogText(10, 2))},
      {"header fields", MemberWithFields(text, true)},
      {"a wrong header check sum", MemberWithFields(text, false)},
      {"a zlib stream after the member", member + ZlibStream("more\r\n")},
      {"a zlib stream with a dictionary after the member",
       member + Bytes({0x78, 0xBB, 0, 0, 0, 1, 3})},
      {"a damaged byte", flipped},
      {"a wrong check sum", badCrc},
      {"a wrong length", badLength},
      {"reserved flags", reserved},
      {"not deflate", notDeflate},
      {"one byte after the member", member + Bytes({0x1F})},
      {"the magic after the member", member + Bytes({0x1F, 0x8B})},
      {"zeros after the member", member + std::string(16, '\0')},
      {"text after the member", member + "garbage"},
      {"the magic alone", Bytes({0x1F, 0x8B})},
      {"nothing", ""},
  };
  for (const auto& c : kCases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{1} << 18}) {
      for (const std::size_t reads : {std::size_t{1}, std::size_t{777}, std::size_t{1} << 20}) {
        if (piece == 1 && reads == 1 && c.bytes.size() > 5000) continue;
        const TInflated zlib = Inflate(TInflateEngine::kZlib, c.bytes, piece, reads);
        for (const TInflateEngine engine : {TInflateEngine::kZlib, TInflateEngine::kIsal}) {
          if (!HasInflateEngine(engine)) continue;
          const TInflated whole =
              Inflate(engine, c.bytes, std::size_t{1} << 18, std::size_t{1} << 20);
          const TInflated read = Inflate(engine, c.bytes, piece, reads);
          const std::string where = std::string(c.name) + ", " + InflateEngineName(engine) +
                                    ", pieces of " + std::to_string(piece) + ", reads of " +
                                    std::to_string(reads);
          EXPECT_EQ(read, whole) << where;
          EXPECT_EQ(Inflate(engine, c.bytes, piece, reads, 3), whole) << where << ", ahead";
          EXPECT_EQ(read.error, zlib.error) << where;
          if (zlib.error.empty()) {
            EXPECT_EQ(read.text, zlib.text) << where;
          }
        }
      }
    }
  }
}

// Damage anywhere in a member: each engine gives the same text and error
// whether its input comes in whole pieces or as a pipe gives it, however the
// reads are cut, and decompressing ahead.
TEST(GzipInflater, DamageIsFoundAtTheSameByteHoweverTheBytesCome) {
  const std::string member = kelvo_tests::Gzip(LogText(3000, 4));
  for (std::size_t at = 10; at + 8 < member.size(); at += member.size() / 150) {
    std::string bytes = member;
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << at % 8));
    for (const TInflateEngine engine : {TInflateEngine::kZlib, TInflateEngine::kIsal}) {
      if (!HasInflateEngine(engine)) continue;
      for (const std::size_t piece : {std::size_t{13}, std::size_t{64}, std::size_t{4096}}) {
        const TInflated steady = Inflate(engine, bytes, piece, std::size_t{1} << 20);
        const std::string where = InflateEngineName(engine) + ", byte " + std::to_string(at) +
                                  " damaged, pieces of " + std::to_string(piece);
        EXPECT_EQ(Inflate(engine, bytes, piece, std::size_t{1} << 20, 0, true), steady) << where;
        EXPECT_EQ(Inflate(engine, bytes, piece, 777, 0, true), steady) << where;
        EXPECT_EQ(Inflate(engine, bytes, piece, 100, 3, true), steady) << where << ", ahead";
      }
    }
  }
}

// Members cut after every byte: cut short but where one ends, and the
// same text or error from every engine.
TEST(GzipInflater, EveryEngineStopsWhereZlibStopsOnACutMember) {
  const std::string first = MemberWithFields(LogText(40, 3), true);
  const std::string member = first + ZlibStream("x");
  for (std::size_t cut = 0; cut <= member.size(); ++cut) {
    const std::string bytes = member.substr(0, cut);
    const TInflated zlib = Inflate(TInflateEngine::kZlib, bytes, 7, 100);
    if (cut != first.size() && cut != member.size()) {
      EXPECT_EQ(zlib.error, TGzipInflater::kCutShort) << cut;
    }
    // All the text before the cut is given, however the reads go.
    EXPECT_EQ(Inflate(TInflateEngine::kZlib, bytes, 1, 3), zlib) << "cut at " << cut;
    EXPECT_EQ(Inflate(TInflateEngine::kZlib, bytes, 7, 100, 2), zlib) << "cut at " << cut;
    if (!HasInflateEngine(TInflateEngine::kIsal)) continue;
    EXPECT_EQ(Inflate(TInflateEngine::kIsal, bytes, 7, 100), zlib) << "cut at " << cut;
  }
}

TEST(GzipInflater, TheDefaultIsTheFastestEngineBuilt) {
  EXPECT_TRUE(HasInflateEngine(TInflateEngine::kZlib));
  EXPECT_EQ(DefaultInflateEngine(), HasInflateEngine(TInflateEngine::kIsal)
                                        ? TInflateEngine::kIsal
                                        : TInflateEngine::kZlib);
  EXPECT_EQ(InflateEngineName(TInflateEngine::kZlib).rfind("zlib ", 0), 0U);
}

}  // namespace
}  // namespace io
