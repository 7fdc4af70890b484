// A view's sort keys as one table: each row names a key number and how two
// items compare under it (which field, and whether as text, as a value or
// not at all). The views turn a row and an order into the comparator of two
// entries that their core sorts and bisects with.
//
// A row answers "a before b" in ascending order; descending asks the same
// of the items swapped, so both orders are strict (a < b ascending, a > b
// descending). A pair that has no order (no field, a null item, an empty
// list where its first text is asked for) answers true both ways.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

namespace sortkeys {

template <class Item>
using ItemLess = bool (*)(Item&, Item&);

template <class Item>
struct Key {
  int key;
  ItemLess<Item> less;
};

// --- how a field compares ---------------------------------------------------
// Field: a data member, a member function or a function of the item.

template <auto Field, class Item>
bool byText(Item& a, Item& b) {
  return QString::localeAwareCompare(std::invoke(Field, a), std::invoke(Field, b)) < 0;
}

template <auto Field, class Item>
bool byValue(Item& a, Item& b) {
  return std::invoke(Field, a) < std::invoke(Field, b);
}

// By the sign of the difference once it is cut to a 32-bit int.
template <auto Field, class Item>
bool byIntDifference(Item& a, Item& b) {
  return int(std::invoke(Field, a) - std::invoke(Field, b)) < 0;
}

// By the first text of a list; no order when either list is empty.
template <auto Field, class Item>
bool byFirstText(Item& a, Item& b) {
  const auto& x = std::invoke(Field, a);
  const auto& y = std::invoke(Field, b);
  return x.isEmpty() || y.isEmpty() || QString::localeAwareCompare(x.first(), y.first()) < 0;
}

template <class Item>
bool unordered(Item&, Item&) {
  return true;
}

template <class Item>
bool same(Item&, Item&) {
  return false;
}

// The field Inner of the row that an item holds in its member Outer.
template <class T>
struct MemberOf;
template <class Class, class Type>
struct MemberOf<Type Class::*> {
  using Owner = Class;
};

template <auto Outer, auto Inner>
const auto& field(const typename MemberOf<decltype(Outer)>::Owner& item) {
  return (item.*Outer).*Inner;
}

// Two items, either of which may be null (then there is no order).
template <class Item>
bool itemsLess(Item* a, Item* b, ItemLess<Item> less) {
  return !a || !b || less(*a, *b);
}

// --- a view's comparators ---------------------------------------------------
// Keys describes a view: its Entry type, itemOf(entry) (the item or null)
// and its table, a constexpr array of Key rows.

template <class Keys>
using EntryLess = bool (*)(const typename Keys::Entry&, const typename Keys::Entry&);

template <class Keys>
constexpr std::size_t rowCount() {
  return std::size(Keys::table);
}

// The table row of key, or -1.
template <class Keys>
int rowOf(int key) {
  for (std::size_t row = 0; row < rowCount<Keys>(); ++row) {
    if (Keys::table[row].key == key) return int(row);
  }
  return -1;
}

template <class Keys, std::size_t Row, bool Ascending>
bool entryLess(const typename Keys::Entry& a, const typename Keys::Entry& b) {
  constexpr auto less = Keys::table[Row].less;
  if (Ascending) return itemsLess(Keys::itemOf(a), Keys::itemOf(b), less);
  return itemsLess(Keys::itemOf(b), Keys::itemOf(a), less);
}

template <class Keys, std::size_t... Rows>
EntryLess<Keys> comparatorOfRow(int row, bool ascending, std::index_sequence<Rows...>) {
  static constexpr EntryLess<Keys> up[] = {&entryLess<Keys, Rows, true>...};
  static constexpr EntryLess<Keys> down[] = {&entryLess<Keys, Rows, false>...};
  return ascending ? up[row] : down[row];
}

// The comparator of key and order, one function per row and order (a view
// may tell comparators apart by address); null when the table has no key.
template <class Keys>
EntryLess<Keys> comparator(int key, bool ascending) {
  const int row = rowOf<Keys>(key);
  if (row < 0) return nullptr;
  return comparatorOfRow<Keys>(row, ascending, std::make_index_sequence<rowCount<Keys>()>());
}

template <class Entry>
bool never(const Entry&, const Entry&) {
  return false;
}

// A view whose unknown keys compare equal: the comparator of key and
// order, or one that never answers true.
template <class Keys>
EntryLess<Keys> comparatorOrEqual(int key, bool ascending) {
  const EntryLess<Keys> compare = comparator<Keys>(key, ascending);
  return compare ? compare : &never<typename Keys::Entry>;
}

// One comparison by key: true when either entry or item is null, false for a
// key the table does not have.
template <class Keys>
bool less(const typename Keys::Entry* a, const typename Keys::Entry* b, int key, bool ascending) {
  if (!a || !b || !Keys::itemOf(*a) || !Keys::itemOf(*b)) return true;
  const EntryLess<Keys> compare = comparator<Keys>(key, ascending);
  return compare && compare(*a, *b);
}

}  // namespace sortkeys
