// A view's sort keys as one table: each row names a key number and how two
// items compare under it (which field, and whether as text, as a value or
// not at all). The views turn a row and an order into the comparator of two
// entries that their core sorts and bisects with.
//
// A comparator answers "a before b". Descending is not the negation of
// ascending: both ask for a strict answer (a < b ascending, a > b
// descending), and an unordered pair (no field, a null item, an empty list
// where a first element is asked for) answers true both ways.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

namespace sortkeys {

enum class Order { Before, Same, After, Either };

template <class T>
Order orderOfSign(T sign) {
  return sign < 0 ? Order::Before : sign > 0 ? Order::After : Order::Same;
}

template <class T>
Order orderOfValues(const T& a, const T& b) {
  return a < b ? Order::Before : b < a ? Order::After : Order::Same;
}

// Whether a goes before b, in the view's order.
inline bool before(Order order, bool ascending) {
  if (order == Order::Either) return true;
  return order == (ascending ? Order::Before : Order::After);
}

template <class Item>
using ItemOrder = Order (*)(Item&, Item&);

template <class Item>
struct Key {
  int key;
  ItemOrder<Item> order;
};

// --- how a field compares ---------------------------------------------------
// Field: a data member, a member function or a function of the item.

template <auto Field, class Item>
Order byText(Item& a, Item& b) {
  return orderOfSign(QString::localeAwareCompare(std::invoke(Field, a), std::invoke(Field, b)));
}

template <auto Field, class Item>
Order byValue(Item& a, Item& b) {
  return orderOfValues(std::invoke(Field, a), std::invoke(Field, b));
}

// The sign of the difference once it is cut to a 32-bit int.
template <auto Field, class Item>
Order byIntDifference(Item& a, Item& b) {
  return orderOfSign(int(std::invoke(Field, a) - std::invoke(Field, b)));
}

// The first text of a list; unordered when either list is empty.
template <auto Field, class Item>
Order byFirstText(Item& a, Item& b) {
  const auto& x = std::invoke(Field, a);
  const auto& y = std::invoke(Field, b);
  if (x.isEmpty() || y.isEmpty()) return Order::Either;
  return orderOfSign(QString::localeAwareCompare(x.first(), y.first()));
}

template <class Item>
Order unordered(Item&, Item&) {
  return Order::Either;
}

template <class Item>
Order same(Item&, Item&) {
  return Order::Same;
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

// Two items, either of which may be null (then the pair is unordered).
template <class Item>
Order orderOfItems(Item* a, Item* b, ItemOrder<Item> order) {
  if (!a || !b) return Order::Either;
  return order(*a, *b);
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
  return before(orderOfItems(Keys::itemOf(a), Keys::itemOf(b), Keys::table[Row].order), Ascending);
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
