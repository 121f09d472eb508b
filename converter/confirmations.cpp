#include "converter/confirmations.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace converter {
namespace {

// Above this many line comparisons the automaton pays for itself.
constexpr std::size_t kLinearLimit = 1 << 16;

// An Aho-Corasick automaton over the distinct names. Its nodes lie in one
// list, each child linked to its next sibling: building it costs no
// allocation per node.
class TNameAutomaton {
 public:
  explicit TNameAutomaton(const std::vector<std::string>& names) {
    std::size_t bytes = 1;
    for (const std::string& name : names) bytes += name.size();
    nodes_.reserve(bytes);
    nodes_.emplace_back();
    for (std::size_t id = 0; id < names.size(); ++id) {
      std::int32_t node = 0;
      for (const char c : names[id]) {
        std::int32_t next = Edge(node, c);
        if (next < 0) {
          next = static_cast<std::int32_t>(nodes_.size());
          Node child;
          child.label = c;
          child.nextSibling = nodes_[static_cast<std::size_t>(node)].firstChild;
          nodes_.push_back(child);
          nodes_[static_cast<std::size_t>(node)].firstChild = next;
          if (node == 0) rootEdges_[static_cast<unsigned char>(c)] = next;
        }
        node = next;
      }
      nodes_[static_cast<std::size_t>(node)].name = static_cast<std::int32_t>(id);
    }
    LinkFailures();
  }

  // Calls found(name) for every name that occurs in text, once or more.
  template <class Found>
  void Scan(std::string_view text, Found&& found) const {
    std::int32_t node = 0;
    for (const char c : text) {
      node = Step(node, c);
      for (std::int32_t at = node; at > 0; at = At(at).output) {
        if (At(at).name >= 0) found(At(at).name);
      }
    }
  }

 private:
  struct Node {
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
    std::int32_t fail = 0;
    std::int32_t output = 0;  // the nearest node down the fail links that ends a name
    std::int32_t name = -1;
    char label = 0;
  };

  const Node& At(std::int32_t node) const { return nodes_[static_cast<std::size_t>(node)]; }

  // The root has an edge for most bytes of a name's start: a table. Below
  // it a node has few children, found by a look down its siblings.
  std::int32_t Edge(std::int32_t node, char c) const {
    if (node == 0) return rootEdges_[static_cast<unsigned char>(c)];
    for (std::int32_t child = At(node).firstChild; child >= 0; child = At(child).nextSibling) {
      if (At(child).label == c) return child;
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

  // Breadth first, so that a node's failure link is set before its
  // children's need it.
  void LinkFailures() {
    std::vector<std::int32_t> queue;
    queue.reserve(nodes_.size());
    for (std::int32_t child = At(0).firstChild; child >= 0; child = At(child).nextSibling) {
      queue.push_back(child);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const std::int32_t node = queue[head];
      for (std::int32_t child = At(node).firstChild; child >= 0; child = At(child).nextSibling) {
        const std::int32_t fail = Step(At(node).fail, At(child).label);
        Node& n = nodes_[static_cast<std::size_t>(child)];
        n.fail = fail;
        n.output = At(fail).name >= 0 ? fail : At(fail).output;
        queue.push_back(child);
      }
    }
  }

  std::vector<Node> nodes_;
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
