/*
 * Conceptos holds its concepts in one vector: add appends and returns the new index, clear empties
 * it, and remove fills the hole with the last item, so that item's index changes.
 */
#include "velmorin_core/conceptos.h"

#include <platform/log/log.h>

namespace velmorin_core {

std::size_t Conceptos::add(Concepto item) {
  items.push_back(std::move(item));
  return items.size() - 1;
}

void Conceptos::clear() {
  items.clear();
}

void Conceptos::remove(std::size_t i) {
  if (i >= items.size())
    platform::log::fatal("velmorin_core", "Conceptos::remove: index out of range");
  if (i + 1 != items.size())
    items[i] = std::move(items.back());
  items.pop_back();
}

} // namespace velmorin_core
