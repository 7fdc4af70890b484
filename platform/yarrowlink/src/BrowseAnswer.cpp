/*
 * Turns plain entries into the C item and resource records a browse callback reads. The records
 * point into texts held by this object, so they stay valid only while the object lives. Each entry
 * with resources gets its own vector, linked through nextResource. Vectors are kept in deques,
 * which leave earlier elements in place as new ones are added.
 */
#include "BrowseAnswer.h"

#include <utility>

BrowseAnswer::BrowseAnswer(std::vector<YrlFakeEntry> entries) : m_entries(std::move(entries)) {
  m_items.reserve(m_entries.size());
  for (const YrlFakeEntry& entry : m_entries) {
    BrowseContentItem item{};
    item.objectId = entry.objectId.c_str();
    item.title = entry.title.c_str();
    item.date = entry.date;
    // An empty artist, url or protocolInfo reaches the callback as null. The objectId and title
    // are always non-null, even when empty.
    item.artist = entry.artist.empty() ? nullptr : entry.artist.c_str();
    item.containerFlag = entry.container ? 1 : 0;
    item.mediaClass = entry.mediaClass;
    item.genreCount = int32_t(entry.genres.size());
    item.genres = textArray(entry.genres);
    item.albumCount = int32_t(entry.albums.size());
    item.albums = textArray(entry.albums);
    if (!entry.resources.empty()) {
      // Sized before any link is taken, so the addresses of the chain's elements never change.
      m_resources.emplace_back(entry.resources.size());
      std::vector<BrowseContentResource>& chain = m_resources.back();
      for (size_t i = 0; i < chain.size(); ++i) {
        const YrlFakeResource& from = entry.resources[i];
        BrowseContentResource& res = chain[i];
        res.size = from.size;
        res.url = from.url.empty() ? nullptr : from.url.c_str();
        res.protocolInfo = from.protocolInfo.empty() ? nullptr : from.protocolInfo.c_str();
        res.width = from.width;
        res.height = from.height;
        res.duration = from.duration;
        // Three resources link as 0→1, 1→2, 2→null.
        res.nextResource = i + 1 < chain.size() ? &chain[i + 1] : nullptr;
      }
      // An entry without resources keeps the value-initialised firstResource.
      item.firstResource = chain.data();
    }
    m_items.push_back(item);
  }
}

// Returns null for an empty list. The array has no terminator; the matching count field gives its
// length.
const char** BrowseAnswer::textArray(const std::vector<std::string>& texts) {
  if (texts.empty()) return nullptr;
  m_texts.emplace_back();
  for (const std::string& text : texts) m_texts.back().push_back(text.c_str());
  return m_texts.back().data();
}
