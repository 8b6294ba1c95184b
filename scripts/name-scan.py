#!/usr/bin/env python3
"""Lists the names of our C++ that are neither a term of docs/GLOSSARY.md nor English.

Usage: scripts/name-scan.py

Every name of our own is English; the Spanish names the design gave are kept and listed in the
glossary (its terms are the identifiers it writes in backticks). This scan reads the C++ that git
tracks (*.h, *.cpp; comments and string literals left out, shader sources in raw strings kept),
splits each identifier into its words (snake_case, CamelCase) and reports:

1. identifiers with a Spanish word that no glossary term covers. A glossary term counts wherever
   it appears whole inside a longer name (`Conceptos` in `ConceptosTest`), in the case the
   glossary writes it;
2. identifiers that extend a multi-word given name with English words (a variant of our own
   gets an English name of its own);
3. given words used for something other than what their glossary row names: a name that is
   exactly a term, in a file that mentions none of the places its row names (the namespace,
   module or type in the row's third column), or a term that names only a module used as a
   plain name there;
4. tracked file names (any extension) with a Spanish word that no term covers, or named after
   a term in a file that mentions none of its row's places;
5. glossary names that nothing in the code uses: an identifier in backticks that no identifier,
   file or folder name or string of the C++ is, a file named in backticks that git does not
   track, a pattern (`k_<lang>_claves`) that no identifier matches. A stale term would let
   the scan accept new names built on it.

A word is Spanish when
- the Spanish list knows it, or a form it may come from (plural, gerund, participle, a tense,
  with the stem changes tiene/tener, puede/poder, siguen/seguir), and the English list does not
  hold it as a lower-case word (proper nouns such as "Luz" are no English words of code);
- both lists hold it and it is not one of the words known to read as English here (`con`,
  `hay` and `dos` read as Spanish; `base`, `total` and `once` as English);
- it is one of the short Spanish words that join a longer name (`en`, `de`, `y` …), inside a
  name of several words;
- neither list knows it and it looks Spanish: it ends like a Spanish word (-ción, -ando …) or
  its letters follow Spanish far more than English (a letter model built from both lists).
Abbreviations and technical words are left alone: the scan is a reading aid, not a gate, and
always exits 0 once it has run.

Needs the Debian word lists: apt-get install wamerican wspanish.
Output: one section per check, one line per name (uses, name, first use, number of files), the
totals of each check, and last the total of all findings: 0 when there is none.
"""

import collections
import math
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GLOSSARY = ROOT / "docs" / "GLOSSARY.md"
ENGLISH_LIST = Path("/usr/share/dict/american-english")
SPANISH_LIST = Path("/usr/share/dict/spanish")

# Words of our code that the Spanish list holds, or that look like a Spanish form of one, or
# that neither list knows and whose letters look Spanish, but that read as English (British
# spellings included), as common abbreviations or as names of other software here.
TECHNICAL = {
    "pos", "tri", "tris", "sel", "psi", "tau", "rho", "phi", "kappa", "lua", "wat", "proto", "frac",
    "luma", "deque", "atan", "asin", "acos", "atol", "pre", "res", "vis", "fres", "util", "fileno",
    "nanos", "albedo", "noto", "para", "centre", "placeable", "invocable", "recompute",
    "len", "val", "java", "ron", "quechua", "aurora", "elixir", "bez", "uchar", "goto", "nocache",
    "indir", "atof", "nocase", "mallinfo", "enotdir", "dejavu", "mkfifo", "menubar", "premul",
    "siginfo", "bilinear", "unichar", "gunichar", "gchar", "lchar", "zaxis", "yaxis", "xaxis",
    "separatei", "endif", "altgr", "testkit", "velmorin", "postfx", "protobuf", "terraform",
    "errno", "alignof", "environ", "constexpr", "consteval", "setenv", "micro", "redoable", "constructible",
    "nodelete", "dotfiles", "sigaction", "sigabrt", "filename", "flexbox", "localtime", "requestor",
    "pragma", "onlydir", "incbin", "inode", "pollin", "evdev", "execv", "atspi", "pango",
    "serde", "codec", "fcntl", "pollfd", "getuid", "mkdir", "unicode", "emoji", "tavok", "orlith",
    "nurel", "solvu", "vintrel", "zozuda", "brastel", "dastel", "lemmings", "sdl", "xkb", "atk",
    "ime", "vulkan", "tuple", "orvel", "rdbuf", "setfl", "dlsym", "stdin", "popen", "exe",
    "centres", "getppid", "sched_getcpu", "getcpu", "recurse",
}

