// Saving a layer file: sparse difference, credentials split, safe replacement.

#include "nurel_config/saving.h"

#include "nurel_config/json_form.h"
#include "nurel_config/loading.h"

#include <platform/dirs/private_folder.h>
#include <platform/dirs/write_file.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <unistd.h>

namespace nurel_config {

namespace json = platform::json;

// Keys match exactly and case-sensitively. extraer_secretos tests every member name against this
// list, at any depth, so a nested "api_key" is split out as well as a top-level one.
bool is_secret_key(std::string_view key) {
  return key == "token" || key == "secret" || key == "api_key" || key == "password" ||
         key == "passphrase";
}

namespace {

// Values of different kinds never match, so an integer 1 and a float 1.0 differ. diff_sparse then
// keeps a value whose stored kind changed even when it reads the same.
bool numbers_equal(const json::Number& a, const json::Number& b) {
  if (a.kind != b.kind)
    return false;
  switch (a.kind) {
  case json::Number::Kind::PosInt:
    return a.u == b.u;
  case json::Number::Kind::NegInt:
    return a.i == b.i;
  case json::Number::Kind::Float:
    return a.f == b.f; // NaN equals nothing
  }
  // Reached only for a kind outside the three cases above.
  return false;
}

// An empty object is the "nothing here" result of both diff_sparse and extraer_secretos. Null,
// scalars and arrays are never empty in this sense.
bool is_empty_object(const json::Value& v) {
  const json::Object* o = v.as_object();
  return o != nullptr && o->empty();
}

} // namespace

// Compares by the type of a, with null matching only null. Arrays compare position by position, so
// [1,2] differs from [2,1]. Objects compare by size and then by looking up each key of a in b, so
// {"a":1,"b":2} equals {"b":2,"a":1}.
bool json_equal(const json::Value& a, const json::Value& b) {
  if (a.is_null() || b.is_null())
    return a.is_null() && b.is_null();
  if (const bool* x = a.as_bool())
    return b.as_bool() != nullptr && *x == *b.as_bool();
  if (const json::Number* x = a.as_number())
    return b.as_number() != nullptr && numbers_equal(*x, *b.as_number());
  if (const std::string* x = a.as_string())
    return b.as_string() != nullptr && *x == *b.as_string();
  if (const json::Array* x = a.as_array()) {
    const json::Array* y = b.as_array();
    if (y == nullptr || x->size() != y->size())
      return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!json_equal((*x)[i], (*y)[i]))
        return false;
    }
    return true;
  }
  // Any a that is not a null, bool, number, string or array is handled as an object here; a b of
  // another type fails the null check.
  const json::Object* x = a.as_object();
  const json::Object* y = b.as_object();
  if (x == nullptr || y == nullptr || x->size() != y->size())
    return false;
  for (const auto& [key, value] : *x) {
    const json::Value* other = b.find(key);
    if (other == nullptr || !json_equal(value, *other))
      return false;
  }
  return true;
}

// Merges recursively while both sides are objects. A member of current is kept whole if base lacks
// the key, or as its nested difference if that is non-empty. Keys found only in base are dropped.
// Example: base {"a":1,"b":{"c":2,"d":3}} and current {"a":1,"b":{"c":2,"d":4},"e":5} give
// {"b":{"d":4},"e":5}.
json::Value diff_sparse(const json::Value& base, const json::Value& current) {
  const json::Object* b = base.as_object();
  const json::Object* c = current.as_object();
  if (b != nullptr && c != nullptr) {
    json::Object out;
    for (const auto& [key, value] : *c) {
      const json::Value* below = base.find(key);
      if (below == nullptr) {
        out.emplace_back(key, value);
        continue;
      }
      json::Value d = diff_sparse(*below, value);
      if (!is_empty_object(d))
        out.emplace_back(key, std::move(d));
    }
    // Sorting by key makes the written order independent of current's order; members with equal
    // keys keep their relative order.
    std::stable_sort(out.begin(), out.end(), [](const json::Member& x, const json::Member& y) {
      return x.first < y.first;
    });
    return json::Value(std::move(out));
  }
  // Arrays and scalars are compared whole with no element-wise difference. An equal value yields
  // the empty-object marker, which the caller drops.
  if (json_equal(base, current))
    return json::Value(json::Object{});
  return current;
}

