/*
 * Decides whether an output may be written at a name, answering with the message to show, or with
 * an empty text for consent. Each refusal function asks for the kind of whatever stands there,
 * settles missing files, devices and other kinds by that alone, and looks into the contents of a
 * regular file only. For a page, the inputs and the nodelist are compared with the name before
 * that.
 */
#include "kelvostat/output_refusals.h"

#include "platform/errors.h"
#include "platform/platform.h"
#include "record/looks_like_binary_log.h"

namespace kelvostat {
namespace {

std::string NotAPlainFile(const std::string& name) {
  return "The output file is not a plain file: " + name;
}

}  // namespace

std::string BinaryLogOutputRefusal(const std::string& name, Devices devices) {
  const platform::FileFacts facts = platform::FactsOfFile(name);
  switch (facts.Kind) {
    case platform::FileKind::Missing:
      return {};
    case platform::FileKind::CharDevice:
      return devices == Devices::kWritten ? std::string() : NotAPlainFile(name);
    case platform::FileKind::Other:
      // A directory cannot be written, and a FIFO would be replaced by the
      // new file's rename.
      return NotAPlainFile(name);
    case platform::FileKind::Regular:
      break;
  }
  if (!record::PlainFileLooksLikeBinaryLog(name, facts.Size)) {
    return record::NotABinaryLogOutputMessage(name);
  }
  return {};
}

bool LooksLikeHtmlPage(std::string_view head) noexcept {
  // substr stops at the end of the view, so a head shorter than three bytes just compares unequal.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' ||
                           head[0] == '\n' || head[0] == '\f')) {
    head.remove_prefix(1);
  }
  constexpr std::string_view kDoctype = "<!doctype html";
  if (head.size() < kDoctype.size()) return false;
  for (std::size_t k = 0; k < kDoctype.size(); ++k) {
    char c = head[k];
    // Lowers ASCII letters only, whatever the locale, so kDoctype itself must stay in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kDoctype[k]) return false;
  }
  return true;
}

std::string PageOutputRefusal(const std::string& name, const std::vector<std::string>& inputs,
                              const std::string& nodelist) {
  // Compared first, because the checks further down would pass an input that is empty, a device or
  // itself an HTML page.
  for (const std::string& input : inputs) {
    if (input != "-" && platform::IsSameFile(input, name)) {
      return "The output file is one of the binary logs: " + name;
    }
  }
  if (!nodelist.empty() && platform::IsSameFile(nodelist, name)) {
    return "The output file is the nodelist: " + name;
  }
  const platform::FileFacts facts = platform::FactsOfFile(name);
  switch (facts.Kind) {
    case platform::FileKind::Missing:
    case platform::FileKind::CharDevice:
      return {};
    case platform::FileKind::Other:
      return NotAPlainFile(name);
    case platform::FileKind::Regular:
      break;
  }
  // An empty file has nothing to lose.
  if (facts.Size == 0) return {};
  // The white space before the doctype is hardly more than a few lines.
  constexpr std::size_t kHeadBytes = 1024;
  std::string head;
  try {
    head = platform::ReadFileHead(name, kHeadBytes);
  } catch (const platform::EOSError&) {
    // A file that cannot be read is not judged; writing it decides.
    return {};
  }
  // The doctype's fourteen characters must end within the bytes read: after a byte-order mark, up
  // to 1007 bytes of white space leave room for them.
  if (!LooksLikeHtmlPage(head)) return "The output file is not an HTML page: " + name;
  return {};
}

}  // namespace kelvostat
