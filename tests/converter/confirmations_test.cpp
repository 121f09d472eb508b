#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "converter/scan/classified_session.h"
#include "converter/scan/confirmations.h"

namespace converter {
namespace {

// A long session's confirmations found at once, checked against the plain
// line-by-line search: names that are parts of others, repeated names,
// empty names, confirmations before and after their transfer lines, names
// at the start and the end of a line.
void ExpectIndexAnswersAsTheLineSearch(const std::vector<std::string>& stems, int numbers,
                                       std::uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> texts;
    std::vector<std::uint16_t> classes;
    std::vector<TConfirmationQuery> queries;
    const int lines = 2000;
    std::vector<std::string> names;
    names.reserve(lines);  // the queries view into these
    for (int i = 0; i < lines; ++i) {
      const std::string name = stems[random() % stems.size()] +
                               std::to_string(random() % static_cast<unsigned>(numbers));
      switch (random() % 4) {
        case 0:
          texts.push_back("  09 Nov 2003 10:00:00 Sent " + name + ", 100 cps");
          classes.push_back(lcSent);
          break;
        case 1:
          // Holds the text but lacks the class: not a confirmation.
          texts.push_back("  09 Nov 2003 10:00:00 noise " + name);
          classes.push_back(0);
          break;
        case 2:
          // The name alone, or at the line's very end.
          texts.push_back(random() % 2 == 0 ? name : "Sent " + name);
          classes.push_back(lcSent);
          break;
        default:
          texts.push_back("  09 Nov 2003 10:00:00 Sending '" + name + "' (1b)");
          classes.push_back(lcSending);
          names.push_back(random() % 10 == 0 ? std::string() : name);
          queries.push_back({i, names.back()});
      }
    }
    std::vector<std::string_view> views(texts.begin(), texts.end());
    const TClassifiedSession classified(views, classes);
    const TSession session = classified.View();
    std::vector<std::int32_t> found;
    FindConfirmations(session, lcSent, queries, found);
    ASSERT_EQ(found.size(), queries.size());
    for (std::size_t k = 0; k < queries.size(); ++k) {
      ASSERT_EQ(found[k], FindLineBothFrom(session, lcSent, queries[k].name, queries[k].line))
          << "round " << round << ", name " << queries[k].name << ", line " << queries[k].line;
    }
  }
}

// Names of many lengths, parts of one another.
TEST(FindConfirmations, NamesOfManyLengthsAnswerAsTheLineSearch) {
  ExpectIndexAnswersAsTheLineSearch(
      {"A", "XA", "AB", "B.PKT", "A.PKT", "XA.PKT", "0001.PKT", "a.pkt", "PKT", "", "Z"}, 40, 7);
}

// Names of a few lengths, one the end of another, bytes of every value.
TEST(FindConfirmations, NamesOfAFewLengthsAnswerAsTheLineSearch) {
  ExpectIndexAnswersAsTheLineSearch({"A.PK", "XA.PK", "A", "\xff\x01", "9E37.SU", "."}, 10, 11);
}

// The search of one confirmation, which looks first where the mailer writes
// the name, against the plain one: the name there, elsewhere, in both
// places, cut by the line's end, longer than the line, a part of a longer
// name, in a line without the class, and every length a word compare of the
// name's bytes has a case for.
TEST(FindConfirmation, AnswersAsTheLineSearch) {
  const std::string stamp = "  09 Nov 2003 10:00:00";
  struct Case {
    std::string line;
    std::uint16_t classes;
  };
  const std::vector<Case> lines = {
      {stamp + " Sent ABCDEFGH.PKT, 100 bytes", lcSent},
      {stamp + " Sent XABCDEFGH.PK", lcSent},
      {stamp + " Sent Z, again ABCDEFGH.PKT", lcSent},
      {stamp + " Sent ABCDEFGH.PK", 0},
      {stamp + " Received A.B, 5 bytes", lcReceived},
      {stamp + " Received 0123456789ABCDEF01234", lcReceived},
      {stamp + " Sent ", lcSent},
      {"Sent ABC", lcSent},
      {stamp + " Received x A.B", lcReceived},
  };
  std::vector<std::string_view> views;
  std::vector<std::uint16_t> classes;
  for (const Case& c : lines) {
    views.emplace_back(c.line);
    classes.push_back(c.classes);
  }
  const TClassifiedSession classified(views, classes);
  const TSession session = classified.View();
  for (const std::string name :
       {"ABCDEFGH.PKT", "ABCDEFGH.PK", "ABCDEFGH", "XABCDEFGH.PK", "BCDEFGH.PKT", "Z", "ABC", "A.B",
        "0123456789ABCDEF", "0123456789ABCDEF0", "0123456789ABCDEF01234", "0123456789ABCDEF012345",
        "x", ", ", "", "NOWHERE"}) {
    for (const std::uint16_t confirmation :
         {std::uint16_t{lcSent}, std::uint16_t{lcReceived}, std::uint16_t{lcSent | lcReceived},
          std::uint16_t{0}}) {
      for (std::int32_t from = -1; from <= session.Count(); ++from) {
        ASSERT_EQ(FindConfirmation(session, confirmation, name, from),
                  FindLineBothFrom(session, confirmation, name, from))
            << '"' << name << "\" from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace converter
