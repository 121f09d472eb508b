#include "converter/scan/confirmations.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace converter {
namespace {

// Up to this many line comparisons (transfers times confirmation lines) the
// line-by-line search is the faster way; above it the index. A log of 4,000
// sessions of 400 lines, every tenth a transfer, takes 0.057 s line by line
// and 0.083 s through the index; sessions of 1,000 lines take 0.134 s line by
// line and 0.093 s indexed, of 4,000 lines 0.133 s and 0.067 s.
constexpr std::size_t kLinearLimit = 2048;

// An Aho-Corasick automaton over the distinct names. The trie is built with
// each child linked to its next sibling, then numbered breadth first: the
// children of a node are then neighbours, their labels a short run of bytes
// to look down, and the levels near the root, where most steps are, lie
// together in memory.
class TNameAutomaton {
 public:
  explicit TNameAutomaton(const std::vector<std::string>& names) {
    std::size_t bytes = 1;
    for (const std::string& name : names) bytes += name.size();
    std::vector<TTrieNode> trie;
    trie.reserve(bytes);
    trie.emplace_back();
    for (std::size_t id = 0; id < names.size(); ++id) {
      std::int32_t node = 0;
      for (const char c : names[id]) {
        std::int32_t next = -1;
        for (std::int32_t child = trie[static_cast<std::size_t>(node)].firstChild; child >= 0;
             child = trie[static_cast<std::size_t>(child)].nextSibling) {
          if (trie[static_cast<std::size_t>(child)].label == c) {
            next = child;
            break;
          }
        }
        if (next < 0) {
          next = static_cast<std::int32_t>(trie.size());
          TTrieNode child;
          child.label = c;
          child.nextSibling = trie[static_cast<std::size_t>(node)].firstChild;
          trie.push_back(child);
          trie[static_cast<std::size_t>(node)].firstChild = next;
        }
        node = next;
      }
      trie[static_cast<std::size_t>(node)].name = static_cast<std::int32_t>(id);
    }
    Number(trie);
    LinkFailures();
  }

  // Calls found(name) for every name that occurs in text, once or more.
  template <class Found>
  void Scan(std::string_view text, Found&& found) const {
    std::int32_t node = 0;
    for (const char c : text) {
      node = Step(node, c);
      // Most nodes end no name, down their fail links neither: one flag
      // says so.
      if (!reports_[static_cast<std::size_t>(node)]) continue;
      for (std::int32_t at = node; at > 0; at = outputs_[static_cast<std::size_t>(at)]) {
        if (const std::int32_t name = names_[static_cast<std::size_t>(at)]; name >= 0) found(name);
      }
    }
  }

 private:
  struct TTrieNode {
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
    std::int32_t name = -1;
    char label = 0;
  };
  struct Node {
    std::int32_t firstChild = 0;  // the children are firstChild, firstChild + 1, ...
    std::int32_t children = 0;
    std::int32_t fail = 0;
  };

  const Node& At(std::int32_t node) const { return nodes_[static_cast<std::size_t>(node)]; }

  // Breadth first from the root: a node's children get neighbouring numbers.
  void Number(const std::vector<TTrieNode>& trie) {
    std::vector<std::int32_t> order{0};
    order.reserve(trie.size());
    nodes_.assign(trie.size(), Node{});
    names_.assign(trie.size(), -1);
    outputs_.assign(trie.size(), 0);
    reports_.assign(trie.size(), 0);
    labels_.assign(trie.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
      const TTrieNode& old = trie[static_cast<std::size_t>(order[k])];
      Node& node = nodes_[k];
      names_[k] = old.name;
      node.firstChild = static_cast<std::int32_t>(order.size());
      for (std::int32_t child = old.firstChild; child >= 0;
           child = trie[static_cast<std::size_t>(child)].nextSibling) {
        labels_[order.size()] = trie[static_cast<std::size_t>(child)].label;
        order.push_back(child);
      }
      node.children = static_cast<std::int32_t>(order.size()) - node.firstChild;
    }
    for (std::int32_t k = 0; k < At(0).children; ++k) {
      rootEdges_[static_cast<unsigned char>(labels_[static_cast<std::size_t>(k + 1)])] = k + 1;
    }
  }

