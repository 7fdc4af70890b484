// Yarrowlink: the UPnP/DLNA client agent. It discovers media servers and
// browses their content directories on threads of its own and reports
// through callbacks that receive the context given with the call.
//
// The records keep the agent's field order; on a 64-bit build the pointer
// and handle fields are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One server as the server callback hands it over. The record is valid for
// the duration of the callback only.
struct UPnPDeviceInfo {
  void* serverHandle;  // the agent's opaque handle of the server
  char name[1828];     // friendly name, UTF-8, zero-terminated
};
static_assert(offsetof(UPnPDeviceInfo, name) == 8, "name follows the handle");
// The agent's own record is 1836 bytes; ours is padded to pointer alignment.
constexpr std::size_t kUPnPDeviceInfoBytes = 1836;
constexpr std::size_t kUPnPDeviceNameMax = kUPnPDeviceInfoBytes - 8 - 1;

// One browse request. The agent copies it before yrlBrowseServerContent
// returns, so it may live on the caller's stack.
struct _BrowseContentParams {
  void* serverHandle;
  const char* objectId;        // UTF-8 id of the folder to browse
  int32_t startingIndex;       // 0: from the first child
  int32_t requestedCount;      // -1: every child
  int32_t sortFlags;           // 0: the server's order
  int32_t reserved;            // 0
  const char* searchCriteria;  // UTF-8 class criteria or null
};

// One downloadable form of a browsed item.
struct BrowseContentResource {
  int64_t size;              // bytes, 0 when unknown
  const char* url;           // UTF-8 or null
  const char* protocolInfo;  // UTF-8 or null
  int32_t width;             // pixels, 0 when unknown
  int32_t height;
  int32_t duration;  // seconds
  int32_t reserved[3];
  BrowseContentResource* nextResource;
};

// One browsed entry: a folder (containerFlag non-zero) or a media item.
struct BrowseContentItem {
  int32_t reserved0;
  const char* objectId;  // UTF-8
  int32_t reserved1;
  const char* title;   // UTF-8
  int64_t date;        // seconds since 1970-01-01 UTC
  const char* artist;  // UTF-8 or null
  int32_t containerFlag;
  int32_t mediaClass;  // 1 video, 2 audio, 3 image
  int32_t genreCount;
  const char** genres;  // genreCount UTF-8 texts
  int32_t albumCount;
  const char** albums;                   // albumCount UTF-8 texts
  BrowseContentResource* firstResource;  // null when the item has none
};

enum YrlMediaClass { YRL_CLASS_VIDEO = 1, YRL_CLASS_AUDIO = 2, YRL_CLASS_IMAGE = 3 };

// Results of the entry points.
enum YrlResult {
  YRL_OK = 0,
  YRL_E_FAIL = -1,
  YRL_E_NOT_INITIALIZED = -2,
  YRL_E_UNKNOWN_SERVER = -3,
  YRL_E_INVALID_ARG = -4,
};

// Bit of the search capabilities: the server answers class criteria.
constexpr int YRL_SEARCH_CLASS = 1;

// added: non-zero when the server appeared, 0 when it went away.
typedef int (*YrlServerCallback)(UPnPDeviceInfo* device, int added, void* context);
// error 0: items[0..count) are the children of the request's folder, in the
// server's order, valid for the duration of the call. Otherwise count is 0.
// value is the request's total of children as the server reported it;
// fifth is reserved (0). Exactly one call answers each issued request,
// unless the request is cancelled first.
typedef int (*YrlBrowseCallback)(int error, int value, BrowseContentItem* items, unsigned count,
                                 int fifth, _BrowseContentParams* request, void* context);

// Starts the agent: discovery begins on the agent's thread and every server
// found or lost is reported to serverCallback with context. discoveryMode 1
// searches for media servers. A second call while running restarts
// discovery with the new callback (known servers are reported again).
int yrlInitialize(const char* clientName, int discoveryMode, YrlServerCallback serverCallback,
                  void* context);
// The server's search capabilities (YRL_SEARCH_CLASS); *capabilities is
// left alone when the server is unknown.
int yrlGetSearchCapabilities(void* serverHandle, int* capabilities);
// Issues one browse request; YRL_OK means exactly one answer will follow on
// an agent thread (never inside this call). flags is reserved (0).
int yrlBrowseServerContent(YrlBrowseCallback callback, void* context, _BrowseContentParams* request,
                           int flags);
// Cancels the requests issued with context (every request for null). When it
// returns, no callback of those requests runs or will run, except one that
// made this call itself.
int yrlCancelBrowsingContent(void* context);
// Ends the requests issued with context before this call at once, for a
// caller that can keep nothing more: each is still answered once, with what
// it has gathered (on an agent thread, never inside this call), and asks for
// no page any more. Requests issued after the call are not ended.
int yrlEndBrowsingContent(void* context);
// Stops the agent: cancels every request, forgets the servers.
int yrlUninitialize();

}  // extern "C"
