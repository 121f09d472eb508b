// The converter's console: the bytes of the run's texts on standard output.
//
// The frame and rule glyphs are code page 437 bytes. Where the console shows
// UTF-8 they are written as the same glyphs in UTF-8, so that the frame looks
// as drawn; file names and everything taken from a log pass through as bytes.
#pragma once

#include <string>
#include <string_view>

namespace converter {

// Chooses how glyph text is written for the rest of the run.
void SetGlyphsAsUtf8(bool utf8) noexcept;

// Until this is called, a console that fails raises the EInOutError of its
// failure. From then on a failure is remembered and the rest of the run's text
// is dropped: the run goes on without a console, and its exit code tells.
void KeepRunningWithoutConsole() noexcept;
// Whether the console has failed since KeepRunningWithoutConsole.
bool ConsoleFailed() noexcept;

// Writes a text that holds frame or rule glyphs (code page 437 bytes).
void WriteGlyphs(std::string_view cp437);
// Writes bytes unchanged.
void WriteText(std::string_view bytes);
// Writes bytes and flushes them, for a line that is still to be rewritten.
void WriteFlushed(std::string_view bytes);
// Pushes out whatever is still buffered.
void FlushConsole();

// The UTF-8 form of a code page 437 text, for the frame glyphs; other bytes
// are kept.
std::string Cp437GlyphsToUtf8(std::string_view cp437);

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace converter
