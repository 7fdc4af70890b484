#include "upnp/UPnPTitleOrder.h"

UPnPTitleOrder::UPnPTitleOrder(const QLocale& collation) {
  if (collation.language() != QLocale::C) m_collator.emplace(collation);
}

// An empty title gets no collator key: localeAwareCompare does not ask the
// collator when either title is empty, so "" goes before titles that
// collate as empty too (made of ignorable characters only).
UPnPTitleKey UPnPTitleOrder::keyOf(const QString& title) const {
  UPnPTitleKey key{title, std::nullopt};
  if (m_collator && !title.isEmpty()) key.collated.emplace(m_collator->sortKey(title));
  return key;
}

bool UPnPTitleOrder::less(const UPnPTitleKey& a, const UPnPTitleKey& b) {
  if (a.collated && b.collated) return a.collated->compare(*b.collated) < 0;
  return a.title < b.title;
}

quint32 UPnPTitleOrder::newRankSpace() {
  static std::atomic<quint32> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::atomic<quint32> UPnPTitleRank::s_era{0};

// The era is read before the key, so a key replaced in between leaves a
// copy of an era already over.
UPnPTitleRank UPnPTitleRank::of(const std::shared_ptr<const UPnPTitleKey>& ref) {
  UPnPTitleRank copy;
  copy.era = s_era.load(std::memory_order_acquire);
  const UPnPTitleKey* key = ref.get();
  if (key && key->rankSpace != 0) {
    copy.space = key->rankSpace;
    copy.rank = key->rank;
  }
  return copy;
}
