// Writes the dictionary of the log targets to standard output: every text
// of the session rules, from their table, and the pieces of a log line the
// texts alone do not give. libFuzzer splices its entries into the inputs.
#include <cstdio>
#include <string_view>

#include "converter/texts/session_texts.h"

namespace {

// An entry as libFuzzer reads it: in quotes, a quote, a backslash and every
// byte outside printable ASCII written as \xHH.
void Entry(std::string_view bytes) {
  std::fputc('"', stdout);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126 || c == '"' || c == '\\') {
      std::printf("\\x%02x", b);
    } else {
      std::fputc(c, stdout);
    }
  }
  std::fputs("\"\n", stdout);
}

}  // namespace

int main() {
  std::puts("# The texts the session parser and the transfer accounting look for.");
  for (const converter::TSessionText& t : converter::texts::kSessionTexts) Entry(t.text);
  std::puts(
      "# Line ends, a timestamp, an address's domain, a transfer text's second name and size.");
  for (const std::string_view piece :
       {"\r\n", "\r", "\n", "  09 Nov 2003 15:22:01", "@fidonet", "' -> '", "' (1,000b)"}) {
    Entry(piece);
  }
  return std::ferror(stdout) != 0 ? 1 : 0;
}
