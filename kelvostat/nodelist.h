// The systems of a FidoNet nodelist, by address: the names a sysop knows
// his links by.
//
// The nodelist's standard text form: one entry a line, its fields separated
// by commas, underscores standing for blanks:
//
//   keyword,number,name,location,sysop,phone,speed[,flags...]
//
// "Zone", "Region" and "Host" lines open a zone, a region or a net (their
// number is the net of the lines after them, and a Zone's is the zone too)
// and are that net's node 0; "Hub", "Pvt", "Hold", "Down" and an empty
// keyword are nodes of the net opened last. Lines starting with ";" are
// comments. Lines end in CR LF or LF; a Ctrl-Z may end the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvostat {

struct NodelistEntry {
  std::string Name;
  std::string Location;
  std::string Sysop;
};

class TNodelist {
 public:
  // Reads a nodelist's text. A line that is no entry (too few fields, an
  // unknown keyword, a number that is none, a node before any zone) is
  // passed over and counted.
  static TNodelist Parse(std::string_view text);

  // The entry of a node, or null when the nodelist does not hold it. A
  // point is its node's: the caller asks for the node.
  const NodelistEntry* Find(std::uint16_t zone, std::uint16_t net,
                            std::uint16_t node) const noexcept;

  std::size_t Size() const noexcept { return entries_.size(); }
  // The lines passed over as malformed.
  std::size_t Skipped() const noexcept { return skipped_; }

 private:
  static std::uint64_t Key(std::uint16_t zone, std::uint16_t net, std::uint16_t node) noexcept {
    return (std::uint64_t{zone} << 32) | (std::uint64_t{net} << 16) | node;
  }

  std::unordered_map<std::uint64_t, NodelistEntry> entries_;
  std::size_t skipped_ = 0;
};

}  // namespace kelvostat
