#!/usr/bin/env python3
"""Lists the identifiers of our C++ that are neither a term of docs/GLOSSARY.md nor English.

Usage: scripts/name-scan.py

Every name of our own is English; the Spanish names the design gave are kept and listed in the
glossary (its terms are the identifiers it writes in backticks). This scan reads the C++ that git
tracks (*.h, *.cpp; comments and string literals left out, shader sources in raw strings kept),
splits each identifier into its words (snake_case, CamelCase) and reports the identifiers with a
Spanish word that no glossary term covers. A glossary term counts wherever it appears whole inside
a longer name (`Conceptos` in `ConceptosTest`), in the case the glossary writes it.

A word is Spanish when the Spanish word list knows it (directly or through a plural, gerund or
participle) and the English one does not, or when it is unknown to both and ends like a Spanish
word (-ción, -ando, -ado, -ido …). Abbreviations and technical words are left alone: the scan is
a reading aid, not a gate, and always exits 0 once it has run.

Needs the Debian word lists: apt-get install wamerican wspanish.
Output: one line per identifier (uses, identifier, first use, number of files), then the totals;
identifiers that extend a multi-word given name with English words follow in a second list, since
a variant of our own gets an English name of its own.
"""

import collections
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GLOSSARY = ROOT / "docs" / "GLOSSARY.md"
ENGLISH_LIST = Path("/usr/share/dict/american-english")
SPANISH_LIST = Path("/usr/share/dict/spanish")

# Words of our code that the Spanish list holds, or that look like a Spanish form of one, but
# that read as English (British spellings included) or as common abbreviations here.
TECHNICAL = {
    "pos", "tri", "tris", "sel", "psi", "tau", "rho", "phi", "kappa", "lua", "wat", "proto", "frac",
    "luma", "deque", "atan", "asin", "acos", "atol", "pre", "res", "vis", "fres", "util", "fileno",
    "nanos", "albedo", "noto", "para", "centre", "placeable", "invocable", "recompute",
}

# Spanish words the English list also holds (cola, vista, mover …) that read as Spanish here.
FALSE_FRIENDS = {
    "cola", "colas", "vista", "vistas", "mover", "alto", "altos", "pulsar", "valor", "valores",
    "rico", "leer", "primer", "anterior", "antes", "cortes", "largo", "gris",
    "salvo", "toque", "toques", "relieve",
}

SPANISH_ENDINGS = ("cion", "ciones", "dad", "dades", "mente", "ando", "iendo", "ado", "ada",
                   "ados", "adas", "ido", "ida", "idos", "idas", "dor", "dora", "dores")


def fold(word):
    decomposed = unicodedata.normalize("NFD", word)
    return "".join(c for c in decomposed if unicodedata.category(c) != "Mn").lower()


def load_words(path):
    return {fold(w.strip()) for w in path.read_text(encoding="utf-8").splitlines()
            if w.strip() and "'" not in w}


def stems(word):
    """The word and the forms it may come from: plural, gerund, participle, a few tenses."""
    out = [word]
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


class Language:
    def __init__(self, english, spanish):
        self.english = english
        self.spanish = spanish
        self.cache = {}

    def is_spanish(self, part):
        word = part.lower()
        if word not in self.cache:
            self.cache[word] = self._judge(word)
        return self.cache[word]

    def _judge(self, word):
        if word in FALSE_FRIENDS:
            return True
        if len(word) < 3 or word in self.english or word in TECHNICAL or not word.isalpha():
            return False
        if any(s in self.spanish and s not in self.english for s in stems(word)):
            return True
        # A Spanish plural of a word both languages share: cursores, decimales.
        if re.fullmatch(r"\w{3,}[lrnd]es", word) and word[:-2] in self.english:
            return True
        return len(word) >= 6 and word.endswith(SPANISH_ENDINGS)


def split_words(identifier):
    """Words of an identifier in their written case: `fila_de_pos` and `RelojDeGrabacion`."""
    spaced = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", identifier)
    spaced = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", spaced)
    return [w for w in re.split(r"[_0-9]+", spaced) if w]


def glossary_terms():
    text = GLOSSARY.read_text(encoding="utf-8")
    terms = set()
    for span in re.findall(r"`([^`\n]+)`", text):
        terms.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", span))
    return terms


RAW_STRING = re.compile(r'(?:u8|[uUL])?R"([^()\\\s]{0,16})\((.*?)\)\1"', re.S)
SHADER = re.compile(r"\buniform\b|\blayout\s*\(|\bvoid\s+\w+\s*\(")
LITERAL_OR_COMMENT = re.compile(
    r"//[^\n]*|/\*.*?\*/|(?:u8|[uUL])?\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)


def code_of(source):
    """The source with comments and literals blanked (line numbers kept); shaders stay."""
    def raw(match):
        body = match.group(2)
        if match.group(1) == "GLSL" or SHADER.search(body):
            return " " + body + " "
        return "\n" * match.group(0).count("\n")

    def blank(match):
        return "\n" * match.group(0).count("\n") + " "

    # Raw strings first, comments and quoted literals after; a comment that quotes a raw
    # string is rare enough to be ignored.
    source = RAW_STRING.sub(raw, source)
    source = LITERAL_OR_COMMENT.sub(blank, source)
    return re.sub(r"(?m)^[ \t]*#[ \t]*include\b[^\n]*", "", source)


def tracked_sources():
    listing = subprocess.run(["git", "-C", str(ROOT), "ls-files", "*.h", "*.cpp"],
                             capture_output=True, text=True, check=True).stdout
    return [p for p in listing.split("\n") if p]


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


def main():
    missing = [str(p) for p in (ENGLISH_LIST, SPANISH_LIST) if not p.exists()]
    if missing:
        print("name-scan: word lists missing (" + ", ".join(missing) +
              "); install them with: apt-get install wamerican wspanish", file=sys.stderr)
        return 1
    language = Language(load_words(ENGLISH_LIST), load_words(SPANISH_LIST))
    terms = glossary_terms()
    term_index = collections.defaultdict(list)
    for seq in {tuple(split_words(t)) for t in terms}:
        if seq:
            term_index[seq[0]].append(seq)

    uses = collections.Counter()
    first = {}
    files = collections.defaultdict(set)
    for path in tracked_sources():
        source = (ROOT / path).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(code_of(source).split("\n"), 1):
            for identifier in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", line):
                uses[identifier] += 1
                files[identifier].add(path)
                first.setdefault(identifier, (path, number))

    foreign, variants = [], []
    for identifier in uses:
        if identifier in terms:
            continue
        words = split_words(identifier)
        marks, used = covered(words, term_index)
        if any(not m and language.is_spanish(w) for w, m in zip(words, marks)):
            foreign.append(identifier)
        elif any(len(seq) > 1 and seq[0].islower() and any(language.is_spanish(w) for w in seq)
                 for seq in used):
            variants.append(identifier)

    def report(names):
        for identifier in sorted(names, key=lambda i: (first[i], i)):
            path, number = first[identifier]
            print(f"{uses[identifier]:6}  {identifier:40}  {path}:{number}"
                  f"  ({len(files[identifier])} files)")

    report(foreign)
    print(f"{len(foreign)} identifiers ({sum(uses[i] for i in foreign)} uses) are neither a "
          "glossary term nor English.")
    if variants:
        print("\nGiven names extended with English words:")
        report(variants)
        print(f"{len(variants)} identifiers.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
