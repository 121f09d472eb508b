// Which records a command takes: by address, by day and by flags.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "record/hist_rec.h"

namespace kelvostat {

// An address pattern, zone:net/node or zone:net/node.point, each field a
// number or "*" for any number. A pattern without a point means point 0, as
// an address without a point does: 2:5020/* is every node of net 5020, and
// 2:5020/*.* takes their points as well. An @domain after the address, as
// the logs write it (2:5020/52@fidonet), is passed over: the record has none.
class NodePattern {
 public:
  // Nothing for text that is no such pattern.
  static std::optional<NodePattern> Parse(std::string_view text) noexcept;

  bool Matches(const record::THistRec& rec) const noexcept {
    return Field(zone_, rec.Zone) && Field(net_, rec.Net) && Field(node_, rec.Node) &&
           Field(point_, rec.Point);
  }

 private:
  // A number, or -1 for any.
  static bool Field(std::int32_t want, std::uint16_t have) noexcept {
    return want < 0 || want == have;
  }
  std::int32_t zone_ = -1;
  std::int32_t net_ = -1;
  std::int32_t node_ = -1;
  std::int32_t point_ = 0;
};

struct RecordFilter {
  // A record passes when it matches any of the patterns; all pass when there
  // are none.
  std::vector<NodePattern> Nodes;
  // Start times from FromTime up to, not including, ToTime.
  std::int64_t FromTime = std::numeric_limits<std::int64_t>::min();
  std::int64_t ToTime = std::numeric_limits<std::int64_t>::max();
  // Each pair narrows only when one of its two is chosen: both choose all.
  bool Incoming = false;
  bool Outgoing = false;
  bool Completed = false;
  bool Failed = false;

  bool Accepts(const record::THistRec& rec) const noexcept;
};

}  // namespace kelvostat
