/*
 * Parses address patterns and tests records against a filter. Parse cuts the text at its
 * separators and hands the pieces to ParseField, whose -1 for "*" is what Matches later takes as
 * any number. Accepts applies the time, direction, completion and address tests in turn, and a
 * record must pass them all.
 */
#include "kelvostat/filter.h"

namespace kelvostat {
namespace {

// A number of 1 to 5 digits up to 65535, or "*" (-1); nothing otherwise.
std::optional<std::int32_t> ParseField(std::string_view text) noexcept {
  if (text == "*") return -1;
  // Five digits keep the value at 99999 or less, so it cannot overflow before the range test
  // below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return std::nullopt;
  return value;
}

// A domain as the logs write it after an address: letters, digits, '-',
// '_' and '.'.
bool IsDomain(std::string_view text) noexcept {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

}  // namespace

std::optional<NodePattern> NodePattern::Parse(std::string_view text) noexcept {
  // The record holds no domain, so a 5D address means its 4D one.
  if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
    // 2:5020/52@fidonet goes on as 2:5020/52, while an empty domain, as in 2:5020/52@, rejects the
    // whole text.
    if (!IsDomain(text.substr(at + 1))) return std::nullopt;
    text = text.substr(0, at);
  }
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
    return std::nullopt;
  }
  const std::size_t dot = text.find('.', slash);
  const std::size_t nodeEnd = dot == std::string_view::npos ? text.size() : dot;
  const auto zone = ParseField(text.substr(0, colon));
  const auto net = ParseField(text.substr(colon + 1, slash - colon - 1));
  const auto node = ParseField(text.substr(slash + 1, nodeEnd - slash - 1));
  // Without a dot the point is 0, but a dot with nothing after it hands ParseField an empty text,
  // which rejects the pattern.
  const auto point = dot == std::string_view::npos ? std::optional<std::int32_t>(0)
                                                   : ParseField(text.substr(dot + 1));
  if (!zone || !net || !node || !point) return std::nullopt;
  NodePattern pattern;
  pattern.zone_ = *zone;
  pattern.net_ = *net;
  pattern.node_ = *node;
  pattern.point_ = *point;
  return pattern;
}

bool RecordFilter::Accepts(const record::THistRec& rec) const noexcept {
  if (rec.StartTime < FromTime || rec.StartTime >= ToTime) return false;
  if (Incoming != Outgoing) {
    const std::uint16_t want = Incoming ? record::hfIncoming : record::hfOutgoing;
    if ((rec.Flags & want) == 0) return false;
  }
  if (Completed != Failed) {
    // The two differ here, so Completed alone tells which is wanted: with only Failed set it is
    // false, and records without hfCompleted pass.
    const bool completed = (rec.Flags & record::hfCompleted) != 0;
    if (completed != Completed) return false;
  }
  if (Nodes.empty()) return true;
  for (const NodePattern& pattern : Nodes) {
    if (pattern.Matches(rec)) return true;
  }
  return false;
}

}  // namespace kelvostat
