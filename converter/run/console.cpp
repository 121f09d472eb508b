/*
 * Sends the run's text to standard output, each write and flush passing through `Guarded`, which
 * alone decides what a failure does. Glyph text is converted first when UTF-8 is chosen; other
 * text goes out as it is. The settings and the failure flag are shared by the whole file.
 */
#include "converter/run/console.h"

#include "platform/errors.h"
#include "platform/platform.h"

namespace converter {
namespace {

bool glyphsAsUtf8 = false;
bool keepRunning = false;
bool consoleFailed = false;

// Runs one console operation under the rule of KeepRunningWithoutConsole.
template <class Op>
void Guarded(Op&& op) {
  if (consoleFailed) return;
  try {
    op();
  } catch (const platform::EInOutError&) {
    // Rethrown before the flag is set, so a failure at this stage leaves later operations still to
    // be tried.
    if (!keepRunning) throw;
    consoleFailed = true;
  }
}

// The glyphs the banner and the rules use.
std::string_view Utf8Of(unsigned char c) noexcept {
  switch (c) {
    case 0xB0:
      return "\u2591";  // light shade
    case 0xB3:
      return "\u2502";
    case 0xB4:
      return "\u2524";
    case 0xB8:
      return "\u2555";
    case 0xBE:
      return "\u255B";
    case 0xC3:
      return "\u251C";
    case 0xC4:
      return "\u2500";
    case 0xCD:
      return "\u2550";
    case 0xD4:
      return "\u2558";
    case 0xD5:
      return "\u2552";
    case 0xF9:
      return "\u2219";  // bullet operator
    default:
      // An empty view tells the caller to keep the byte as it is.
      return {};
  }
}

}  // namespace

void SetGlyphsAsUtf8(bool utf8) noexcept {
  glyphsAsUtf8 = utf8;
}

std::string Cp437GlyphsToUtf8(std::string_view cp437) {
  std::string out;
  // Each glyph above takes three UTF-8 bytes and other bytes stay single, so this is enough: 66
  // bytes of 0xC4 become 198.
  out.reserve(cp437.size() * 3);
  for (const char c : cp437) {
    const std::string_view glyph = Utf8Of(static_cast<unsigned char>(c));
    if (glyph.empty()) {
      out += c;
    } else {
      out += glyph;
    }
  }
  return out;
}

void KeepRunningWithoutConsole() noexcept {
  keepRunning = true;
}

bool ConsoleFailed() noexcept {
  return consoleFailed;
}

void WriteGlyphs(std::string_view cp437) {
  Guarded([cp437] {
    if (glyphsAsUtf8) {
      platform::WriteStdout(Cp437GlyphsToUtf8(cp437));
    } else {
      platform::WriteStdout(cp437);
    }
  });
}

void WriteText(std::string_view bytes) {
  Guarded([bytes] { platform::WriteStdout(bytes); });
}

void WriteFlushed(std::string_view bytes) {
  // One guarded step: a failed write skips the flush too.
  Guarded([bytes] {
    platform::WriteStdout(bytes);
    platform::FlushStdout();
  });
}

void FlushConsole() {
  Guarded([] { platform::FlushStdout(); });
}

}  // namespace converter
