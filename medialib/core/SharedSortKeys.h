// Sort-key tables that two views share because their rows have the same
// fields: local and online photos, local and online albums.
#pragma once

#include "SortKeys.h"

namespace sortkeys {

// Photos by the row the item holds in its member Info.
template <class Item, class Row, Row Item::*Info>
struct PhotoRowKeys {
  static constexpr Key<Item> table[] = {
      {1, byValue<field<Info, &Row::mediaModifyDate>>},  // DateTime
      {2, byText<field<Info, &Row::name>>},              // FileName
      {3, unordered<Item>},                              // Who
      {4, byText<field<Info, &Row::address>>},           // Where
      {5, byText<field<Info, &Row::mediaTag>>},          // Tags
      {6, byValue<field<Info, &Row::mediaRating>>},      // Rating
  };
};

// Albums by the row the album holds in its member Info and by its member
// count.
template <class Album, class Row, Row Album::*Info, int (Album::*Count)()>
struct AlbumRowKeys {
  static constexpr Key<Album> table[] = {
      {1, byValue<field<Info, &Row::createTime>>},   // DateTime
      {2, byText<field<Info, &Row::name>>},          // FileName
      {3, byText<field<Info, &Row::description>>},   // Description
      {4, byValue<field<Info, &Row::albumRating>>},  // Rating
      {5, byValue<Count>},                           // NumOfPhotos
  };
};

}  // namespace sortkeys
