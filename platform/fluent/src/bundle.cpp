/*
 * Holds a Bundle's message and term lookup tables and the text of its error reports. add_resource
 * and add_resource_overriding walk a parsed resource's entries and store pointers to each Message
 * and Term in maps keyed by id; comment and junk entries are skipped. The shared resource is then
 * kept in m_resources, so those pointers stay valid for the bundle's life. get_message and
 * get_term look up by string_view through the transparent hash, so no std::string is built per
 * lookup.
 */
#include "platform/fluent/bundle.h"

namespace platform::fluent {

std::string ResolverError::display() const {
  switch (kind) {
  case Kind::UnknownMessage:
    return "Unknown message: " + subject;
  case Kind::UnknownTerm:
    return "Unknown term: " + subject;
  case Kind::UnknownAttribute:
    return "Unknown attribute: " + subject;
  case Kind::UnknownVariable:
    return "Unknown variable: " + subject;
  case Kind::UnknownFunction:
    return "Unknown function: " + subject;
  case Kind::NoValue:
    return "No value: " + subject;
  case Kind::Cyclic:
    return "Cyclic reference";
  case Kind::TooManyPlaceables:
    return "Too many placeables";
  }
  // Reached only when kind holds a value outside the enumerators, since every case returns.
  return "Unknown error";
}

std::string AddError::display() const {
  return std::string("Attempt to override an existing ") +
         (kind == Kind::Message ? "message" : "term") + ": \"" + id + "\"";
}

Bundle::Bundle(LanguageIdentifier language) : m_language(std::move(language)) {}

std::vector<AddError> Bundle::add_resource(std::shared_ptr<const Resource> resource) {
  std::vector<AddError> errors;
  for (const Entry& entry : resource->body) {
    if (const auto* message = std::get_if<Message>(&entry)) {
      // try_emplace leaves an existing entry untouched, so the first definition wins and the later
      // id is only reported.
      if (!m_messages.try_emplace(message->id, message).second) {
        errors.push_back({AddError::Kind::Message, message->id});
      }
    } else if (const auto* term = std::get_if<Term>(&entry)) {
      if (!m_terms.try_emplace(term->id, term).second) {
        errors.push_back({AddError::Kind::Term, term->id});
      }
    }
  }
  // Appending after the loop is sound because the stored pointers point into the Resource object
  // itself, which moving the shared_ptr does not relocate.
  m_resources.push_back(std::move(resource));
  return errors;
}

void Bundle::add_resource_overriding(std::shared_ptr<const Resource> resource) {
  for (const Entry& entry : resource->body) {
    if (const auto* message = std::get_if<Message>(&entry)) {
      // The later resource wins. The replaced entry's resource stays in m_resources, so no stored
      // pointer outlives its entry.
      m_messages.insert_or_assign(message->id, message);
    } else if (const auto* term = std::get_if<Term>(&entry)) {
      m_terms.insert_or_assign(term->id, term);
    }
  }
  m_resources.push_back(std::move(resource));
}

const Message* Bundle::get_message(std::string_view id) const {
  const auto it = m_messages.find(id);
  return it == m_messages.end() ? nullptr : it->second;
}

const Term* Bundle::get_term(std::string_view id) const {
  const auto it = m_terms.find(id);
  return it == m_terms.end() ? nullptr : it->second;
}

} // namespace platform::fluent