# Words both lists hold that read as English here. Any other word both lists hold reads as
# Spanish (con, hay, dos, fin, luz …): a new one is reported until it is named in English or
# added here.
ENGLISH_READINGS = {
    "actor", "anchor", "area", "arena", "aria", "atlas", "auto", "axis", "balance", "bar", "base",
    "basis", "camera", "can", "cancel", "canonical", "cap", "cardinal", "col", "colon", "color",
    "comparable", "compatible", "compositor", "contagion", "convertible", "cursor", "data",
    "decimal", "delta", "detector", "diagonal", "dimension", "dimensional", "divisor", "editor",
    "ensemble", "epsilon", "error", "escape", "euro", "exclusion", "expansion", "extension",
    "extra", "factor", "far", "fatal", "final", "flexible", "gen", "global", "grant", "grave",
    "grey", "halo", "home", "horizontal", "ideal", "inclusive", "index", "inter", "interior",
    "invisible", "item", "job", "lambda", "lay", "linear", "literal", "loan", "local", "logical",
    "lustre", "manual", "material", "maximum", "medium", "memo", "mesa", "meta", "metal",
    "minimum", "monitor", "mono", "multi", "mutable", "name", "natural", "neutral", "non",
    "normal", "once", "original", "pan", "pane", "panel", "paste", "per", "persuasion", "pillar",
    "placer", "plan", "plural", "plus", "polar", "post", "precision", "prior", "provisional",
    "pure", "radial", "real", "recipe", "red", "region", "regional", "regular", "render",
    "replica", "reps", "resolver", "reversible", "revision", "rule", "sector", "semi", "sigma",
    "simple", "sin", "single", "social", "sub", "super", "tan", "ten", "terminal", "theta", "top",
    "total", "trace", "triple", "true", "ultra", "union", "variable", "vector", "version",
    "vertical", "via", "virtual", "visible", "visual", "zigzag", "del", "principal", "motor",
    "nave", "media",
}

# Short Spanish words that join the words of a longer name: `fila_de_pos`, `click_en_at`.
CONNECTIVES = {"en", "de", "del", "el", "la", "las", "los", "al", "un", "una", "y", "por", "es",
               "se", "su"}

# Forms of Spanish verbs that no rule below reaches from their infinitive.
IRREGULAR = {
    "hay", "hubo", "habia", "habra", "haya", "fue", "fueron", "era", "eran", "son", "sea", "sean",
    "esta", "estan", "estaba", "va", "van", "voy", "iba", "dio", "dijo", "hizo", "hace", "hacen",
    "puso", "pone", "ponen", "sale", "salen", "trae", "vino", "tuvo", "pudo", "quiso", "sabe",
}

SPANISH_ENDINGS = ("cion", "ciones", "dad", "dades", "mente", "ando", "iendo", "ado", "ada",
                   "ados", "adas", "ido", "ida", "idos", "idas", "dor", "dora", "dores")

# Endings of a word neither list knows that mark it as Spanish when no English word is its stem:
# drawable comes from draw, clicable from no English word.
UNKNOWN_ENDINGS = ("able", "ables", "ible", "ibles")

