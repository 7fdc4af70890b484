#include "upnp/UPnPTitleOrder.h"

#include <algorithm>
#include <atomic>

namespace {

// One pivot per so many titles of the batch that chooses them, at most
// kMaxPivots: ranking a key costs a bisection over the pivots, and a sort
// reads full keys only among keys of one rank.
constexpr size_t kTitlesPerPivot = 4;
constexpr size_t kMaxPivots = 4096;

quint64 newPivotsId() {
  static std::atomic<quint64> last{0};
  return ++last;
}

}  // namespace

UPnPTitleOrder::UPnPTitleOrder(const QLocale& collation) {
  if (collation.language() != QLocale::C) m_collator.emplace(collation);
}

// An empty title gets no collator key: localeAwareCompare does not ask the
// collator when either title is empty, so "" goes before titles that
// collate as empty too (made of ignorable characters only).
UPnPTitleKey UPnPTitleOrder::unrankedKeyOf(const QString& title) const {
  UPnPTitleKey key{title, std::nullopt};
  if (m_collator && !title.isEmpty()) key.collated.emplace(m_collator->sortKey(title));
  return key;
}

UPnPTitleKey UPnPTitleOrder::keyOf(const QString& title) const {
  UPnPTitleKey key = unrankedKeyOf(title);
  rank(key);
  return key;
}

std::vector<UPnPTitleKey> UPnPTitleOrder::keysOf(const std::vector<const QString*>& titles) {
  std::vector<UPnPTitleKey> keys;
  keys.reserve(titles.size());
  for (const QString* title : titles) keys.push_back(unrankedKeyOf(*title));
  if (!m_pivotsId && keys.size() >= kPivotBatch) choosePivots(keys);
  for (UPnPTitleKey& key : keys) rank(key);
  return keys;
}

bool UPnPTitleOrder::less(const UPnPTitleKey& a, const UPnPTitleKey& b) {
  if (a.pivots && a.pivots == b.pivots && a.rank != b.rank) return a.rank < b.rank;
  if (a.collated && b.collated) return a.collated->compare(*b.collated) < 0;
  return a.title < b.title;
}

// A sample of the batch taken at even steps (the batch comes in the
// server's order, unrelated to the titles'), sorted, without repeats. A key
// of rank r then lies at or after pivot r - 1 and before pivot r, so keys
// of different ranks are ordered as their ranks are.
void UPnPTitleOrder::choosePivots(const std::vector<UPnPTitleKey>& keys) {
  const size_t step = std::max(kTitlesPerPivot, (keys.size() + kMaxPivots - 1) / kMaxPivots);
  for (size_t i = 0; i < keys.size(); i += step) m_pivots.push_back(keys[i]);
  std::sort(m_pivots.begin(), m_pivots.end(), less);
  const auto same = [](const UPnPTitleKey& a, const UPnPTitleKey& b) { return !less(a, b); };
  m_pivots.erase(std::unique(m_pivots.begin(), m_pivots.end(), same), m_pivots.end());
  m_pivotsId = newPivotsId();
}

void UPnPTitleOrder::rank(UPnPTitleKey& key) const {
  if (!m_pivotsId) return;
  const auto after = std::upper_bound(m_pivots.begin(), m_pivots.end(), key, less);
  key.pivots = m_pivotsId;
  key.rank = int(after - m_pivots.begin());
}