  // The root has an edge for most bytes of a name's start: a table. Below
  // it a node's children's labels lie side by side. On a session of two
  // million lines whose names have sixteen lengths the table takes 0.64 s
  // where looking along the root's labels takes 0.70 s.
  std::int32_t Edge(std::int32_t node, char c) const {
    if (node == 0) return rootEdges_[static_cast<unsigned char>(c)];
    const Node& n = At(node);
    for (std::int32_t k = n.firstChild; k < n.firstChild + n.children; ++k) {
      if (labels_[static_cast<std::size_t>(k)] == c) return k;
    }
    return -1;
  }

  std::int32_t Step(std::int32_t node, char c) const {
    for (;;) {
      const std::int32_t next = Edge(node, c);
      if (next >= 0) return next;
      if (node == 0) return 0;
      node = At(node).fail;
    }
  }

  // In the order of the numbers, which is breadth first: a node's failure
  // link is set before its children's need it.
  void LinkFailures() {
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      const Node parent = nodes_[k];
      for (std::int32_t child = parent.firstChild; child < parent.firstChild + parent.children;
           ++child) {
        const std::int32_t fail =
            k == 0 ? 0 : Step(parent.fail, labels_[static_cast<std::size_t>(child)]);
        Node& n = nodes_[static_cast<std::size_t>(child)];
        n.fail = fail;
        const auto at = static_cast<std::size_t>(child);
        const auto failAt = static_cast<std::size_t>(fail);
        outputs_[at] = names_[failAt] >= 0 ? fail : outputs_[failAt];
        reports_[at] = names_[at] >= 0 || outputs_[at] > 0;
      }
    }
  }

  std::vector<Node> nodes_;            // what a step needs, apart from what a match needs
  std::vector<std::int32_t> names_;    // the name ending at each node, or -1
  std::vector<std::int32_t> outputs_;  // the nearest node down the fail links that ends a name
  std::vector<char> labels_;           // the label of the edge into each node, side by side
  std::vector<std::uint8_t> reports_;  // whether a name ends at the node or down its fail links
  std::array<std::int32_t, 256> rootEdges_ = MakeNoEdges();

  static std::array<std::int32_t, 256> MakeNoEdges() {
    std::array<std::int32_t, 256> edges{};
    edges.fill(-1);
    return edges;
  }
};

// Up to this many different name lengths, the names are looked for through
// a hash table of them: every place of a line is hashed once for each
// length, the hash rolled from place to place. More lengths take the
// automaton, whose work does not grow with them. A log of one session of two
// million lines, every tenth a transfer, its names of one length: 0.36 s
// through the hash table where the automaton takes 0.49 s; its names of
// sixteen lengths: 0.74 s through the automaton, 1.15 s through the table.
constexpr std::size_t kHashedLengths = 8;

// The different lengths of the names, in the order they are met.
std::vector<std::size_t> DistinctLengths(const std::vector<std::string>& names) {
  std::vector<std::size_t> lengths;
  for (const std::string& name : names) {
    if (std::find(lengths.begin(), lengths.end(), name.size()) == lengths.end()) {
      lengths.push_back(name.size());
    }
  }
  return lengths;
}

// The names in an open-addressed table, keyed by a hash of their bytes and
// their length.
class THashedNames {
 public:
  explicit THashedNames(const std::vector<std::string>& names)
      : names_(names), lengths_(DistinctLengths(names)) {
    std::size_t slots = 16;
    while (slots < 2 * names.size()) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, TSlot{});
    for (std::size_t id = 0; id < names.size(); ++id) {
      const std::string& name = names[id];
      std::uint64_t h = 0;
      for (const char c : name) h = h * kBase + static_cast<unsigned char>(c);
      const std::uint64_t key = Key(h, name.size());
      std::size_t at = static_cast<std::size_t>(key & mask_);
      while (slots_[at].name >= 0) at = (at + 1) & mask_;
      slots_[at] = {key, static_cast<std::int32_t>(id)};
    }
  }

  // Calls found(name) for every name that occurs in text, once or more.
  template <class Found>
  void Scan(std::string_view text, Found&& found) const {
    const auto byte = [&text](std::size_t at) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(text[at]));
    };
    for (const std::size_t length : lengths_) {
      if (length == 0 || length > text.size()) continue;
      std::uint64_t top = 1;  // kBase to the power length - 1
      std::uint64_t h = 0;
      for (std::size_t k = 0; k < length; ++k) {
        h = h * kBase + byte(k);
        if (k > 0) top *= kBase;
      }
      for (std::size_t at = 0;; ++at) {
        const std::uint64_t key = Key(h, length);
        for (std::size_t slot = static_cast<std::size_t>(key & mask_); slots_[slot].name >= 0;
             slot = (slot + 1) & mask_) {
          const TSlot& entry = slots_[slot];
          if (entry.key != key) continue;
          const std::string& name = names_[static_cast<std::size_t>(entry.name)];
          if (name.size() == length && text.compare(at, length, name) == 0) {
            found(entry.name);
            break;
          }
        }
        if (at + length == text.size()) break;
        h = (h - byte(at) * top) * kBase + byte(at + length);
      }
    }
  }

 private:
  static constexpr std::uint64_t kBase = 0x100000001B3u;
  struct TSlot {
    std::uint64_t key = 0;
    std::int32_t name = -1;
  };

  static std::uint64_t Key(std::uint64_t h, std::size_t length) noexcept {
    std::uint64_t k = (h + length * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
    return k ^ (k >> 29);
  }

  const std::vector<std::string>& names_;
  std::vector<std::size_t> lengths_;
  std::vector<TSlot> slots_;
  std::size_t mask_ = 0;
};

