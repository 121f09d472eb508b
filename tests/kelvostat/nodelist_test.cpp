/*
 * Checks that nodelist text becomes entries found by zone, net and node, and that malformed lines
 * are counted and reported without stopping the read. Text goes to a NodelistReader through Feed,
 * in one piece or many, and Finish then gives the TNodelist that the tests question. One sample
 * text serves several tests, so a line added to it moves the expected line numbers, counts and
 * table rows.
 */
#include "kelvostat/nodelist.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvostat {
namespace {

// A nodelist's whole text read at once.
TNodelist Parse(std::string_view text, Charset charset = Charset::kCp437,
                TNodelist::Keep keep = TNodelist::Keep::kAll) {
  // Finish comes after the last Feed, since a last line without a line end can only be known
  // complete then.
  NodelistReader reader(charset, keep);
  reader.Feed(text);
  return reader.Finish();
}

// A small nodelist of every keyword, both line ends, a comment, malformed
// lines and the Ctrl-Z that ends a nodelist file.
constexpr std::string_view kNodelist =
    ";A Sample nodelist for Friday, December 24, 2026 -- Day number 358 : 12345\r\n"
    ";\r\n"
    "Zone,2,Europe_Zone,Europe,Zone_Coordinator,-Unpublished-,300,CM\r\n"
    "Region,50,Russia,Moscow,Region_Coordinator,7-095-555-0000,9600,CM,XA\r\n"
    "Host,5020,Moscow_Net,Moscow,Net_Coordinator,7-095-555-0001,9600,CM\n"
    ",52,Kelvo_Station,Moscow,Ivan_Petrov,7-095-555-0052,33600,CM,XA,IBN\r\n"
    "Hub,100,Hub_One,Moscow,Hub_Sysop,-Unpublished-,300,IBN\n"
    "Pvt,1234,Private_Point,Moscow,Anna_Sidorova,-Unpublished-,300\r\n"
    "Hold,77,Held_Node,Tver,Held_Sysop,-Unpublished-,300\r\n"
    "Down,78,Down_Node,Tver,Down_Sysop,-Unpublished-,300\r\n"
    "Bogus,79,Unknown_Keyword,Tver,Someone,-Unpublished-,300\r\n"
    ",80,Too_Few_Fields,Tver\r\n"
    ",eighty,Not_A_Number,Tver,Someone,-Unpublished-,300\r\n"
    ",70000,Out_Of_Range,Tver,Someone,-Unpublished-,300\r\n"
    "Host,5030,Other_Net,Tver,Other_Coordinator,-Unpublished-,300\r\n"
    ",15,Last_Node,Tver,Last_Sysop,-Unpublished-,300\r\n"
    "\x1A";

TEST(Nodelist, EntriesByAddressFromEveryKeyword) {
  const TNodelist list = Parse(kNodelist);
  // A Zone line also opens a net of its own number, so Zone,2 is found as 2:2/0, and Region,50 and
  // Host,5020 as node 0 of their nets. Lines without a keyword, and Hub, Pvt, Hold and Down lines,
  // are nodes of the net last opened. Underscores come out as blanks.
  const struct {
    std::uint16_t zone, net, node;
    const char* name;
    const char* location;
    const char* sysop;
  } cases[] = {
      {2, 2, 0, "Europe Zone", "Europe", "Zone Coordinator"},
      {2, 50, 0, "Russia", "Moscow", "Region Coordinator"},
      {2, 5020, 0, "Moscow Net", "Moscow", "Net Coordinator"},
      {2, 5020, 52, "Kelvo Station", "Moscow", "Ivan Petrov"},
      {2, 5020, 100, "Hub One", "Moscow", "Hub Sysop"},
      {2, 5020, 1234, "Private Point", "Moscow", "Anna Sidorova"},
      {2, 5020, 77, "Held Node", "Tver", "Held Sysop"},
      {2, 5020, 78, "Down Node", "Tver", "Down Sysop"},
      {2, 5030, 0, "Other Net", "Tver", "Other Coordinator"},
      {2, 5030, 15, "Last Node", "Tver", "Last Sysop"},
  };
  for (const auto& c : cases) {
    const NodelistEntry* entry = list.Find(c.zone, c.net, c.node);
    ASSERT_NE(entry, nullptr) << c.zone << ":" << c.net << "/" << c.node;
    EXPECT_EQ(entry->Name, c.name);
    EXPECT_EQ(entry->Location, c.location);
    EXPECT_EQ(entry->Sysop, c.sysop);
  }
  // An equal size shows that no malformed line slipped in as an additional entry under some other
  // address.
  EXPECT_EQ(list.Size(), std::size(cases));
  // Unknown addresses, and the lines that were no entries.
  EXPECT_EQ(list.Find(2, 5020, 79), nullptr);
  EXPECT_EQ(list.Find(2, 5020, 80), nullptr);
  EXPECT_EQ(list.Find(1, 5020, 52), nullptr);
  // Node 52 stands under Host,5020, and the later Host line must not carry it over into net 5030.
  EXPECT_EQ(list.Find(2, 5030, 52), nullptr);
  // Comment lines and the closing Ctrl-Z are not counted as skipped, only the four malformed
  // entries.
  EXPECT_EQ(list.Skipped(), 4u);
}

TEST(Nodelist, NodesBeforeAnyZoneAreMalformed) {
  const TNodelist list = Parse(
      "Host,5020,Net,Moscow,Coordinator,-Unpublished-,300\n"
      ",52,Node,Moscow,Sysop,-Unpublished-,300\n"
      "Zone,2,Europe,Europe,Coordinator,-Unpublished-,300\n"
      ",52,Zone_Node,Europe,Sysop,-Unpublished-,300");
  // The Host line itself needs a zone, so it is skipped along with the node below it.
  EXPECT_EQ(list.Skipped(), 2u);
  // With no Host after the Zone line, the node belongs to net 2 of zone 2. Its line has no line
  // end and must still be read.
  ASSERT_NE(list.Find(2, 2, 52), nullptr);
  EXPECT_EQ(list.Find(2, 2, 52)->Name, "Zone Node");
  EXPECT_EQ(Parse("").Size(), 0u);
}

// The first malformed lines are told by number, so that a sysop finds them;
// the rest only counted.
TEST(Nodelist, MalformedLinesAreNamedByLine) {
  const TNodelist list = Parse(kNodelist);
  ASSERT_EQ(list.Faults().size(), 4u);
  // Line numbers start at 1 and include the comment lines, so the two at the top put the Bogus
  // line at 11. An empty keyword counts as a field: ,80,Too_Few_Fields,Tver has four.
  const NodelistFault want[] = {
      {11, "unknown keyword Bogus"},
      {12, "4 fields where an entry has at least 7"},
      {13, "no number from 0 to 65535: eighty"},
      {14, "no number from 0 to 65535: 70000"},
  };
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(list.Faults()[i].Line, want[i].Line);
    EXPECT_EQ(list.Faults()[i].What, want[i].What);
  }
  std::string many = "Zone,2,Z,Z,Z,Z,300\n";
  for (int i = 0; i < 9; ++i) many += "Hubb,1,N,L,S,P,300\n";
  const TNodelist nine = Parse(many);
  EXPECT_EQ(nine.Skipped(), 9u);
  EXPECT_EQ(nine.Faults().size(), TNodelist::kFaultsTold);
  EXPECT_EQ(nine.Faults().back().Line, TNodelist::kFaultsTold + 1);
}

