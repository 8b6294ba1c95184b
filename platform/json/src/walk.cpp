#include "walk.h"

#include <vector>

namespace platform::json {

Result<void> walk_value(Cursor& c, std::size_t levels, Commas commas, WalkSteps& steps) {
  std::vector<Kind> open; // containers entered and not yet closed, innermost last
  for (;;) {
    // One value, or the opening of a container.
    const int first = c.skip_whitespace();
    if (first == Cursor::kEnd)
      return std::unexpected(c.peek_error(text::kEofValue));
    const std::optional<Kind> kind = kind_of_first(first);
    if (!kind)
      return std::unexpected(c.peek_error(text::kExpectedValue));
    const bool opens = *kind == Kind::Array || *kind == Kind::Object;
    if (opens) {
      if (open.size() >= levels)
        return std::unexpected(c.peek_error(text::kRecursionLimit));
      c.eat();
      open.push_back(*kind);
      steps.open(*kind);
    } else if (auto r = steps.scalar(c, *kind); !r) {
      return r;
    }

    // Close every container that ends here; stop before the next element.
    for (bool first_element = opens; !open.empty(); first_element = false) {
      const Result<bool> more = c.next_in(open.back(), first_element, commas);
      if (!more)
        return std::unexpected(more.error());
      if (*more)
        break;
      c.eat();
      open.pop_back();
      steps.close();
    }
    if (open.empty())
      return {};
    if (open.back() == Kind::Object) {
      if (auto k = steps.key(c); !k)
        return k;
      if (auto colon = c.colon(); !colon)
        return colon;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Skipping: the walk with steps that keep nothing. Escapes and numbers are checked for
// shape only, strings are not checked for UTF-8.

namespace {

class SkipSteps final : public WalkSteps {
public:
  Result<void> scalar(Cursor& c, Kind kind) override {
    switch (kind) {
    case Kind::Null:
    case Kind::Bool:
      return c.literal();
    case Kind::Number:
      if (c.peek() == '-')
        c.eat();
      return c.ignore_number();
    case Kind::String:
      c.eat();
      return c.ignore_string();
    case Kind::Array:
    case Kind::Object:
      break;
    }
    return std::unexpected(c.peek_error(text::kExpectedValue));
  }
  void open(Kind) override {}
  Result<void> key(Cursor& c) override {
    c.eat();
    return c.ignore_string();
  }
  void close() override {}
};

} // namespace

Result<void> Cursor::ignore_value(std::size_t levels) {
  SkipSteps skip;
  return walk_value(*this, levels, Commas::Skipping, skip);
}

} // namespace platform::json
