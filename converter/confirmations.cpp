#include "converter/confirmations.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace converter {
namespace {

// Above this many line comparisons the automaton pays for itself.
constexpr std::size_t kLinearLimit = 1 << 16;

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
      // Whether a name ends here is known from the edge just taken, whose
      // label was read anyway: most nodes end none.
      if (!edges_[static_cast<std::size_t>(node)].reports) continue;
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
  // The edge into a node: its label, and whether a name ends at the node or
  // down its failure links.
  struct TEdge {
    char label = 0;
    bool reports = false;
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
    edges_.assign(trie.size(), TEdge{});
    for (std::size_t k = 0; k < order.size(); ++k) {
      const TTrieNode& old = trie[static_cast<std::size_t>(order[k])];
      Node& node = nodes_[k];
      names_[k] = old.name;
      node.firstChild = static_cast<std::int32_t>(order.size());
      for (std::int32_t child = old.firstChild; child >= 0;
           child = trie[static_cast<std::size_t>(child)].nextSibling) {
        edges_[order.size()].label = trie[static_cast<std::size_t>(child)].label;
        order.push_back(child);
      }
      node.children = static_cast<std::int32_t>(order.size()) - node.firstChild;
    }
    for (std::int32_t k = 0; k < At(0).children; ++k) {
      rootEdges_[static_cast<unsigned char>(edges_[static_cast<std::size_t>(k + 1)].label)] = k + 1;
    }
  }

  // The root has an edge for most bytes of a name's start: a table. Below
  // it a node has few children, whose labels lie side by side.
  std::int32_t Edge(std::int32_t node, char c) const {
    if (node == 0) return rootEdges_[static_cast<unsigned char>(c)];
    const Node& n = At(node);
    for (std::int32_t k = n.firstChild; k < n.firstChild + n.children; ++k) {
      if (edges_[static_cast<std::size_t>(k)].label == c) return k;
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
            k == 0 ? 0 : Step(parent.fail, edges_[static_cast<std::size_t>(child)].label);
        Node& n = nodes_[static_cast<std::size_t>(child)];
        n.fail = fail;
        const auto at = static_cast<std::size_t>(child);
        const auto failAt = static_cast<std::size_t>(fail);
        outputs_[at] = names_[failAt] >= 0 ? fail : outputs_[failAt];
        edges_[at].reports = names_[at] >= 0 || outputs_[at] > 0;
      }
    }
  }

  std::vector<Node> nodes_;            // what a step needs, apart from what a match needs
  std::vector<std::int32_t> names_;    // the name ending at each node, or -1
  std::vector<std::int32_t> outputs_;  // the nearest node down the fail links that ends a name
  std::vector<TEdge> edges_;           // the edge into each node
  std::array<std::int32_t, 256> rootEdges_ = MakeNoEdges();

  static std::array<std::int32_t, 256> MakeNoEdges() {
    std::array<std::int32_t, 256> edges{};
    edges.fill(-1);
    return edges;
  }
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
  const TNameAutomaton automaton(names);
  std::vector<std::vector<std::int32_t>> standsIn(names.size());
  for (const std::int32_t line : lines) {
    automaton.Scan(s.Line(line), [&](std::int32_t name) {
      auto& where = standsIn[static_cast<std::size_t>(name)];
      if (where.empty() || where.back() != line) where.push_back(line);
    });
  }

  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (queryName[k] < 0) {
      found.push_back(-1);
      continue;
    }
    const auto& where = standsIn[static_cast<std::size_t>(queryName[k])];
    const auto it = std::lower_bound(where.begin(), where.end(), queries[k].line);
    found.push_back(it == where.end() ? -1 : *it);
  }
}

}  // namespace converter
