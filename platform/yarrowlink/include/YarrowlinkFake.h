// A scripted client agent for tests. While an object of this class exists,
// the yrl* entry points talk to it instead of the network: the test adds
// and removes servers, fills folders, holds answers back or makes them fail,
// and reads back the requests that were issued. Callbacks run on the fake's
// own thread, as the real agent's do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Yarrowlink.h"

struct YrlFakeResource {
  int64_t size = 0;
  std::string url;
  std::string protocolInfo;
  int width = 0;
  int height = 0;
  int duration = 0;
};

struct YrlFakeEntry {
  std::string objectId;
  std::string title;
  std::string artist;
  int64_t date = 0;
  bool container = false;
  int mediaClass = 0;
  std::vector<std::string> genres;
  std::vector<std::string> albums;
  std::vector<YrlFakeResource> resources;
};

// One request as the fake received it.
struct YrlFakeRequest {
  void* serverHandle = nullptr;
  std::string objectId;
  bool hasCriteria = false;
  std::string searchCriteria;
  void* context = nullptr;
};

// Only one fake may exist at a time. Every method may be called from any
// thread.
class YrlFakeAgent {
 public:
  YrlFakeAgent();
  // Cancels everything, waits for a running callback and hands the entry
  // points back to the real agent.
  ~YrlFakeAgent();

  // A new server; announced at once when discovery runs, otherwise at the
  // next yrlInitialize.
  void* addServer(const std::string& name, int searchCapabilities = YRL_SEARCH_CLASS);
  // The server goes away (announced when discovery runs).
  void removeServer(void* handle);
  // The children of objectId on server; a folder not set answers error 701.
  void setFolder(void* server, const std::string& objectId, std::vector<YrlFakeEntry> children);
  // Every answer for objectId carries error and no items.
  void setFolderError(void* server, const std::string& objectId, int error);
  // Makes yrlBrowseServerContent refuse requests with result (YRL_OK again
  // to accept them).
  void setIssueResult(int result);
  // Makes yrlBrowseServerContent return only after its answer has been
  // delivered (on the fake's thread): the fastest answer a caller can meet.
  void setAnswerBeforeReturn(bool on);
  // While held, answers and notifications wait in the queue.
  void holdAnswers(bool hold);
  // Waits until the queue is empty and no callback runs; false on time-out.
  bool waitIdle(int timeoutMs = 5000);

  std::vector<YrlFakeRequest> requests() const;
  int pendingAnswers() const;
  bool discoveryRunning() const;
  int initializeCount() const;
  std::string clientName() const;

  class Private;

 private:
  YrlFakeAgent(const YrlFakeAgent&) = delete;
  YrlFakeAgent& operator=(const YrlFakeAgent&) = delete;
  std::unique_ptr<Private> d;
};
