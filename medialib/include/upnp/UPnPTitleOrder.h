// Internal to Tolvane, not part of its interface (see include/README.md).
// The browsed list's title order, the one QString::localeAwareCompare
// gives, with the costly part done once per title instead of once per
// comparison: under a collating locale each title gets the collator's sort
// key, compared bytewise with the same answer as comparing the titles;
// under the C locale titles compare code unit by code unit, as
// localeAwareCompare does there (the collator's own keys for that locale
// order by UTF-8 bytes, which differs beyond U+FFFF).
// A large list's keys no longer fit in the caches, and each full comparison
// reads a key's text or collator bytes from memory of their own. So an
// order also ranks its keys against pivots, a sorted sample of the first
// large batch of titles: two keys ranked against the same pivots whose
// ranks differ compare by their ranks alone, which the key itself holds.
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

struct UPnPTitleKey {
  QString title;
  std::optional<QCollatorSortKey> collated;  // none under the C locale
  // The pivots the key was ranked against (0: none; never reused) and how
  // many of them go before the key or equal it.
  quint64 pivots = 0;
  int rank = 0;
};

class UPnPTitleOrder {
 public:
  // By default the collation of the system locale, as localeAwareCompare
  // takes it.
  explicit UPnPTitleOrder(const QLocale& collation = QLocale::system().collation());

  // Not thread-safe (the collator initialises itself on first use, the
  // pivots are chosen once): the list calls these under its lock.
  // A key ranked against the pivots, when they are chosen.
  UPnPTitleKey keyOf(const QString& title) const;
  // Keys for a batch of titles, each ranked; the first batch of at least
  // kPivotBatch titles chooses the pivots first.
  std::vector<UPnPTitleKey> keysOf(const std::vector<const QString*>& titles);
  // Keys of one order only.
  static bool less(const UPnPTitleKey& a, const UPnPTitleKey& b);

  static constexpr size_t kPivotBatch = 64;

 private:
  UPnPTitleKey unrankedKeyOf(const QString& title) const;
  void choosePivots(const std::vector<UPnPTitleKey>& keys);
  void rank(UPnPTitleKey& key) const;

  std::optional<QCollator> m_collator;  // none under the C locale
  std::vector<UPnPTitleKey> m_pivots;   // sorted, distinct, themselves unranked
  quint64 m_pivotsId = 0;
};
