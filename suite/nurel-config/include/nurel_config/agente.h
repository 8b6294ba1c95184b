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
  std::string perfil;
  Capability turno;
  Capability observe;
  Capability compositor;
  Capability control_plane;
  Capability deploy;
  Capability unit_restart;
  Capability identity_bus;
  Capability network;
  Capability document_write;
  Capability root;
  std::string vencimiento;
  std::string sesion;
  std::uint64_t concedido_en = 0;
  bool revocado = false;
  bool exigir_firma = false;
  std::vector<std::string> autoridades; // always written, even empty
  std::string concesion_path;
  std::vector<std::uint64_t>
      escritorios; // the six lists from here on are written only when non-empty
  std::vector<std::string> unidades;
  std::vector<std::string> deploy_origenes;
  std::vector<std::string> deploy_destinos;
  std::vector<std::string> equipos;
  std::vector<std::string> documentos;

  friend bool operator==(const AgenteSettings&, const AgenteSettings&) = default;
};

} // namespace nurel_config
