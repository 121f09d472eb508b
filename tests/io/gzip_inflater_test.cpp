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

// Compressed bytes given at most `piece` at a time.
class TPieces : public TCompressedInput {
 public:
  TPieces(const std::string& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t Read(unsigned char* buffer, std::size_t length) override {
    const std::size_t n = std::min({length, piece_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// The text an engine gives, or the error that stopped it.
struct TInflated {
  std::string text;
  std::string error;
  bool operator==(const TInflated&) const = default;
};

TInflated Inflate(TInflateEngine engine, const std::string& bytes, std::size_t piece,
                  std::size_t reads) {
  TPieces input(bytes, piece);
  TInflated result;
  try {
    TGzipInflater inflater(input, piece, engine);
    std::vector<char> out(reads);
    for (;;) {
      const std::size_t got = inflater.Read(out.data(), out.size());
      result.text.append(out.data(), got);
      if (got < out.size()) break;
    }
  } catch (const platform::Exception& e) {
    // What was given before an error depends on the engine's steps.
    return {"", e.Message()};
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
// same error, for whole, cut and damaged inputs, read in any pieces.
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
        for (const TInflateEngine engine : {TInflateEngine::kIsal}) {
          if (!HasInflateEngine(engine)) continue;
          EXPECT_EQ(Inflate(engine, c.bytes, piece, reads), zlib)
              << c.name << ", " << InflateEngineName(engine) << ", pieces of " << piece
              << ", reads of " << reads;
        }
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