# Verb endings after the stem, with the infinitive endings they may come from.
VERB_ENDINGS = (
    ("amos", ("ar",)), ("emos", ("er",)), ("imos", ("ir",)), ("aron", ("ar",)),
    ("ieron", ("er", "ir")), ("aban", ("ar",)), ("aba", ("ar",)), ("ian", ("er", "ir")),
    ("aste", ("ar",)), ("iste", ("er", "ir")), ("io", ("er", "ir")), ("an", ("ar", "er", "ir")),
    ("en", ("er", "ir", "ar")), ("as", ("ar", "er", "ir")), ("es", ("er", "ir", "ar")),
    ("a", ("ar", "er", "ir")), ("e", ("er", "ir", "ar")), ("o", ("ar", "er", "ir")),
    ("ia", ("er", "ir")),
)
# Stem vowels that change under stress: tiene/tener, puede/poder, siguen/seguir, juega/jugar.
STEM_CHANGES = (("ie", "e"), ("ue", "o"), ("ue", "u"), ("i", "e"))

# A word neither list knows counts as Spanish when its letters score at least this much more
# likely (per letter, natural log) under the Spanish model than under the English one.
LETTER_MODEL_MARGIN = 0.25
LETTER_MODEL_ORDER = 4


def fold(word):
    decomposed = unicodedata.normalize("NFD", word)
    return "".join(c for c in decomposed if unicodedata.category(c) != "Mn").lower()


def read_list(path):
    return [w.strip() for w in path.read_text(encoding="utf-8").splitlines()
            if w.strip() and "'" not in w]


def stems(word, plural=True):
    """The word and the forms it may come from: plural, gerund, participle, a few tenses."""
    out = [word]
    if plural and word.endswith("s") and len(word) > 4:
        out += stems(word[:-1], False)
        if word.endswith("es"):
            out += stems(word[:-2], False)
    for ending, replacements in (("ces", ("z",)), ("es", ("",)), ("s", ("",)),
                                 ("ando", ("ar",)), ("iendo", ("er", "ir")),
                                 ("ado", ("ar",)), ("ada", ("ar",)), ("ados", ("ar",)),
                                 ("adas", ("ar",)), ("ido", ("er", "ir")), ("ida", ("er", "ir")),
                                 ("idos", ("er", "ir")), ("idas", ("er", "ir")),
                                 ("able", ("ar",)), ("ible", ("er", "ir")), ("ia", ("er", "ir")),
                                 ("io", ("er", "ir")), ("a", ("ar",)), ("e", ("er", "ir", "ar")),
                                 ("o", ("ar", "er", "ir"))):
        if word.endswith(ending) and len(word) > len(ending) + 2:
            out += [word[: -len(ending)] + r for r in replacements]
    if word.startswith("re") and len(word) > 6:
        out += stems(word[2:])
    return out


def verb_forms(word):
    """Infinitives a conjugated form may come from, the stem's vowel changes undone."""
    out = []
    for ending, infinitives in VERB_ENDINGS:
        if not word.endswith(ending) or len(word) < len(ending) + 2:
            continue
        stem = word[: -len(ending)]
        variants = {stem}
        for changed, plain in STEM_CHANGES:
            at = stem.rfind(changed)
            if at >= 0:
                variants.add(stem[:at] + plain + stem[at + len(changed):])
        out += [v + i for v in variants for i in infinitives]
    return out


class LetterModel:
    """Letter n-grams of a word list, with add-k smoothing."""

    def __init__(self, words, order):
        self.order = order
        self.grams = collections.Counter()
        self.contexts = collections.Counter()
        for word in words:
            padded = "^" * (order - 1) + word + "$"
            for i in range(len(padded) - order + 1):
                self.grams[padded[i:i + order]] += 1
                self.contexts[padded[i:i + order - 1]] += 1

    def log_likelihood(self, word):
        padded = "^" * (self.order - 1) + word + "$"
        total = 0.0
        for i in range(len(padded) - self.order + 1):
            gram = padded[i:i + self.order]
            total += math.log((self.grams[gram] + 0.1) / (self.contexts[gram[:-1]] + 3.0))
        return total


