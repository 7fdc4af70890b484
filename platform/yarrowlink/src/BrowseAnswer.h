// The item and resource arrays of one browse answer, built from plain
// entries and kept alive for the duration of the callback.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Yarrowlink.h"
#include "YarrowlinkFake.h"

class BrowseAnswer {
 public:
  explicit BrowseAnswer(std::vector<YrlFakeEntry> entries);
  BrowseContentItem* items() { return m_items.empty() ? nullptr : m_items.data(); }
  unsigned count() const { return unsigned(m_items.size()); }

 private:
  BrowseAnswer(const BrowseAnswer&) = delete;
  BrowseAnswer& operator=(const BrowseAnswer&) = delete;
  const char** textArray(const std::vector<std::string>& texts);

  std::vector<YrlFakeEntry> m_entries;  // owns every text the records point to
  std::vector<BrowseContentItem> m_items;
  std::deque<std::vector<BrowseContentResource>> m_resources;
  std::deque<std::vector<const char*>> m_texts;
};
