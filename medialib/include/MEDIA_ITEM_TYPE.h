// Kind of media a UPnP list browses: 1 video, 2 music, 3 image, any other
// value other media.
#pragma once

typedef int MEDIA_ITEM_TYPE;

enum {
  MEDIA_ITEM_VIDEO = 1,
  MEDIA_ITEM_MUSIC = 2,
  MEDIA_ITEM_IMAGE = 3,
};
