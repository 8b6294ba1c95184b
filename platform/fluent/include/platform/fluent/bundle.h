#pragma once
// A bundle: the messages and terms of one language, gathered from parsed resources, and the
// formatter that turns a pattern into text.
//
// Formatting never fails as a whole. A reference that cannot be resolved is written in its
// place between braces (`{$count}`, `{-brand}`, `{menu.label}`, `{NUMBER()}`) and reported in
// the error list. A bundle is immutable while formatting (no caches are filled), so any number
// of threads may format with one bundle at once.

#include "platform/fluent/ast.h"
#include "platform/fluent/langid.h"
#include "platform/fluent/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::fluent {

struct ResolverError {
  enum class Kind {
    UnknownMessage,   // "Unknown message: id"
    UnknownTerm,      // "Unknown term: -id"
    UnknownAttribute, // "Unknown attribute: id.attr" / "-id.attr"
    UnknownVariable,  // "Unknown variable: $id"
    UnknownFunction,  // "Unknown function: ID()"
    NoValue,          // "No value: id", a referenced message with attributes only
    Cyclic,           // "Cyclic reference"
    TooManyPlaceables // "Too many placeables"
  };
  Kind kind = Kind::UnknownMessage;
  std::string subject; // what was referenced, as written in the fallback ("$count", "-brand")

  [[nodiscard]] std::string display() const;
};

// An id defined twice: the first definition stays.
struct AddError {
  enum class Kind { Message, Term };
  Kind kind = Kind::Message;
  std::string id;

  // "Attempt to override an existing message: \"id\""
  [[nodiscard]] std::string display() const;
};

class Bundle {
public:
  explicit Bundle(LanguageIdentifier language);

  [[nodiscard]] const LanguageIdentifier& language() const { return m_language; }

  // Unicode isolation marks (FSI … PDI) around placeables; on by default, as Fluent has it.
  void set_use_isolating(bool on) { m_use_isolating = on; }
  [[nodiscard]] bool use_isolating() const { return m_use_isolating; }

  // Adds every message and term of the resource. Ids already present keep their earlier entry
  // and are reported.
  std::vector<AddError> add_resource(std::shared_ptr<const Resource> resource);
  // Adds every message and term, replacing entries with the same id.
  void add_resource_overriding(std::shared_ptr<const Resource> resource);

  [[nodiscard]] const Message* get_message(std::string_view id) const;
  [[nodiscard]] const Term* get_term(std::string_view id) const;
  [[nodiscard]] bool has_message(std::string_view id) const { return get_message(id) != nullptr; }

  // Formats a pattern of one of this bundle's messages. `args` may be null (no arguments).
  // Errors met on the way are appended to `errors`.
  [[nodiscard]] std::string format_pattern(const Pattern& pattern, const Args* args,
                                           std::vector<ResolverError>& errors) const;

private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <typename T>
  using Map = std::unordered_map<std::string, const T*, StringHash, std::equal_to<>>;

  LanguageIdentifier m_language;
  bool m_use_isolating = true;
  std::vector<std::shared_ptr<const Resource>> m_resources; // keeps the entries alive
  Map<Message> m_messages;
  Map<Term> m_terms;
};

} // namespace platform::fluent
