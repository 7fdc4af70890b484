// Internal to Tolvane, not part of its interface (see include/README.md).
// Storage for the entries a view makes for itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace viewcore {

// Entries live in blocks of kPerBlock that never move, so an entry's
// address stays valid until it is given back. A view's entries sit side by
// side in the order they were made instead of wherever the heap had room
// (after a long session, or a large collection freed and loaded again, the
// heap hands out scattered places): a run of removals reads them as a few
// forward streams instead of one cache miss each, and an entry takes its
// own size instead of a heap chunk. Given-back places are used again first.
template <class Entry>
class EntryBlocks {
 public:
  EntryBlocks() = default;
  EntryBlocks(const EntryBlocks&) = delete;
  EntryBlocks& operator=(const EntryBlocks&) = delete;
  // Every entry made here has been given back by then.
  ~EntryBlocks() { freeBlocks(0); }

  template <class... Args>
  Entry* make(Args&&... args) {
    void* place = take();
    try {
      return new (place) Entry(std::forward<Args>(args)...);
    } catch (...) {
      giveBack(place);
      throw;
    }
  }

  // True when entry was made here.
  bool owns(const Entry* entry) const {
    const char* at = reinterpret_cast<const char*>(entry);
    // A run of removals mostly stays in one block: the search, whose depth
    // grows with the view, runs only when the run moves on.
    if (m_lastFound && at >= m_lastFound && at < m_lastFound + kBlockBytes) return true;
    auto after = std::upper_bound(m_sorted.begin(), m_sorted.end(), at);
    if (after == m_sorted.begin()) return false;
    const char* block = *(after - 1);
    if (at >= block + kBlockBytes) return false;
    m_lastFound = block;
    return true;
  }

  // Destroys entry and takes its place back when it was made here; false
  // (and nothing done) when it was not. Kept out of line: views whose
  // entries all come from new pay one test for it.
  __attribute__((noinline)) bool destroyIfMade(Entry* entry) {
    if (m_live == 0 || !owns(entry)) return false;
    destroy(entry);
    return true;
  }

  // Destroys an entry made here and takes its place back.
  void destroy(Entry* entry) {
    entry->~Entry();
    giveBack(entry);
  }

  int live() const { return m_live; }

  // Frees every block, once every entry made here has been given back: for
  // storage that stays empty (an emptied view keeps its first block to
  // make its next entries in).
  void release() {
    if (m_live != 0) return;
    freeBlocks(0);
    std::vector<char*>().swap(m_blocks);
    std::vector<char*>().swap(m_sorted);
    std::vector<void*>().swap(m_free);
    m_used = 0;
  }

 private:
  static constexpr size_t kPerBlock = 1024;
  static constexpr size_t kBlockBytes = kPerBlock * sizeof(Entry);
  static_assert(alignof(Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from new");

  void* take() {
    void* place;
    if (!m_free.empty()) {
      place = m_free.back();
      m_free.pop_back();
    } else {
      if (m_blocks.empty() || m_used == kPerBlock) addBlock();
      place = m_blocks.back() + m_used * sizeof(Entry);
      ++m_used;
    }
    ++m_live;
    return place;
  }

  void giveBack(void* place) {
    --m_live;
    if (m_live == 0) {
      // Empty: start again at the front of the first block, so the next
      // entries are side by side again.
      freeBlocks(1);
      m_free.clear();
      m_used = 0;
      return;
    }
    m_free.push_back(place);
  }

  void addBlock() {
    m_blocks.reserve(m_blocks.size() + 1);
    m_sorted.reserve(m_sorted.size() + 1);
    char* block = static_cast<char*>(::operator new(kBlockBytes));
    m_blocks.push_back(block);
    m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), block), block);
    m_used = 0;
  }

  // Frees the blocks after the first keep ones.
  void freeBlocks(size_t keep) {
    while (m_blocks.size() > keep) {
      char* block = m_blocks.back();
      m_blocks.pop_back();
      m_sorted.erase(std::lower_bound(m_sorted.begin(), m_sorted.end(), block));
      if (block == m_lastFound) m_lastFound = nullptr;
      ::operator delete(block);
    }
  }

  std::vector<char*> m_blocks;                // in the order they were added
  std::vector<char*> m_sorted;                // the same by address
  mutable const char* m_lastFound = nullptr;  // the block owns() found last
  size_t m_used = 0;                          // places of the last block handed out so far
  std::vector<void*> m_free;                  // given back, used again first
  int m_live = 0;
};

}  // namespace viewcore
