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
