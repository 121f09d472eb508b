#include "kelvostat/history.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "kelvostat/converter_order.h"
#include "platform/platform.h"

namespace kelvostat {
namespace {

using record::THistRec;

// The order of the records by their whole image, the address and the start
// time first, so that the records of one session stand together in it.
auto ImageKey(const THistRec& r) noexcept {
  return std::tie(r.Zone, r.Net, r.Node, r.Point, r.StartTime, r.Duration, r.BytesReceived,
                  r.BytesSent, r.FilesReceived, r.FilesSent, r.Flags);
}

auto SessionKey(const THistRec& r) noexcept {
  return std::tie(r.Zone, r.Net, r.Node, r.Point, r.StartTime);
}

// Indices fit 32 bits: no more records can be sorted in the converter's
// order, which is what every caller does with them next.
using Index = std::uint32_t;

void CheckCount(std::size_t count) {
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("more records than one sort can take");
  }
}

// The places of the records in image order, records of one image in the
// order they stand.
std::vector<Index> InImageOrder(const std::vector<THistRec>& records) {
  std::vector<Index> order(records.size());
  std::iota(order.begin(), order.end(), Index{0});
  std::stable_sort(order.begin(), order.end(), [&records](Index a, Index b) {
    return ImageKey(records[a]) < ImageKey(records[b]);
  });
  return order;
}

// The record an index of `held` names, or the record itself, so that one
// comparison serves both sides of a search.
const THistRec& Of(const std::vector<THistRec>& held, Index i) noexcept {
  return held[i];
}
const THistRec& Of(const std::vector<THistRec>&, const THistRec& rec) noexcept {
  return rec;
}

// Which records an earlier one of the same image stands before.
std::vector<bool> Repeats(const std::vector<THistRec>& records) {
  const std::vector<Index> order = InImageOrder(records);
  std::vector<bool> repeat(records.size(), false);
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (ImageKey(records[order[k - 1]]) == ImageKey(records[order[k]])) repeat[order[k]] = true;
  }
  return repeat;
}

}  // namespace

HistoryAddition AddToHistory(std::vector<THistRec> held, const std::vector<THistRec>& offered) {
  CheckCount(held.size() + offered.size());
  HistoryAddition result;
  std::vector<THistRec> added;
  {
    // The indices are gone before the sort, which needs more memory of its own.
    const std::vector<Index> index = InImageOrder(held);
    const std::vector<bool> repeat = Repeats(offered);
    for (std::size_t k = 0; k < offered.size(); ++k) {
      const THistRec& rec = offered[k];
      if (repeat[k]) {
        ++result.AlreadyHeld;
        continue;
      }
      // The held records of the session stand together in the image order,
      // sorted by the rest of their bytes.
      const auto session =
          std::equal_range(index.begin(), index.end(), rec, [&held](const auto& a, const auto& b) {
            return SessionKey(Of(held, a)) < SessionKey(Of(held, b));
          });
      const auto same = std::lower_bound(
          session.first, session.second, rec,
          [&held](Index i, const THistRec& r) { return ImageKey(held[i]) < ImageKey(r); });
      if (same != session.second && ImageKey(held[*same]) == ImageKey(rec)) {
        ++result.AlreadyHeld;
        continue;
      }
      if (session.first != session.second) {
        if (result.NearDuplicates == 0 || rec.StartTime < result.FirstNearStart) {
          result.FirstNearStart = rec.StartTime;
        }
        if (result.NearDuplicates == 0 || rec.StartTime > result.LastNearStart) {
          result.LastNearStart = rec.StartTime;
        }
        ++result.NearDuplicates;
      }
      added.push_back(rec);
    }
  }
  result.Added = added.size();
  result.Records = std::move(held);
  if (!added.empty()) {
    result.Records.insert(result.Records.end(), added.begin(), added.end());
    SortAsTheConverter(result.Records);
  }
  return result;
}

std::vector<THistRec> KeepEachOnce(std::vector<THistRec> records) {
  CheckCount(records.size());
  const std::vector<bool> repeat = Repeats(records);
  std::size_t kept = 0;
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (!repeat[k]) records[kept++] = records[k];
  }
  records.resize(kept);
  return records;
}

std::string LockFileName(const std::string& output) {
  return platform::NameBeside(output, ".lock");
}

}  // namespace kelvostat