// Bytes fed one at a time read as the whole text does; a line of any length
// keeps only its start, and what comes after it is read as usual.
TEST(Nodelist, ReadInPiecesAndLongLinesKeepLittle) {
  NodelistReader reader(Charset::kCp437, TNodelist::Keep::kAll);
  // Each view covers only the loop's own copy of one byte, so the reader has to store an
  // unfinished line itself. Line ends of two bytes are split between calls as well.
  for (const char c : kNodelist) reader.Feed(std::string_view(&c, 1));
  const TNodelist pieces = reader.Finish();
  const TNodelist whole = Parse(kNodelist);
  EXPECT_EQ(pieces.Size(), whole.Size());
  EXPECT_EQ(pieces.Skipped(), whole.Skipped());
  ASSERT_NE(pieces.Find(2, 5030, 15), nullptr);
  EXPECT_EQ(pieces.Find(2, 5030, 15)->Sysop, "Last Sysop");

  // Length alone is no fault: the megabyte of flags comes after the speed, so that entry stands.
  // The junk line has no comma at all and passes the limit before any speed, so it is the one
  // fault.
  const std::string flags(1 << 20, 'X');
  const std::string junk(1 << 20, 'j');
  const TNodelist list = Parse("Zone,2,Z,Z,Z,Z,300\n,5,Long,L,S,P,300," + flags + "\n" + junk +
                               "\n,6,After,L,S,P,300");
  ASSERT_NE(list.Find(2, 2, 5), nullptr);
  EXPECT_EQ(list.Find(2, 2, 5)->Name, "Long");
  ASSERT_NE(list.Find(2, 2, 6), nullptr);
  ASSERT_EQ(list.Faults().size(), 1u);
  EXPECT_EQ(list.Faults()[0].Line, 3u);
  EXPECT_EQ(list.Faults()[0].What, "longer than 4096 bytes before its speed");
}

// Names are read into UTF-8 from the nodelist's code page; with the name
// only kept, the location and the sysop are left empty.
TEST(Nodelist, NamesInTheirCodePage) {
  // A hex escape takes in every hex digit that follows it, so a letter from a to f put directly
  // after one of these would change the byte. Here a backslash or a comma ends each.
  const std::string text =
      "Zone,2,Z,Z,Z,Z,300\n"
      ",1,\x8C\xAE\xE1\xAA\xA2\xA0,\x92\xA2\xA5\xE0\xEC,\x88\xA2\xA0\xAD,P,300\n";
  const TNodelist cp866 = Parse(text, Charset::kCp866);
  ASSERT_NE(cp866.Find(2, 2, 1), nullptr);
  EXPECT_EQ(cp866.Find(2, 2, 1)->Name, "\u041c\u043e\u0441\u043a\u0432\u0430");
  EXPECT_EQ(cp866.Find(2, 2, 1)->Location, "\u0422\u0432\u0435\u0440\u044c");
  const TNodelist cp437 = Parse(text, Charset::kCp437, TNodelist::Keep::kName);
  EXPECT_EQ(cp437.Find(2, 2, 1)->Name, "\u00ee\u00ab\u00df\u00ac\u00f3\u00e1");
  EXPECT_EQ(cp437.Find(2, 2, 1)->Location, "");
  EXPECT_EQ(cp437.Find(2, 2, 1)->Sysop, "");
}

}  // namespace
}  // namespace kelvostat
