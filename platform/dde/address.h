// Where a DDE service is found: the local socket of an application and topic,
// or, for a network DDE share, a computer reached over TCP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

class QHostAddress;

namespace win::dde {

// The port of network DDE when KIV_NETDDE_PORT does not name one.
inline constexpr uint16_t kDefaultNetDdePort = 8642;

// KIV_DDE_DIR, else $XDG_RUNTIME_DIR/kiv-dde, else /tmp/kiv-dde-<uid>.
std::filesystem::path DdeDirectory();

// Checks the directory of the local sockets: it must belong to this user and
// be closed to everybody else, or another account could stand in for a
// server and be told what the client sends (a password, for one). With
// `create` a missing directory is made (mode 0700) and one of ours that is
// open to others is closed. Fails with the reason it cannot be trusted.
base::Result<void> CheckDdeDirectory(bool create);

// A peer's address as logs and limits name it: an IPv4 address that came
// mapped into IPv6 as plain IPv4.
std::string PeerAddressText(const QHostAddress& address);

// The socket file of an application and topic inside the DDE directory.
// Names are matched without regard to case, as DDE matches them.
std::filesystem::path LocalServicePath(const std::string& application, const std::string& topic);

// For "\\HOST\ndde$" (any case) the computer name HOST; nothing otherwise.
std::optional<std::string> NetDdeComputer(const std::string& application);

// The address to reach a computer at: its entry in KIV_NETDDE_HOSTS
// ("NAME=ADDRESS,NAME=ADDRESS", names without regard to case, like an
// LMHOSTS file), else the name itself for the resolver.
std::string NetDdeAddress(const std::string& computer);

// KIV_NETDDE_PORT when it is a port number, else kDefaultNetDdePort.
uint16_t NetDdePort();

}  // namespace win::dde
