/*
 * Builds the process's one fontconfig configuration on first use. build chooses a private cache
 * folder or a fresh temporary one, writes each embedded font there unless its bytes are already
 * present, and reads back each file's family. It then composes a configuration in memory that
 * prefers the first embedded family for sans-serif, includes the system configuration and appends
 * the second embedded family as the last fallback, and registers the written files as application
 * fonts. families stays index-aligned with embedded_fonts(), with an empty entry for a font that
 * could not be written.
 */
#include "font_setup.h"

#include <fontconfig/fcfreetype.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/dirs/dirs.h"
#include "platform/dirs/private_folder.h"
#include "platform/dirs/write_file.h"
#include "platform/log/log.h"
#include "tavok_text/fonts.h"

namespace tavok_text::detail {
namespace {

constexpr const char* kLogTarget = "tavok_text";

// Escapes the characters that matter in element text and in the double-quoted attributes used
// below; apostrophes pass through unchanged.
std::string xml_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Only face 0 of the file is queried and only its first family is read; an unreadable file or one
// without a family gives an empty string, which later drops that font's rule.
std::string family_of(const std::filesystem::path& file) {
  int count = 0;
  FcPattern* pat =
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
  if (!pat)
    return {};
  FcChar8* family = nullptr;
  std::string out;
  if (FcPatternGetString(pat, FC_FAMILY, 0, &family) == FcResultMatch)
    out = reinterpret_cast<char*>(family);
  FcPatternDestroy(pat);
  return out;
}

// On a falsy result from make_private_folder the cache folder is used; otherwise a warning is
// logged and a temporary folder is tried.
std::filesystem::path choose_folder() {
  if (auto folders = platform::dirs::for_application("velmorin")) {
    auto folder = folders->cache / "fonts";
    if (!platform::dirs::make_private_folder(folder))
      return folder;
    platform::log::warn(kLogTarget, "font folder is not private; using a temporary one",
                        {{"path", folder.string()}});
  }
  // No usable home: a fresh private folder that no other user can have planted.
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the Xs in place and creates the
  // folder for the owner only; on failure the empty path makes build write nothing.
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmorin-fonts-XXXXXX";
  if (::mkdtemp(templ.data()))
    return templ;
  return {};
}

FontSetup build() {
  FontSetup setup;
  setup.folder = choose_folder();
  std::vector<std::filesystem::path> files;
  for (const auto& f : embedded_fonts()) {
    std::filesystem::path file = setup.folder / std::string(f.file_name);
    // Testing for an empty folder first keeps a bare file name from being written relative to the
    // working directory.
    if (setup.folder.empty() || !write_if_changed(file, f.bytes.data(), f.bytes.size())) {
      platform::log::warn(kLogTarget, "could not write an embedded font",
                          {{"path", file.string()}});
      // The empty entries keep files and families index-aligned with embedded_fonts().
      files.emplace_back();
      setup.families.emplace_back();
      continue;
    }
    files.push_back(file);
    setup.families.push_back(family_of(file));
  }

  // Rules before the system's configuration run first: Inter is placed ahead of
  // whatever the system prefers for sans-serif. DejaVu Sans closes every fallback list.
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n";
  // embedded_fonts() always yields four entries, so families[0] and families[1] always exist.
  if (!setup.families[0].empty())
    xml += "<alias binding=\"same\"><family>sans-serif</family><prefer><family>" +
           xml_escape(setup.families[0]) + "</family></prefer></alias>\n";
  // The path is owned by the caller and freed right after use; without one, no system rules are
  // included.
  FcChar8* system = FcConfigFilename(nullptr);
  if (system) {
    xml += "<include ignore_missing=\"yes\">" + xml_escape(reinterpret_cast<char*>(system)) +
           "</include>\n";
    FcStrFree(system);
  }
  // append_last with a weak binding adds the family at the very end of each pattern's family list,
  // after the system rules have run.
  if (!setup.families[1].empty())
    xml += "<match target=\"pattern\"><edit name=\"family\" mode=\"append_last\" binding=\"weak\">"
           "<string>" +
           xml_escape(setup.families[1]) + "</string></edit></match>\n";
  xml += "</fontconfig>\n";

  setup.config = FcConfigCreate();
  // A parse error is only logged; the configuration keeps whatever was read.
  if (!FcConfigParseAndLoadFromMemory(setup.config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                      FcTrue))
    platform::log::warn(kLogTarget, "font configuration was not fully read");
  // The font set is built before the embedded files are added, and the files are added to that
  // built set.
  FcConfigBuildFonts(setup.config);
  for (const auto& file : files) {
    if (file.empty())
      continue;
    if (!FcConfigAppFontAddFile(setup.config, reinterpret_cast<const FcChar8*>(file.c_str())))
      platform::log::warn(kLogTarget, "could not register an embedded font",
                          {{"path", file.string()}});
  }
  return setup;
}

} // namespace

// Lists fonts whose language set covers "und-zsye", asking only for their family; any match
// counts. A null configuration is false.
bool hay_fuente_de_emoji(FcConfig* config) {
  if (!config)
    return false;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("und-zsye"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts)
    FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// An existing file with the same bytes counts as written and is left untouched. The inner scope
// closes the reader before the file is replaced.
bool write_if_changed(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string existing((std::istreambuf_iterator<char>(in)), {});
      if (existing.size() == size && std::memcmp(existing.data(), bytes, size) == 0)
        return true;
    }
  }
  return platform::dirs::write_atomically(path,
                                          std::string_view(static_cast<const char*>(bytes), size),
                                          platform::dirs::FileAccess::Private)
      .has_value();
}

// The local static makes build run exactly once, even when several threads call this first at the
// same time; its configuration is never freed.
const FontSetup& font_setup() {
  static const FontSetup setup = build();
  return setup;
}

} // namespace tavok_text::detail

namespace tavok_text {

// Runs the one-time setup now, so the folder and file writes happen here rather than at the first
// layout.
void prepare_fonts() {
  (void)detail::font_setup();
}

} // namespace tavok_text
