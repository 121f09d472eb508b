#include "support/string_coll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

using namespace std::string_literals;
using support::AddStr;
using support::CompareByteStr;
using support::EmptyStrItem;
using support::GetStr;
using support::TStringColl;

std::string* Cell(const support::TColl& c, int32_t i) {
  return static_cast<std::string*>(c.ItemAt(i));
}

TEST(StringCollTest, AddStrAppendsInOrderAndSharesTheEmptyCell) {
  const std::string* empty = EmptyStrItem();
  {
    TStringColl c;
    AddStr(c, "b");
    AddStr(c, "a");
    AddStr(c, "");
    AddStr(c, "b");
    AddStr(c, "x\0y"s);
    ASSERT_EQ(c.Count(), 5);
    EXPECT_EQ(GetStr(c, 0), "b");
    EXPECT_EQ(GetStr(c, 1), "a");
    EXPECT_EQ(GetStr(c, 2), "");
    EXPECT_EQ(GetStr(c, 3), "b");
    EXPECT_EQ(GetStr(c, 4), "x\0y"s);
    EXPECT_EQ(Cell(c, 2), empty);
    EXPECT_NE(Cell(c, 0), Cell(c, 3));

    c.Clear();
    AddStr(c, "");
    EXPECT_EQ(Cell(c, 0), empty);
  }
  // Destroying a collection that held it leaves the shared cell usable.
  EXPECT_EQ(EmptyStrItem(), empty);
  EXPECT_TRUE(empty->empty());
}

TEST(StringCollTest, StringItemsMakeAndReleaseCells) {
  EXPECT_EQ(support::MakeStrItem(""), EmptyStrItem());
  std::string* cell = support::MakeStrItem("log");
  ASSERT_NE(cell, EmptyStrItem());
  EXPECT_EQ(*cell, "log");
  support::ReleaseStrItem(cell);
  // Neither of these is a cell of its own to free.
  support::ReleaseStrItem(nullptr);
  support::ReleaseStrItem(EmptyStrItem());
  EXPECT_TRUE(EmptyStrItem()->empty());
}

TEST(StringCollTest, CompareByteStrIsUnsignedBytesThenLength) {
  const struct {
    std::string a;
    std::string b;
    int32_t result;
  } kCases[] = {
      {"", "", 0},     {"abc", "abc", 0},      {"ab", "abcd", -2},         {"abcd", "a", 3},
      {"", "xyz", -3}, {"A", "a", -32},        {"\xE0", "z", 0xE0 - 0x7A}, {"\xFF", "\x01", 254},
      {"b", "abc", 1}, {"a\0b"s, "a\0c"s, -1}, {"a\0"s, "a", 1},
  };
  for (const auto& k : kCases) {
    EXPECT_EQ(CompareByteStr(k.a, k.b), k.result) << '"' << k.a << "\" vs \"" << k.b << '"';
  }
}

TEST(StringCollTest, SortedAddAndFindKeyUseByteOrder) {
  TStringColl c;
  for (const char* s : {"b", "a", "B", "\xE0", "ab"}) c.Add(support::MakeStrItem(s));
  // A second "a" is refused by the key search and stays the caller's.
  std::string* again = support::MakeStrItem("a");
  c.Add(again);
  ASSERT_EQ(c.Count(), 5);
  EXPECT_EQ(c.TColl::IndexOf(again), -1);
  support::ReleaseStrItem(again);
  const char* order[] = {"B", "a", "ab", "b", "\xE0"};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(GetStr(c, i), order[i]);

  std::string present = "ab";
  int32_t index = -1;
  EXPECT_TRUE(c.FindKey(&present, index));
  EXPECT_EQ(index, 2);
  std::string absent = "c";
  EXPECT_FALSE(c.FindKey(&absent, index));
  EXPECT_EQ(index, 4);
}

TEST(StringCollTest, CloneMakesAStringCollOfNewCells) {
  TStringColl c;
  AddStr(c, "one");
  AddStr(c, "");
  AddStr(c, "\x80two");
  std::unique_ptr<TStringColl> copy(c.Clone());
  // The copy's own type; taken through a reference, since the smart
  // pointer's * inside typeid is a call that clang warns of.
  const auto& copied = *copy;
  EXPECT_EQ(typeid(copied), typeid(TStringColl));
  ASSERT_EQ(copy->Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(GetStr(*copy, i), GetStr(c, i));
  EXPECT_NE(Cell(*copy, 0), Cell(c, 0));
  EXPECT_NE(Cell(*copy, 2), Cell(c, 2));
  EXPECT_EQ(Cell(*copy, 1), EmptyStrItem());
}

}  // namespace
