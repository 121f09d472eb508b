// The texts a session line is tested for, found in one pass over the line.
//
// Every session rule asks whether a line contains one of a dozen fixed
// texts (those of session_texts.h with a TLineClass bit). Rather than search
// each line once per rule (and once per transfer line for every
// confirmation), a line is classified once, when it is read (line_scan.h):
// every text holds one of at most eight byte pairs at a known offset
// (text_pairs.h), and only where a pair stands are the texts compared. The
// result is exactly what a search for each text would give.
#pragma once

#include <cstdint>
#include <string_view>

#include "converter/texts/session_texts.h"

namespace converter {

// The texts of TLineClass the line contains, as bits, for a line on its own.
std::uint16_t ClassifyLine(std::string_view line) noexcept;

}  // namespace converter