class Language:
    def __init__(self, english_entries, spanish_entries):
        self.english = {fold(w) for w in english_entries if w[:1].islower()}
        self.english_any = {fold(w) for w in english_entries}
        self.spanish = {fold(w) for w in spanish_entries}
        self.english_model = LetterModel(self.english, LETTER_MODEL_ORDER)
        self.spanish_model = LetterModel(self.spanish, LETTER_MODEL_ORDER)
        self.cache = {}

    def is_english(self, word):
        return word.lower() in self.english or word.lower() in TECHNICAL

    def is_spanish(self, part):
        word = part.lower()
        if word not in self.cache:
            self.cache[word] = self._judge(word)
        return self.cache[word]

    def _english_stem(self, word):
        """Whether a word in -able or -ible is made from an English word (drawable, resizable,
        unfilterable)."""
        stem = re.sub(r"[ai]bles?$", "", word)
        for prefix in ("", "un", "re", "non"):
            if stem.startswith(prefix):
                rest = stem[len(prefix):]
                if {rest, rest + "e", rest[:-1] if rest[-1:] == rest[-2:-1] else rest} & \
                        self.english:
                    return True
        return False

    def _spanish_form(self, word):
        if word in IRREGULAR:
            return True
        if any(s in self.spanish and s not in self.english for s in stems(word)):
            return True
        return len(word) >= 5 and any(v in self.spanish for v in verb_forms(word))

    def _judge(self, word):
        technical = {word, word[:-1] if word.endswith("s") else word}
        technical |= {w[2:] for w in technical if w.startswith("re")}
        if technical & TECHNICAL or word in CONNECTIVES or not word.isalpha() or len(word) < 3:
            return False  # the short Spanish words are judged by place, in foreign_words
        if word in self.english:
            return (word in self.spanish or word in IRREGULAR) and word not in ENGLISH_READINGS
        if word in self.english_any and word not in self.spanish:
            return False
        if self._spanish_form(word):
            return True
        # A Spanish plural of a word both languages share: cursores, decimales.
        if re.fullmatch(r"\w{3,}[lrnd]es", word) and word[:-2] in self.english:
            return True
        if len(word) >= 6 and word.endswith(SPANISH_ENDINGS):
            return True
        if len(word) >= 6 and word.endswith(UNKNOWN_ENDINGS) and not self._english_stem(word):
            return True
        if len(word) < 5:
            return False
        margin = (self.spanish_model.log_likelihood(word) -
                  self.english_model.log_likelihood(word)) / (len(word) + 1)
        return margin >= LETTER_MODEL_MARGIN


def split_words(identifier):
    """Words of an identifier in their written case: `fila_de_pos` and `RelojDeGrabacion`."""
    spaced = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", identifier)
    spaced = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", spaced)
    return [w for w in re.split(r"[_0-9]+", spaced) if w]


def foreign_words(identifier, words, marks, language):
    """The words of a name, not covered by a term, that are Spanish where they stand."""
    out = []
    # The short Spanish words join the lower-case words of a snake_case name (`de_config`);
    # `en_US` names a locale, `PathEl` and `SDL_DelEventWatch` abbreviate English words.
    joined = "_" in identifier and not re.fullmatch(r"[a-z]{2}_[A-Z]{2}", identifier)
    for i, (word, marked) in enumerate(zip(words, marks)):
        if marked:
            continue
        if word in CONNECTIVES:
            if not joined or len(words) < 2:
                continue
            # `y` also names a coordinate (`pos_y`, `position_y_kind`): it joins only words of
            # which one is Spanish.
            if word == "y" and not any(0 <= j < len(words) and (
                    language.is_spanish(words[j]) or marks[j] and
                    words[j].lower() not in language.english) for j in (i - 1, i + 1)):
                continue
            out.append(word)
        elif language.is_spanish(word):
            out.append(word)
    return out


# ---------------------------------------------------------------------------------------------
# The glossary: its terms, and for each term the places its rows name.

LIBRARIES = re.compile(r"velmorin_library\(\s*([a-z_0-9]+)")