void FindLinear(const TSession& s, std::uint16_t confirmation,
                const std::vector<TConfirmationQuery>& queries, std::vector<std::int32_t>& found) {
  for (const TConfirmationQuery& q : queries) {
    found.push_back(FindLineBothFrom(s, confirmation, q.name, q.line));
  }
}

}  // namespace

void FindConfirmations(const TSession& s, std::uint16_t confirmation,
                       const std::vector<TConfirmationQuery>& queries,
                       std::vector<std::int32_t>& found) {
  found.clear();
  std::size_t confirmations = 0;
  for (std::int32_t i = 0; i < s.Count(); ++i) confirmations += s.Has(i, confirmation) ? 1u : 0u;
  if (queries.size() * confirmations <= kLinearLimit) {
    FindLinear(s, confirmation, queries, found);
    return;
  }
  std::vector<std::int32_t> lines;
  for (std::int32_t i = 0; i < s.Count(); ++i) {
    if (s.Has(i, confirmation)) lines.push_back(i);
  }

  // The distinct names, and for each the confirmation lines it stands in.
  std::unordered_map<std::string_view, std::int32_t> ids;
  std::vector<std::string> names;
  std::vector<std::int32_t> queryName(queries.size(), -1);
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (queries[k].name.empty()) continue;
    const auto [it, added] = ids.emplace(queries[k].name, static_cast<std::int32_t>(names.size()));
    if (added) names.emplace_back(queries[k].name);
    queryName[k] = it->second;
  }
  // Every (name, line) the lines hold, in line order; then, for each name,
  // the lines it stands in, side by side in one list (a line may be there
  // more than once).
  std::vector<std::pair<std::int32_t, std::int32_t>> hits;
  const auto scanAll = [&](const auto& finder) {
    for (const std::int32_t line : lines) {
      finder.Scan(s.Line(line), [&](std::int32_t name) { hits.emplace_back(name, line); });
    }
  };
  if (DistinctLengths(names).size() <= kHashedLengths) {
    scanAll(THashedNames(names));
  } else {
    scanAll(TNameAutomaton(names));
  }
  std::vector<std::size_t> from(names.size() + 1, 0);
  for (const auto& hit : hits) ++from[static_cast<std::size_t>(hit.first) + 1];
  for (std::size_t n = 0; n < names.size(); ++n) from[n + 1] += from[n];
  std::vector<std::int32_t> standsIn(hits.size());
  {
    std::vector<std::size_t> next(from.begin(), from.end() - 1);
    for (const auto& hit : hits) standsIn[next[static_cast<std::size_t>(hit.first)]++] = hit.second;
  }

  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (queryName[k] < 0) {
      found.push_back(-1);
      continue;
    }
    const auto name = static_cast<std::size_t>(queryName[k]);
    const auto begin = standsIn.begin() + static_cast<std::ptrdiff_t>(from[name]);
    const auto end = standsIn.begin() + static_cast<std::ptrdiff_t>(from[name + 1]);
    const auto it = std::lower_bound(begin, end, queries[k].line);
    found.push_back(it == end ? -1 : *it);
  }
}

}  // namespace converter
