// Internal to Tolvane, not part of its interface (see include/README.md).
// The browsed list's title order, the one QString::localeAwareCompare
// gives, with the costly part done once per title instead of once per
// comparison: under a collating locale each title gets the collator's sort
// key, compared bytewise with the same answer as comparing the titles;
// under the C locale titles compare code unit by code unit, as
// localeAwareCompare does there (the collator's own keys for that locale
// order by UTF-8 bytes, which differs beyond U+FFFF).
// A large list's keys do not fit in the caches, so a list also ranks the
// keys it stores: keys ranked in one numbering (a rank space) compare by
// their ranks alone, which a view copies into its entries, so most of its
// comparisons read nothing but the entries.
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

struct UPnPTitleKey {
  QString title;
  std::optional<QCollatorSortKey> collated;  // none under the C locale
  // Set by the list before anyone else sees the key, then never changed.
  // Two keys of the same space (0: none) order as their ranks: a lower rank
  // goes first, equal ranks are equal titles.
  quint32 rankSpace = 0;
  quint64 rank = 0;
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

  // A rank space never used before.
  static quint32 newRankSpace();

 private:
  std::optional<QCollator> m_collator;  // none under the C locale
};

// A copy of a ranked key's rank, taken by a view's entry. It holds only
// while the item keeps that key: every replacement of a ranked key (by
// UPnPTitleKeyRef) starts a new era, and copies taken in an earlier one are
// no longer used.
struct UPnPTitleRank {
  quint64 rank = 0;
  quint32 space = 0;  // 0: no rank
  quint32 era = 0;

  // The rank of the key that ref holds now.
  static UPnPTitleRank of(const std::shared_ptr<const UPnPTitleKey>& ref);
  // Whether a and b order as their ranks.
  static bool comparable(const UPnPTitleRank& a, const UPnPTitleRank& b) {
    return a.space == b.space && a.era == b.era && a.space != 0 &&
           a.era == s_era.load(std::memory_order_acquire);
  }
  static void keyReplaced() { s_era.fetch_add(1, std::memory_order_acq_rel); }

 private:
  static std::atomic<quint32> s_era;
};

// An item's title key: a shared pointer that, when a ranked key is
// replaced by another one, ends the era of the views' rank copies.
class UPnPTitleKeyRef : public std::shared_ptr<const UPnPTitleKey> {
 public:
  using Base = std::shared_ptr<const UPnPTitleKey>;
  UPnPTitleKeyRef() = default;
  UPnPTitleKeyRef(const UPnPTitleKeyRef& other) = default;
  UPnPTitleKeyRef(Base key) : Base(std::move(key)) {}  // NOLINT: converts as a shared_ptr does
  ~UPnPTitleKeyRef() = default;
  UPnPTitleKeyRef& operator=(const UPnPTitleKeyRef& other) { return assign(other); }
  UPnPTitleKeyRef& operator=(const Base& other) { return assign(other); }

 private:
  UPnPTitleKeyRef& assign(const Base& other) {
    if (get() != other.get() && get() && get()->rankSpace != 0) UPnPTitleRank::keyReplaced();
    Base::operator=(other);
    return *this;
  }
};