def glossary_rows(glossary, libraries):
    """(terms, places, homes) of every table row: the identifiers in backticks in its first
    column; every part of the names in backticks in its third column (namespaces, modules,
    types, and the stems of file names); and the libraries that hold a term directly
    (`orlith_geom::dentro`)."""
    rows = []
    for line in glossary.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not line.startswith("|") or set(cells[0]) <= {"-"}:
            continue
        terms = set()
        for span in re.findall(r"`([^`\n]+)`", cells[0]):
            terms.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", span))
        places, homes = set(), collections.defaultdict(set)
        for span in re.findall(r"`([^`\n]+)`", cells[2]):
            parts = span.split("::")
            if len(parts) >= 2 and parts[-2] in libraries:
                homes[parts[-1]].add(parts[-2])
            for part in parts:
                part = Path(part).stem if "/" in part or "." in part else part
                if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", part):
                    places.add(part)
        # A module named in the third column holds what the row names (module `geometria`).
        for module in re.findall(r"module\s+`([^`\n]+)`", cells[2]):
            homes.setdefault("module:" + module.split("::")[-1], set())
        rows.append((terms, places, homes))
    return rows


def glossary_terms(glossary):
    terms = set()
    for span in re.findall(r"`([^`\n]+)`", glossary):
        terms.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", span))
    return terms


# Namespaces too wide to tell what a name within them names.
WIDE_PLACES = {"render", "eventloop", "detail", "anim", "a11y", "std"}


def term_places(rows, libraries):
    """The places of each one-word term: the namespaces, modules and types its rows name, and
    their distinctive terms (of several words, or capitalised), which a use of the term in its
    own sense stands beside; and the libraries that hold it directly. Library-wide namespaces
    say nothing of what a name within them names, nor does a term of several rows (`geometria`
    names three modules): both are left out."""
    rows_of = collections.Counter(t for terms, _, _ in rows for t in terms)
    places = collections.defaultdict(set)
    homes = collections.defaultdict(set)
    for terms, row_places, row_homes in rows:
        narrow = {p for p in row_places if p not in libraries and p not in WIDE_PLACES and
                  rows_of[p] < 2}
        distinctive = {t for t in terms if ("_" in t.strip("_") or not t.islower()) and
                       rows_of[t] < 2}
        for term in terms:
            if re.fullmatch(r"[A-Za-z][a-z]+", term):
                places[term] |= (narrow | distinctive) - {term}
                homes[term] |= row_homes.get(term, set())
        for key in row_homes:
            if key.startswith("module:"):
                module = key[len("module:"):]
                places[module] |= (narrow | distinctive) - {module}
    return places, homes


def library_folders():
    """Each library's folder, from its CMakeLists.txt."""
    folders = {}
    for path in tracked("*CMakeLists.txt"):
        for name in LIBRARIES.findall((ROOT / path).read_text(encoding="utf-8")):
            folders[name] = str(Path(path).parent) + "/"
    return folders


# ---------------------------------------------------------------------------------------------
# The code.

