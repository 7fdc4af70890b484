// Runs a test program inside a private network namespace of its own whose
// loopback is up with multicast and a route for 239.0.0.0/8, so the media
// servers of the test and the program see only each other.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

constexpr const char* kPrivateNetworkMark = "ZELO_UPNP_PRIVATE_NETWORK";

inline bool inPrivateNetwork() { return std::getenv(kPrivateNetworkMark) != nullptr; }

// Runs this program again inside the namespace (does not return on success);
// 1 when no namespace can be made: such a test fails, it is not skipped.
inline int runInPrivateNetwork(int argc, char** argv) {
  const bool root = geteuid() == 0;
  const char* probe = root ? "unshare -n true" : "unshare -r -n true";
  if (std::system(probe) != 0) {
    std::fprintf(stderr,
                 "FAIL: this test needs a private network namespace, and making one "
                 "(`%s`) is refused on this machine\n",
                 probe);
    return 1;
  }
  setenv(kPrivateNetworkMark, "1", 1);
  std::vector<const char*> command{"unshare"};
  if (!root) command.push_back("-r");
  command.insert(command.end(), {"-n", "sh", "-c",
                                 "ip link set lo up && ip link set lo multicast on && "
                                 "ip route add 239.0.0.0/8 dev lo && exec \"$0\" \"$@\"",
                                 "/proc/self/exe"});
  static std::string self;
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  self = length > 0 ? std::string(path, size_t(length)) : std::string(argv[0]);
  command.back() = self.c_str();
  for (int i = 1; i < argc; ++i) command.push_back(argv[i]);
  command.push_back(nullptr);
  execvp("unshare", const_cast<char* const*>(command.data()));
  std::perror("unshare");
  return 1;
}
