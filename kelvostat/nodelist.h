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
//
// A nodelist is written in an 8-bit code page (CP866 in Russian nets, CP437
// elsewhere): its texts are read into UTF-8 as they come, and only what the
// caller keeps is held, so that memory goes by the names, not by the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelvostat/charset.h"

namespace kelvostat {

struct NodelistEntry {
  // UTF-8, control characters as the nodelist has them: each output makes
  // them safe in its own way.
  std::string Name;
  std::string Location;
  std::string Sysop;
};

// A line that is no entry: its number from 1 and what is wrong with it.
struct NodelistFault {
  std::uint64_t Line = 0;
  std::string What;
};

class TNodelist {
 public:
  // What the entries keep: the name only, or the location and the sysop too.
  enum class Keep { kName, kAll };
  // The faults told by line; the rest are only counted.
  static constexpr std::size_t kFaultsTold = 5;

  // The entry of a node, or null when the nodelist does not hold it. A
  // point is its node's: the caller asks for the node.
  const NodelistEntry* Find(std::uint16_t zone, std::uint16_t net,
                            std::uint16_t node) const noexcept;

  std::size_t Size() const noexcept { return entries_.size(); }
  // The lines passed over as malformed, and the first of them.
  std::size_t Skipped() const noexcept { return skipped_; }
  const std::vector<NodelistFault>& Faults() const noexcept { return faults_; }

 private:
  static std::uint64_t Key(std::uint16_t zone, std::uint16_t net, std::uint16_t node) noexcept {
    return (std::uint64_t{zone} << 32) | (std::uint64_t{net} << 16) | node;
  }
  friend class NodelistReader;
  void Fault(std::uint64_t line, std::string what);

  std::unordered_map<std::uint64_t, NodelistEntry> entries_;
  std::size_t skipped_ = 0;
  std::vector<NodelistFault> faults_;
};

// Reads a nodelist a piece at a time: Feed the bytes as they come, in
// pieces of any size, then Finish. A line that is no entry (too few fields,
// an unknown keyword, a number that is none, a node before any zone) is
// passed over and counted, the first kFaultsTold with their line.
class NodelistReader {
 public:
  NodelistReader(Charset charset, TNodelist::Keep keep) : charset_(charset), keep_(keep) {}
  void Feed(std::string_view bytes);
  TNodelist Finish();

 private:
  void EndLine();
  Charset charset_;
  TNodelist::Keep keep_;
  TNodelist list_;
  // The line so far, up to the comma before its speed: the fields after
  // that are never needed, however long the line.
  std::string line_;
  std::size_t commas_ = 0;
  bool lineFull_ = false;
  std::uint64_t lineNumber_ = 0;
  bool haveZone_ = false;
  std::uint16_t zone_ = 0;
  std::uint16_t net_ = 0;
};

}  // namespace kelvostat