RAW_STRING = re.compile(r'(?:u8|[uUL])?R"([^()\\\s]{0,16})\((.*?)\)\1"', re.S)
SHADER = re.compile(r"\buniform\b|\blayout\s*\(|\bvoid\s+\w+\s*\(")
LITERAL_OR_COMMENT = re.compile(
    r"//[^\n]*|/\*.*?\*/|(?:u8|[uUL])?\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)


def code_of(source, literals=None):
    """The source with comments and literals blanked (line numbers kept); shaders stay. The
    texts of the string literals blanked are added to `literals` when it is given."""
    def raw(match):
        body = match.group(2)
        if match.group(1) == "GLSL" or SHADER.search(body):
            return " " + body + " "
        if literals is not None:
            literals.append(body)
        return "\n" * match.group(0).count("\n")

    def blank(match):
        text = match.group(0)
        if literals is not None and not text.startswith(("//", "/*")) and text.endswith('"'):
            literals.append(text)
        return "\n" * match.group(0).count("\n") + " "

    # Raw strings first, comments and quoted literals after; a comment that quotes a raw
    # string is rare enough to be ignored.
    source = re.sub(r"(?<=[0-9A-Fa-f])'(?=[0-9A-Fa-f])", "", source)  # 0xffff'ffff
    source = RAW_STRING.sub(raw, source)
    source = LITERAL_OR_COMMENT.sub(blank, source)
    return re.sub(r"(?m)^[ \t]*#[ \t]*include\b[^\n]*", "", source)


def tracked(*patterns):
    listing = subprocess.run(["git", "-C", str(ROOT), "ls-files", *patterns],
                             capture_output=True, text=True, check=True).stdout
    return [p for p in listing.split("\n") if p]


def index_of(sequences):
    """The terms' word sequences by their first word, for covered()."""
    index = collections.defaultdict(list)
    for seq in set(sequences):
        if seq:
            index[seq[0]].append(seq)
    return index


def covered(words, term_index):
    """Marks the words that glossary terms span; returns the marks and the terms used."""
    marks = [False] * len(words)
    used = []
    for i, word in enumerate(words):
        for seq in term_index.get(word, ()):
            if tuple(words[i:i + len(seq)]) == seq:
                marks[i:i + len(seq)] = [True] * len(seq)
                used.append(seq)
    return marks, used


# Not the letters of a number (0x23FA, 1e3, 0xffff'ffffu, 0x1.fffffep-1).
IDENTIFIER = re.compile(r"(?<![0-9A-Za-z_.'])[A-Za-z_][A-Za-z0-9_]*")


class Uses:
    def __init__(self):
        self.count = collections.Counter()
        self.first = {}
        self.files = collections.defaultdict(set)

    def add(self, name, path, number):
        self.count[name] += 1
        self.files[name].add(path)
        self.first.setdefault(name, (path, number))

    def report(self, names):
        for name in sorted(names, key=lambda n: (self.first[n], n)):
            path, number = self.first[name]
            print(f"{self.count[name]:6}  {name:40}  {path}:{number}"
                  f"  ({len(self.files[name])} files)")


WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def unused_terms(glossary, used, paths):
    """The glossary's names in backticks that nothing in the code uses, each with the line of
    its first mention: an identifier that is not in `used` (the identifiers, string words and
    file and folder names of the code), a file that is not among the tracked `paths`, a pattern
    whose `<…>` stand for any word characters that no name of `used` matches."""
    out = {}
    for number, line in enumerate(glossary.splitlines(), 1):
        for span in re.findall(r"`([^`\n]+)`", line):
            if "<" in span:
                pattern = re.compile("".join(
                    "[A-Za-z0-9_]+" if part.startswith("<") else re.escape(part)
                    for part in re.split(r"(<[^>]*>)", span)))
                unused = [] if any(pattern.fullmatch(w) for w in used) else [span]
            elif re.fullmatch(r"[\w/.-]+\.[a-z]+", span):
                unused = [] if any(p == span or p.endswith("/" + span) for p in paths) else [span]
            else:
                unused = [w for w in WORD.findall(span) if w not in used]
            for term in unused:
                out.setdefault(term, number)
    return out


def in_place(code_words, path, places):
    """Whether a file names one of the places: in its code, or as its own name."""
    stem = Path(path).stem
    return bool(places & code_words) or stem in places


def main():
    missing = [str(p) for p in (ENGLISH_LIST, SPANISH_LIST) if not p.exists()]
    if missing:
        print("name-scan: word lists missing (" + ", ".join(missing) +
              "); install them with: apt-get install wamerican wspanish", file=sys.stderr)
        return 1
    language = Language(read_list(ENGLISH_LIST), read_list(SPANISH_LIST))
    folders = library_folders()
    glossary = GLOSSARY.read_text(encoding="utf-8")
    rows = glossary_rows(glossary, set(folders))
    terms = glossary_terms(glossary)
    places, homes = term_places(rows, set(folders))
    term_index = index_of(tuple(split_words(t)) for t in terms)

    uses = Uses()
    misused = Uses()
    identifiers_of = {}  # each source's identifiers, for the file names' check
    literals = []  # the texts of the string literals, for the unused terms
    for path in tracked("*.h", "*.cpp"):
        code = code_of((ROOT / path).read_text(encoding="utf-8", errors="replace"), literals)
        code_words = identifiers_of[path] = set(IDENTIFIER.findall(code))
        for number, line in enumerate(code.split("\n"), 1):
            for match in IDENTIFIER.finditer(line):
                identifier = match.group(0)
                uses.add(identifier, path, number)
                # A member or global named after a term: m_puente, g_puente.
                bare = re.sub(r"^[mgs]_", "", identifier)
                if bare not in places or language.is_english(bare):
                    continue
                # A namespace, a qualified name or a member is judged where it is declared.
                rest = line[match.end():].lstrip()
                before = line[:match.start()].rstrip()
                if rest.startswith("::") or before.endswith(("namespace", "::", ".", "->")):
                    continue
                # A given type is judged where a type of that name is declared.
                if bare[0].isupper() and not re.search(r"\b(?:struct|class|enum|union)$",
                                                       before) and not rest.startswith("="):
                    continue
                if any(path.startswith(folders[lib]) for lib in homes[bare]):
                    continue
                if not in_place(code_words - {identifier, bare}, path, places[bare]):
                    misused.add(identifier, path, number)

    foreign, variants = [], []
    for identifier in uses.count:
        if identifier in terms:
            continue
        words = split_words(identifier)
        marks, used = covered(words, term_index)
        if foreign_words(identifier, words, marks, language):
            foreign.append(identifier)
        elif any(len(seq) > 1 and seq[0].islower() and any(language.is_spanish(w) for w in seq)
                 for seq in used):
            variants.append(identifier)

    # File names the glossary gives (source `render/geometria.cpp`).
    given_files = {span for span in re.findall(r"`([^`\n]+)`", glossary)
                   if re.fullmatch(r"[\w/.-]+\.(?:h|cpp)", span)}
    foreign_files, misplaced_files = [], []
    # File names are written in lower case: `despachador.h` holds `Despachador`.
    lower_terms = {t.lower() for t in terms}
    lower_index = index_of(tuple(w.lower() for w in split_words(t)) for t in terms)
    paths = tracked()
    for path in paths:
        name = Path(path).name.split(".")[0]
        words = [w.lower() for w in split_words(name.replace("-", "_"))]
        marks, _ = covered(words, lower_index)
        if name.lower() not in lower_terms and foreign_words(name, words, marks, language):
            foreign_files.append(path)
        elif name in places and path.endswith((".h", ".cpp")) and not any(
                path.startswith(folders[lib]) for lib in homes[name]):
            identifiers = identifiers_of[path]
            words = {w.lower() for i in identifiers for w in split_words(i)}
            if name not in words and not places[name] & identifiers and not any(
                    path.endswith("/" + f) for f in given_files):
                misplaced_files.append(path)

    # Names of the code a glossary term may stand for: identifiers, the words of strings, and
    # the names of files and folders (`tavok-entrada` holds `tavok_entrada`).
    used = set(uses.count) | {w for text in literals for w in WORD.findall(text)}
    for path in paths:
        for part in path.split("/"):
            stem = part.split(".")[0]
            used |= {stem, stem.replace("-", "_")}
    unused = unused_terms(glossary, used, paths)

    uses.report(foreign)
    print(f"{len(foreign)} identifiers ({sum(uses.count[i] for i in foreign)} uses) are neither "
          "a glossary term nor English.")
    if variants:
        print("\nGiven names extended with English words:")
        uses.report(variants)
        print(f"{len(variants)} identifiers.")
    if misused.count:
        print("\nGiven words used where their glossary row does not place them:")
        misused.report(misused.count)
        print(f"{len(misused.count)} words ({sum(misused.count.values())} uses).")
    if foreign_files or misplaced_files:
        print("\nFile names:")
        for path in foreign_files:
            print(f"  {path}  (Spanish)")
        for path in misplaced_files:
            print(f"  {path}  (named after a term its code does not hold)")
        print(f"{len(foreign_files)} in Spanish, {len(misplaced_files)} named after a term their "
              "code does not hold.")
    if unused:
        print("\nGlossary terms that no identifier, file name or string of the code uses:")
        for term, number in sorted(unused.items(), key=lambda item: item[1]):
            print(f"  {term:40}  {GLOSSARY.relative_to(ROOT)}:{number}")
        print(f"{len(unused)} terms.")
    total = (len(foreign) + len(variants) + len(misused.count) + len(foreign_files) +
             len(misplaced_files) + len(unused))
    print(f"{total} findings in all.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
