#pragma once
// Voice, semantic-search and quota sections: carried for the suite's other programs.

#include <cstdint>
#include <string>

namespace nurel_config {

// Value of "voz" inside the AI section.
struct VozSettings {
  std::string stt;           // speech-to-text engine
  std::string tts;           // text-to-speech engine
  std::string wake_word;       // wake word, stored as given (surrounding blanks included)
  bool wake = false;         // transcribe only after the wake word
  bool hands_free = false; // microphone open from start-up

  // The wake word in effect: "llamado" trimmed of Unicode white space, or "tevrin" when blank.
  [[nodiscard]] std::string effective_llamado() const;

  friend bool operator==(const VozSettings&, const VozSettings&) = default;
};

// Value of "semantic" inside the AI section.
struct SemanticSettings {
  bool enabled = false;
  std::string socket;    // embeddings service socket; empty: the service's default
  std::uint64_t dim = 0; // vector dimension

  friend bool operator==(const SemanticSettings&, const SemanticSettings&) = default;
};

// Value of the top-level "cuota".
struct CuotaSettings {
  std::string certifier_bin; // certifier program; empty: looked up by its users
  std::uint64_t stories = 0;  // adversarial stories per proposal; 0 stands for 1000

  friend bool operator==(const CuotaSettings&, const CuotaSettings&) = default;
};

} // namespace nurel_config