// Moves every secret member into a tree of the same shape and erases it from tree. Any member left
// holding an empty object is also erased. Example: {"ai":{"api_key":"k","model":"m"}} returns
// {"ai":{"api_key":"k"}} and leaves {"ai":{"model":"m"}}; with only api_key under it, "ai"
// disappears.
json::Value extraer_secretos(json::Value& tree) {
  json::Object* members = tree.as_object();
  if (members == nullptr)
    return json::Value(json::Object{});
  json::Object secrets;
  std::vector<std::string> removed;
  // Keys are gathered and erased after the loop, so members is not modified while it is being
  // iterated.
  for (auto& [key, value] : *members) {
    if (is_secret_key(key)) {
      secrets.emplace_back(key, std::move(value));
      removed.push_back(key);
      continue;
    }
    json::Value nested = extraer_secretos(value);
    if (!is_empty_object(nested))
      secrets.emplace_back(key, std::move(nested));
    // This is checked after the recursion, so a subtree that held nothing but secrets goes too.
    if (is_empty_object(value))
      removed.push_back(key);
  }
  for (const auto& key : removed)
    tree.erase(key);
  return json::Value(std::move(secrets));
}

namespace {

ConfigError io_error(const std::error_code& code, const std::filesystem::path& path) {
  return ConfigError::from_io(code, path.string() + ": " + code.message());
}

// The credentials file gets exactly the secrets found now; with none it is deleted, so that a
// key the user cleared stays nowhere on disk. Only a file (or link) is deleted: a folder in
// its place fails the save.
std::expected<void, ConfigError> store_credentials(const std::filesystem::path& path,
                                                   const json::Value& secrets) {
  // With no secrets the file is removed; ENOENT counts as success because there was nothing to
  // delete.
  if (is_empty_object(secrets)) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      return std::unexpected(io_error(std::error_code(errno, std::generic_category()), path));
    return {};
  }
  const std::error_code ec = platform::dirs::create_private_folders(path.parent_path());
  if (ec)
    return std::unexpected(io_error(ec, path.parent_path()));
  if (auto w = platform::dirs::write_atomically(path, to_text(secrets),
                                                platform::dirs::FileAccess::Private);
      !w) {
    return std::unexpected(io_error(w.error(), path));
  }
  return {};
}

} // namespace

// System is refused with the same error as a missing folder. The record is diffed against
// efectiva_hasta for this layer. For User, the credentials are stored before the layer file, so a
// credentials failure returns with the layer file untouched.
std::expected<std::filesystem::path, ConfigError>
NurelConfig::save_to(Layer layer, const ConfigLocation& where) const {
  if (layer == Layer::System || !where.dir)
    return std::unexpected(ConfigError::no_config_dir());
  const std::filesystem::path target = *path_for(layer, where);

  const std::error_code ec = platform::dirs::create_private_folders(target.parent_path());
  if (ec)
    return std::unexpected(io_error(ec, target.parent_path()));

  const json::Value record = to_json(*this);
  json::Value written = diff_sparse(efectiva_hasta(layer, where), record);

  // Only the User layer splits secrets out; any other layer writes them into its own file.
  if (layer == Layer::User) {
    const json::Value secrets = extraer_secretos(written);
    // When credentials_path yields nothing, the secrets have still been removed from written, so
    // neither file receives them.
    if (const auto credentials = credentials_path(where)) {
      if (auto stored = store_credentials(*credentials, secrets); !stored)
        return std::unexpected(stored.error());
    }
  }

  if (auto w = platform::dirs::write_atomically(target, to_text(written),
                                                platform::dirs::FileAccess::Private);
      !w) {
    return std::unexpected(io_error(w.error(), target));
  }
  return target;
}

std::expected<std::filesystem::path, ConfigError> NurelConfig::save_to(Layer layer) const {
  return save_to(layer, ConfigLocation::of_user());
}

// Saves to the User layer at the user's own location.
std::expected<std::filesystem::path, ConfigError> NurelConfig::save() const {
  return save_to(Layer::User);
}

} // namespace nurel_config
