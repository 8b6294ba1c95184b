#pragma once
// The agent-permission section: carried faithfully, interpreted by the suite's other programs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nurel_config {

// A capability override: none follows the profile.
using Capability = std::optional<bool>;

struct AgenteSettings {
  std::string profile;
  Capability turn;
  Capability observe;
  Capability compositor;
  Capability control_plane;
  Capability deploy;
  Capability unit_restart;
  Capability identity_bus;
  Capability network;
  Capability document_write;
  Capability root;
  std::string expiry;
  std::string session;
  std::uint64_t granted_at = 0;
  bool revoked = false;
  bool require_signature = false;
  std::vector<std::string> authorities; // always written, even empty
  std::string grant_path;
  std::vector<std::uint64_t> desktops; // the six lists from here on are written only when non-empty
  std::vector<std::string> units;
  std::vector<std::string> deploy_sources;
  std::vector<std::string> deploy_targets;
  std::vector<std::string> machines;
  std::vector<std::string> documents;

  friend bool operator==(const AgenteSettings&, const AgenteSettings&) = default;
};

} // namespace nurel_config
