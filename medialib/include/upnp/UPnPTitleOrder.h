// Internal to Tolvane, not part of its interface (see include/README.md).
// The browsed list's title order, the one QString::localeAwareCompare
// gives, with the costly part done once per title instead of once per
// comparison: under a collating locale each title gets the collator's sort
// key, compared bytewise with the same answer as comparing the titles;
// under the C locale titles compare code unit by code unit, as
// localeAwareCompare does there (the collator's own keys for that locale
// order by UTF-8 bytes, which differs beyond U+FFFF).
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <optional>

struct UPnPTitleKey {
  QString title;
  std::optional<QCollatorSortKey> collated;  // none under the C locale
};

class UPnPTitleOrder {
 public:
  // By default the collation of the system locale, as localeAwareCompare
  // takes it.
  explicit UPnPTitleOrder(const QLocale& collation = QLocale::system().collation());

  // Not thread-safe (the collator initialises itself on first use): the
  // list calls it under its lock.
  UPnPTitleKey keyOf(const QString& title) const;
  // Keys of one order only.
  static bool less(const UPnPTitleKey& a, const UPnPTitleKey& b);

 private:
  std::optional<QCollator> m_collator;  // none under the C locale
};
