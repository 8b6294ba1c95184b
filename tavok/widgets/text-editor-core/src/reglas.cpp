// Rule records of the table-driven lexer, one per language family.

#include "reglas.h"

namespace tavok_widget_text_editor_core::sintaxis {

namespace {

// Each table is a constexpr array of UTF-8 string views, and its length comes from its
// initializer, so a word is added or removed by editing the list alone. Namespace-scope constexpr
// arrays are constant-initialized with static storage, so they are ready before any record below
// is built and last as long as the records do.
constexpr std::string_view k_js_claves[] = {
    "as",       "async",      "await",     "break",    "case",  "catch",  "class",      "const",
    "continue", "debugger",   "default",   "delete",   "do",    "else",   "enum",       "export",
    "extends",  "finally",    "for",       "function", "from",  "if",     "implements", "import",
    "in",       "instanceof", "interface", "let",      "new",   "of",     "private",    "protected",
    "public",   "readonly",   "return",    "static",   "super", "switch", "this",       "throw",
    "try",      "type",       "typeof",    "var",      "void",  "while",  "yield"};
// Mixes lowercase primitive names with capitalised ones such as "Array" and "Promise"; the JS
// record also sets .mayuscula_tipo.
constexpr std::string_view k_js_tipos[] = {
    "any",   "bigint",  "boolean", "never", "number", "object", "string", "symbol", "unknown",
    "Array", "Promise", "Map",     "Set",   "Date",   "RegExp", "JSON",   "Math"};
// "NaN" and "Infinity" are listed as constants beside "true", "false", "null" and "undefined".
constexpr std::string_view k_js_constantes[] = {"true",      "false", "null",
                                                "undefined", "NaN",   "Infinity"};
constexpr std::string_view k_go_claves[] = {
    "break",  "case",        "chan", "const",   "continue", "default", "defer",
    "else",   "fallthrough", "for",  "func",    "go",       "goto",    "if",
    "import", "interface",   "map",  "package", "range",    "return",  "select",
    "struct", "switch",      "type", "var"};
// The sized integer, float and complex names are spelled out one by one, and "error", "rune" and
// "any" are among them.
constexpr std::string_view k_go_tipos[] = {
    "bool", "byte",  "complex64", "complex128", "error",  "float32", "float64",
    "int",  "int8",  "int16",     "int32",      "int64",  "rune",    "string",
    "uint", "uint8", "uint16",    "uint32",     "uint64", "uintptr", "any"};
// "iota" is listed with the literal values "true", "false" and "nil".
constexpr std::string_view k_go_constantes[] = {"true", "false", "nil", "iota"};
// One list serves C and C++: words such as "template", "namespace", "constexpr" and "typename" sit
// beside the C keywords.
constexpr std::string_view k_c_claves[] = {
    "auto",      "break",    "case",     "catch",  "class",     "const",    "constexpr", "continue",
    "default",   "delete",   "do",       "else",   "enum",      "explicit", "extern",    "for",
    "friend",    "goto",     "if",       "inline", "namespace", "new",      "operator",  "private",
    "protected", "public",   "register", "return", "sizeof",    "static",   "struct",    "switch",
    "template",  "this",     "throw",    "try",    "typedef",   "typename", "union",     "using",
    "virtual",   "volatile", "while"};
// Besides the built-in types, the fixed-width names such as "int32_t" and "uint64_t", and
// "size_t", are listed as whole words.
constexpr std::string_view k_c_tipos[] = {"bool",    "char",    "double",   "float",    "int",
                                          "long",    "short",   "signed",   "size_t",   "unsigned",
                                          "void",    "wchar_t", "int8_t",   "int16_t",  "int32_t",
                                          "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t"};
// C's "NULL" and C++'s "nullptr" are both listed.
constexpr std::string_view k_c_constantes[] = {"true", "false", "NULL", "nullptr"};
// Java and Kotlin words share this list: "fun", "val", "when", "companion" and "suspend" appear
// beside "synchronized" and "throws".
constexpr std::string_view k_java_claves[] = {
    "abstract",  "as",           "break",      "case",      "catch",    "class",   "companion",
    "const",     "continue",     "data",       "default",   "do",       "else",    "enum",
    "extends",   "final",        "finally",    "for",       "fun",      "if",      "implements",
    "import",    "in",           "instanceof", "interface", "internal", "is",      "lateinit",
    "native",    "new",          "object",     "open",      "override", "package", "private",
    "protected", "public",       "return",     "sealed",    "static",   "super",   "suspend",
    "switch",    "synchronized", "this",       "throw",     "throws",   "try",     "val",
    "var",       "when",         "while"};
// Holds the Java primitives in lowercase as well as capitalised names such as "Int", "Unit",
// "String" and "List".
constexpr std::string_view k_java_tipos[] = {
    "boolean", "byte",    "char", "double", "float",  "int",   "long", "short",
    "void",    "Boolean", "Byte", "Char",   "Double", "Float", "Int",  "Long",
    "Short",   "String",  "Unit", "Any",    "List",   "Map",   "Set"};
// "this" appears both here and in k_java_claves, and "it" appears here only.
constexpr std::string_view k_java_constantes[] = {"true", "false", "null", "this", "it"};
// Two entries hold more than letters. "defined?" ends in "?", a character RUBY also lists in
// .cola_ident, and "require_relative" contains an underscore.
constexpr std::string_view k_ruby_claves[] = {"alias",
                                              "and",
                                              "begin",
                                              "break",
                                              "case",
                                              "class",
                                              "def",
                                              "defined?",
                                              "do",
                                              "else",
                                              "elsif",
                                              "end",
                                              "ensure",
                                              "for",
                                              "if",
                                              "in",
                                              "module",
                                              "next",
                                              "not",
                                              "or",
                                              "redo",
                                              "require",
                                              "require_relative",
                                              "rescue",
                                              "retry",
                                              "return",
                                              "self",
                                              "super",
                                              "then",
                                              "unless",
                                              "until",
                                              "when",
                                              "while",
                                              "yield"};
// Capitalised core class names; RUBY also sets .mayuscula_tipo.
constexpr std::string_view k_ruby_tipos[] = {"Array",   "Hash",  "String", "Symbol",
                                             "Integer", "Float", "Struct", "Range"};
// "__FILE__" is listed with the literal values "true", "false" and "nil".
constexpr std::string_view k_ruby_constantes[] = {"true", "false", "nil", "__FILE__"};
// Includes the block-ending forms "endif" and "elseif", and the constructs "isset", "unset",
// "empty", "echo" and "print", as words.
constexpr std::string_view k_php_claves[] = {
    "abstract", "and",        "as",        "break",    "case",      "catch",  "class",
    "const",    "continue",   "declare",   "default",  "do",        "echo",   "else",
    "elseif",   "empty",      "endif",     "enum",     "extends",   "final",  "finally",
    "fn",       "for",        "foreach",   "function", "global",    "if",     "implements",
    "include",  "instanceof", "interface", "isset",    "list",      "match",  "namespace",
    "new",      "or",         "print",     "private",  "protected", "public", "readonly",
    "require",  "return",     "static",    "switch",   "throw",     "trait",  "try",
    "unset",    "use",        "var",       "while",    "yield"};
// Lowercase scalar and pseudo-type names such as "mixed", "iterable" and "callable".
constexpr std::string_view k_php_tipos[] = {"array",    "bool",  "callable", "float",  "int",
                                            "iterable", "mixed", "object",   "string", "void"};
// Each literal appears in both lowercase and uppercase spellings, and PHP does not set
// .ignora_mayusculas. "$this" starts with "$", which PHP lists in .prefijos_ident.
constexpr std::string_view k_php_constantes[] = {"true",  "false", "null", "TRUE",
                                                 "FALSE", "NULL",  "$this"};
// PHP's two line markers, "//" and "#". Like every marker table here it holds UTF-32 views, the
// form of the decoded lines the lexers in lexing.h read.
constexpr std::u32string_view k_php_linea[] = {U"//", U"#"};
// Swift's words, including "associatedtype", "subscript", "guard" and "inout".
constexpr std::string_view k_swift_claves[] = {
    "as",     "associatedtype", "break",    "case",      "catch",
    "class",  "continue",       "default",  "defer",     "deinit",
    "do",     "else",           "enum",     "extension", "fallthrough",
    "for",    "func",           "guard",    "if",        "import",
    "in",     "init",           "inout",    "internal",  "is",
    "let",    "open",           "operator", "private",   "protocol",
    "public", "repeat",         "return",   "self",      "static",
    "struct", "subscript",      "switch",   "throw",     "throws",
    "try",    "typealias",      "var",      "where",     "while"};
// Capitalised standard types such as "Optional" and "Dictionary"; SWIFT also sets .mayuscula_tipo.
constexpr std::string_view k_swift_tipos[] = {"Any",        "Bool", "Character", "Double",
                                              "Float",      "Int",  "String",    "Array",
                                              "Dictionary", "Set",  "Optional"};
// Swift writes the empty value as "nil", listed with "true" and "false".
constexpr std::string_view k_swift_constantes[] = {"true", "false", "nil"};
// Lua's reserved words, "goto" and "local" among them.
constexpr std::string_view k_lua_claves[] = {
    "and", "break", "do",  "else", "elseif", "end",    "for",  "function", "goto", "if",
    "in",  "local", "not", "or",   "repeat", "return", "then", "until",    "while"};
// The names of Lua's value types, all lowercase, including "userdata" and "thread".
constexpr std::string_view k_lua_tipos[] = {"string",   "table",  "number",  "boolean",
                                            "function", "thread", "userdata"};
// "self" is listed with the literal values "true", "false" and "nil".
constexpr std::string_view k_lua_constantes[] = {"true", "false", "nil", "self"};
// Lua's "--" line marker. LUA's block pair also begins with "--", so both match at such a spot.
constexpr std::u32string_view k_lua_linea[] = {U"--"};
// Zig's words, including "comptime", "errdefer", "orelse" and "unreachable".
constexpr std::string_view k_zig_claves[] = {
    "align",          "and",      "asm",    "break",  "catch", "comptime",
    "const",          "continue", "defer",  "else",   "enum",  "errdefer",
    "error",          "export",   "extern", "fn",     "for",   "if",
    "inline",         "or",       "orelse", "packed", "pub",   "return",
    "struct",         "switch",   "test",   "try",    "union", "unreachable",
    "usingnamespace", "var",      "while"};
// Fixed-size names such as "u8" and "f64" sit with "usize", "comptime_int" and the pseudo-types
// "anytype" and "noreturn".
constexpr std::string_view k_zig_tipos[] = {
    "anyerror", "anytype", "bool", "c_int", "comptime_int", "f16",   "f32",
    "f64",      "i8",      "i16",  "i32",   "i64",          "isize", "type",
    "u8",       "u16",     "u32",  "u64",   "usize",        "void",  "noreturn"};
// Zig's literal words, with both "null" and "undefined".
constexpr std::string_view k_zig_constantes[] = {"true", "false", "null", "undefined"};
// Haskell's reserved words, including the fixity declarations "infix", "infixl" and "infixr".
constexpr std::string_view k_haskell_claves[] = {
    "case",   "class",   "data", "default", "deriving", "do",     "else",     "foreign",
    "if",     "import",  "in",   "infix",   "infixl",   "infixr", "instance", "let",
    "module", "newtype", "of",   "then",    "type",     "where"};
// Capitalised type names such as "Maybe", "Either" and "IO".
constexpr std::string_view k_haskell_tipos[] = {"Bool",    "Char", "Double", "Float",  "Int",
                                                "Integer", "IO",   "Maybe",  "String", "Either"};
// The constructors "Nothing" and "Just" are listed as constants beside "True" and "False".
constexpr std::string_view k_haskell_constantes[] = {"True", "False", "Nothing", "Just"};
// Haskell's "--" line marker. HASKELL's block pair "{-" "-}" shares no leading character with it.
constexpr std::u32string_view k_haskell_linea[] = {U"--"};
// Shell reserved words together with builtins such as "export", "read", "trap" and "source".
constexpr std::string_view k_shell_claves[] = {
    "case", "do",       "done",   "elif", "else",  "esac",  "exit",     "export", "fi",
    "for",  "function", "if",     "in",   "local", "read",  "readonly", "return", "select",
    "set",  "shift",    "source", "then", "trap",  "unset", "until",    "while"};
// Common external commands such as "grep", "sed" and "awk", which SHELL places under .tipos.
constexpr std::string_view k_shell_tipos[] = {"awk",   "cat",  "cd",     "chmod", "cp",   "curl",
                                              "cut",   "echo", "find",   "grep",  "head", "ls",
                                              "mkdir", "mv",   "printf", "rm",    "sed",  "sort",
                                              "tail",  "test", "tr",     "uniq",  "wc",   "xargs"};
// Only "true" and "false" are listed.
constexpr std::string_view k_shell_constantes[] = {"true", "false"};
// SQL words, all written in lowercase; the SQL record sets .ignora_mayusculas.
constexpr std::string_view k_sql_claves[] = {
    "add",      "all",      "alter",  "and",        "as",     "asc",     "begin",       "between",
    "by",       "case",     "commit", "constraint", "create", "cross",   "delete",      "desc",
    "distinct", "drop",     "else",   "end",        "exists", "foreign", "from",        "full",
    "group",    "having",   "if",     "in",         "index",  "inner",   "insert",      "into",
    "is",       "join",     "key",    "left",       "like",   "limit",   "not",         "null",
    "offset",   "on",       "or",     "order",      "outer",  "primary", "references",  "returning",
    "right",    "rollback", "select", "set",        "table",  "then",    "transaction", "union",
    "unique",   "update",   "using",  "values",     "view",   "when",    "where",       "with"};
// Column types from several SQL dialects, such as "bytea", "jsonb" and "serial" beside "varchar",
// all in lowercase.
constexpr std::string_view k_sql_tipos[] = {
    "bigint",   "blob", "boolean", "bytea",     "char",  "date",    "decimal", "double",
    "float",    "int",  "integer", "json",      "jsonb", "numeric", "real",    "serial",
    "smallint", "text", "time",    "timestamp", "uuid",  "varchar"};
// SQL's literal words in lowercase; "null" also appears in k_sql_claves.
constexpr std::string_view k_sql_constantes[] = {"true", "false", "null"};
constexpr std::u32string_view k_sql_linea[] = {U"--"};
// Rhai's words; "this" is listed here among the keywords, not among the constants.
constexpr std::string_view k_rhai_claves[] = {
    "break",  "const",  "continue", "do",    "else", "export", "fn",
    "for",    "if",     "import",   "in",    "let",  "loop",   "private",
    "return", "switch", "this",     "throw", "try",  "catch",  "while"};
// "timestamp", "array" and "map" sit with the basic value types.
constexpr std::string_view k_rhai_tipos[] = {"bool",   "char",  "float", "int",
                                             "string", "array", "map",   "timestamp"};
// "()" is listed as a constant although it holds no letters.
constexpr std::string_view k_rhai_constantes[] = {"true", "false", "()"};
// C# keywords plus contextual words such as "get", "set", "record" and "partial". "void" is listed
// here, not in k_csharp_tipos.
constexpr std::string_view k_csharp_claves[] = {
    "abstract", "as",         "async",     "await",  "base",     "break",     "case",
    "catch",    "checked",    "class",     "const",  "continue", "default",   "delegate",
    "do",       "else",       "enum",      "event",  "explicit", "extern",    "finally",
    "fixed",    "for",        "foreach",   "get",    "goto",     "if",        "implicit",
    "in",       "interface",  "internal",  "is",     "lock",     "namespace", "new",
    "operator", "out",        "override",  "params", "partial",  "private",   "protected",
    "public",   "readonly",   "record",    "ref",    "return",   "sealed",    "set",
    "sizeof",   "stackalloc", "static",    "struct", "switch",   "this",      "throw",
    "try",      "typeof",     "unchecked", "unsafe", "using",    "var",       "virtual",
    "void",     "volatile",   "when",      "where",  "while",    "yield"};
// C# built-in type names, "nint", "nuint" and "dynamic" among them.
constexpr std::string_view k_csharp_tipos[] = {
    "bool",  "byte",  "char",   "decimal", "double", "float",  "int",  "long",  "object",
    "sbyte", "short", "string", "uint",    "ulong",  "ushort", "nint", "nuint", "dynamic"};
// "value" is listed with the literals "true", "false" and "null".
constexpr std::string_view k_csharp_constantes[] = {"true", "false", "null", "value"};
// Scala 2 and Scala 3 words together: "given", "using", "opaque" and "export" sit beside "forSome"
// and "implicit".
constexpr std::string_view k_scala_claves[] = {
    "abstract", "case",    "catch", "class",   "def",      "do",      "else",     "extends",
    "final",    "finally", "for",   "forSome", "given",    "if",      "implicit", "import",
    "lazy",     "match",   "new",   "object",  "override", "package", "private",  "protected",
    "return",   "sealed",  "super", "then",    "this",     "throw",   "trait",    "try",
    "type",     "using",   "val",   "var",     "while",    "with",    "yield",    "enum",
    "export",   "inline",  "opaque"};
// Primitive names and common collection and option types, all capitalised.
constexpr std::string_view k_scala_tipos[] = {"Boolean", "Byte",   "Char",    "Double", "Float",
                                              "Int",     "Long",   "Short",   "String", "Unit",
                                              "Any",     "AnyRef", "Nothing", "Option", "Either",
                                              "List",    "Seq",    "Map",     "Set",    "Vector"};
// "None", "Some" and "Nil" are listed with the literal values.
constexpr std::string_view k_scala_constantes[] = {"true", "false", "null", "None", "Some", "Nil"};
// Dart's reserved and built-in identifiers, including "late", "required", "covariant" and "mixin".
constexpr std::string_view k_dart_claves[] = {
    "abstract", "as",         "assert", "async",   "await",     "base",      "break",
    "case",     "catch",      "class",  "const",   "continue",  "covariant", "default",
    "deferred", "do",         "else",   "enum",    "export",    "extends",   "extension",
    "external", "factory",    "final",  "finally", "for",       "get",       "hide",
    "if",       "implements", "import", "in",      "interface", "is",        "late",
    "library",  "mixin",      "new",    "on",      "operator",  "part",      "required",
    "rethrow",  "return",     "sealed", "set",     "show",      "static",    "super",
    "switch",   "sync",       "this",   "throw",   "try",       "typedef",   "var",
    "when",     "while",      "with",   "yield"};
// Capitalised library types such as "Future", "Stream" and "Iterable" sit with the lowercase
// primitives.
constexpr std::string_view k_dart_tipos[] = {"bool",   "double", "dynamic", "int",   "num",
                                             "void",   "String", "List",    "Map",   "Set",
                                             "Future", "Stream", "Object",  "Never", "Iterable"};
// Dart's literal words.
constexpr std::string_view k_dart_constantes[] = {"true", "false", "null"};
// Nim's words, with operator words such as "div", "shl", "isnot" and "notin" among them.
constexpr std::string_view k_nim_claves[] = {
    "addr",      "and",     "as",    "asm",      "bind",      "block",  "break",   "case",
    "cast",      "concept", "const", "continue", "converter", "defer",  "discard", "distinct",
    "div",       "do",      "elif",  "else",     "end",       "enum",   "except",  "export",
    "finally",   "for",     "from",  "func",     "if",        "import", "in",      "include",
    "interface", "is",      "isnot", "iterator", "let",       "macro",  "method",  "mixin",
    "mod",       "not",     "notin", "object",   "of",        "or",     "out",     "proc",
    "ptr",       "raise",   "ref",   "return",   "shl",       "shr",    "static",  "template",
    "try",       "tuple",   "type",  "using",    "var",       "when",   "while",   "xor",
    "yield"};
// Sized numeric types, "cstring", "openArray" and "pointer".
constexpr std::string_view k_nim_tipos[] = {
    "int",    "int8",   "int16",   "int32", "int64",   "uint",      "uint8",
    "uint16", "uint32", "uint64",  "float", "float32", "float64",   "bool",
    "char",   "string", "cstring", "seq",   "array",   "openArray", "pointer"};
// "result" is listed with the literals "true", "false" and "nil".
constexpr std::string_view k_nim_constantes[] = {"true", "false", "nil", "result"};
// Elixir's definition macros such as "defmodule", "defp" and "defstruct" are listed as words with
// the reserved ones.
constexpr std::string_view k_elixir_claves[] = {
    "after",        "and",      "case",    "catch",    "cond",      "def",     "defdelegate",
    "defexception", "defguard", "defimpl", "defmacro", "defmodule", "defp",    "defprotocol",
    "defstruct",    "do",       "else",    "end",      "fn",        "for",     "if",
    "import",       "in",       "not",     "or",       "quote",     "raise",   "receive",
    "require",      "rescue",   "throw",   "try",      "unless",    "unquote", "use",
    "when",         "with"};
// Lowercase type names such as "atom", "pid" and "bitstring".
constexpr std::string_view k_elixir_tipos[] = {
    "atom", "binary", "bitstring", "boolean", "float", "integer", "list", "map", "pid", "tuple"};
// Elixir's literal words.
constexpr std::string_view k_elixir_constantes[] = {"true", "false", "nil"};
// Erlang's words, including the bitwise operators "band", "bor", "bsl" and "bsr" and the logical
// "andalso" and "orelse".
constexpr std::string_view k_erlang_claves[] = {
    "after", "and",  "andalso", "band",   "begin",   "bnot", "bor", "bsl",  "bsr",
    "bxor",  "case", "catch",   "cond",   "div",     "end",  "fun", "if",   "let",
    "not",   "of",   "or",      "orelse", "receive", "rem",  "try", "when", "xor"};
// Lowercase type names, "term" and "pid" among them.
constexpr std::string_view k_erlang_tipos[] = {"atom", "binary", "boolean", "float", "integer",
                                               "list", "map",    "pid",     "tuple", "term"};
// The common atoms "ok", "error" and "undefined" are listed beside "true" and "false".
constexpr std::string_view k_erlang_constantes[] = {"true", "false", "undefined", "ok", "error"};
// Erlang's "%" line marker.
constexpr std::u32string_view k_erlang_linea[] = {U"%"};
// Clojure special forms and core macros. Entries such as "defn-", "set!", "if-let", "->" and "->>"
// contain characters that CLOJURE lists in .cola_ident.
constexpr std::string_view k_clojure_claves[] = {
    "def",       "defn",    "defn-",     "defmacro", "defmulti", "defmethod", "defprotocol",
    "defrecord", "deftype", "defstruct", "do",       "doseq",    "dotimes",   "fn",
    "for",       "if",      "if-let",    "if-not",   "let",      "letfn",     "loop",
    "ns",        "quote",   "recur",     "require",  "set!",     "throw",     "try",
    "catch",     "finally", "var",       "when",     "when-let", "when-not",  "while",
    "cond",      "condp",   "case",      "->",       "->>",      "import",    "in-ns",
    "reify",     "binding"};
// Clojure's literal words.
constexpr std::string_view k_clojure_constantes[] = {"true", "false", "nil"};
// The ";" line marker used by CLOJURE.
constexpr std::u32string_view k_clojure_linea[] = {U";"};
// R's words, with "library", "require", "source" and "switch" among them.
constexpr std::string_view k_erre_claves[] = {"break",   "else",    "for",    "function", "if",
                                              "in",      "next",    "repeat", "return",   "while",
                                              "library", "require", "source", "switch"};
// Lowercase storage mode names such as "logical", "raw" and "factor".
constexpr std::string_view k_erre_tipos[] = {"character", "complex", "double", "integer", "logical",
                                             "numeric",   "raw",     "list",   "factor"};
// The single letters "T" and "F" are listed beside "TRUE", "FALSE", "NA" and "Inf".
constexpr std::string_view k_erre_constantes[] = {"TRUE", "FALSE", "NULL", "NA",
                                                  "Inf",  "NaN",   "T",    "F"};
// Perl's words, including the string comparison operators "eq", "ne" and "cmp" and the quote
// operators "qw" and "qq".
constexpr std::string_view k_perl_claves[] = {
    "and",   "cmp",     "continue", "do",   "else",      "elsif",   "eq",     "eval",
    "exit",  "for",     "foreach",  "ge",   "gt",        "if",      "last",   "le",
    "local", "lt",      "my",       "ne",   "next",      "no",      "not",    "or",
    "our",   "package", "print",    "redo", "ref",       "require", "return", "say",
    "sub",   "unless",  "until",    "use",  "wantarray", "while",   "qw",     "qq"};
// "defined", "undef", "bless" and "scalar" are listed under .tipos.
constexpr std::string_view k_perl_tipos[] = {"scalar", "defined", "undef", "bless"};
// Special tokens such as "__PACKAGE__" and "__END__", and the standard handles.
constexpr std::string_view k_perl_constantes[] = {"__PACKAGE__", "__END__", "__DATA__",
                                                  "STDIN",       "STDOUT",  "STDERR"};
// Julia's words, including "baremodule", "mutable" and "primitive".
constexpr std::string_view k_julia_claves[] = {
    "abstract", "baremodule", "begin",   "break",     "catch",  "const",   "continue",
    "do",       "else",       "elseif",  "end",       "export", "finally", "for",
    "function", "global",     "if",      "import",    "in",     "let",     "local",
    "macro",    "module",     "mutable", "primitive", "quote",  "return",  "struct",
    "try",      "type",       "using",   "where",     "while"};
// Sized numeric types and container names, all capitalised.
constexpr std::string_view k_julia_tipos[] = {"Int",    "Int8",    "Int16",   "Int32",   "Int64",
                                              "UInt",   "Float16", "Float32", "Float64", "Bool",
                                              "Char",   "String",  "Symbol",  "Array",   "Vector",
                                              "Matrix", "Dict",    "Set",     "Tuple",   "Any"};
// "nothing" and "missing" are listed with "Inf" and "NaN".
constexpr std::string_view k_julia_constantes[] = {"true",    "false", "nothing",
                                                   "missing", "Inf",   "NaN"};
// OCaml's keywords, including "functor", "nonrec" and "initializer".
constexpr std::string_view k_ocaml_claves[] = {
    "and",     "as",      "assert",  "begin",     "class",    "constraint",  "do",     "done",
    "downto",  "else",    "end",     "exception", "external", "for",         "fun",    "function",
    "functor", "if",      "in",      "include",   "inherit",  "initializer", "lazy",   "let",
    "match",   "method",  "module",  "mutable",   "new",      "nonrec",      "object", "of",
    "open",    "private", "rec",     "sig",       "struct",   "then",        "to",     "try",
    "type",    "val",     "virtual", "when",      "while",    "with"};
// Lowercase built-in types, "unit" and "ref" among them.
constexpr std::string_view k_ocaml_tipos[] = {"bool",   "char",   "float", "int",   "list",
                                              "option", "string", "unit",  "array", "ref"};
// "()" is listed as a constant. OCAML's block pair opens with "(*", which shares its first
// character.
constexpr std::string_view k_ocaml_constantes[] = {"true", "false", "None", "Some", "()"};
// Emacs Lisp forms. "let*", "setq-default", "save-excursion" and other entries contain characters
// that ELISP lists in .cola_ident.
constexpr std::string_view k_elisp_claves[] = {"defun",
                                               "defvar",
                                               "defcustom",
                                               "defconst",
                                               "defmacro",
                                               "defgroup",
                                               "defface",
                                               "lambda",
                                               "let",
                                               "let*",
                                               "if",
                                               "when",
                                               "unless",
                                               "cond",
                                               "while",
                                               "dolist",
                                               "dotimes",
                                               "progn",
                                               "prog1",
                                               "setq",
                                               "setq-default",
                                               "require",
                                               "provide",
                                               "interactive",
                                               "save-excursion",
                                               "with-current-buffer",
                                               "condition-case",
                                               "unwind-protect",
                                               "and",
                                               "or",
                                               "not",
                                               "quote"};
// "t" and "nil" are the only constants.
constexpr std::string_view k_elisp_constantes[] = {"t", "nil"};
// The ";" line marker used by ELISP.
constexpr std::u32string_view k_elisp_linea[] = {U";"};
// Vim script commands and vim9 words. "vim9script" contains a digit, and ex commands such as
// "nnoremap" and "autocmd" are listed whole.
constexpr std::string_view k_vimscript_claves[] = {
    "if",      "elseif",    "else",        "endif",    "while",      "endwhile", "for",
    "endfor",  "function",  "endfunction", "return",   "let",        "unlet",    "call",
    "execute", "set",       "setlocal",    "map",      "nmap",       "vmap",     "imap",
    "noremap", "nnoremap",  "inoremap",    "vnoremap", "autocmd",    "augroup",  "source",
    "try",     "catch",     "endtry",      "finally",  "throw",      "echo",     "echom",
    "command", "highlight", "syntax",      "normal",   "vim9script", "def",      "enddef",
    "export",  "import",    "const",       "var"};
// Lowercase value type names.
constexpr std::string_view k_vimscript_tipos[] = {"number", "string", "list", "dict",
                                                  "func",   "bool",   "blob"};
// Each entry contains ":", a character VIMSCRIPT lists in .cola_ident.
constexpr std::string_view k_vimscript_constantes[] = {"v:true", "v:false", "v:null"};
// Two markers: a double quote, written escaped, and "#". VIMSCRIPT's .comillas holds only the
// single quote.
constexpr std::u32string_view k_vimscript_linea[] = {U"\"", U"#"};
// x86 mnemonics and assembler directives together, in forms such as "movq" and "movl" beside
// "resb", "times" and "equ".
constexpr std::string_view k_asm_claves[] = {
    "mov",     "movq",   "movl",   "movb",  "lea",  "push", "pop", "call", "ret",     "jmp",
    "je",      "jne",    "jz",     "jnz",   "jg",   "jl",   "jge", "jle",  "cmp",     "test",
    "add",     "sub",    "mul",    "imul",  "div",  "idiv", "inc", "dec",  "and",     "or",
    "xor",     "not",    "shl",    "shr",   "sar",  "nop",  "hlt", "int",  "syscall", "leave",
    "section", "global", "extern", "db",    "dw",   "dd",   "dq",  "equ",  "times",   "resb",
    "align",   "byte",   "word",   "dword", "qword"};
// General registers in their 64-, 32-, 16- and 8-bit names, and the first four xmm registers,
// listed under .tipos.
constexpr std::string_view k_asm_tipos[] = {
    "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rsp", "rbp", "eax",  "ebx",  "ecx",  "edx",
    "esi", "edi", "esp", "ebp", "ax",  "bx",  "cx",  "dx",  "al",   "bl",   "cl",   "dl",
    "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "xmm0", "xmm1", "xmm2", "xmm3"};
// Three line markers: ";", "#" and "//".
constexpr std::u32string_view k_asm_linea[] = {U";", U"#", U"//"};
// PowerShell keywords, including "dynamicparam", "workflow" and "process".
constexpr std::string_view k_powershell_claves[] = {
    "begin",   "break",  "catch",    "class", "continue", "data",   "do",      "dynamicparam",
    "else",    "elseif", "end",      "enum",  "exit",     "filter", "finally", "for",
    "foreach", "from",   "function", "if",    "in",       "param",  "process", "return",
    "switch",  "throw",  "trap",     "try",   "until",    "using",  "while",   "workflow"};
// Lowercase type names such as "hashtable", "psobject" and "scriptblock".
constexpr std::string_view k_powershell_tipos[] = {
    "string", "int",   "long",      "bool",     "double",      "decimal", "char",
    "byte",   "array", "hashtable", "psobject", "scriptblock", "void"};
// Automatic variables such as "$_" and "$PSItem" are listed whole, each with its leading "$".
constexpr std::string_view k_powershell_constantes[] = {"$true", "$false", "$null",
                                                        "$_",    "$args",  "$PSItem"};
// Batch commands in lowercase, including builtins such as "copy", "del" and "ren"; BATCH sets
// .ignora_mayusculas.
constexpr std::string_view k_batch_claves[] = {
    "call", "echo",  "endlocal", "exit",     "for",   "goto",       "if",      "in",    "do",
    "not",  "pause", "set",      "setlocal", "shift", "start",      "cd",      "copy",  "del",
    "dir",  "md",    "rd",       "ren",      "type",  "errorlevel", "defined", "exist", "else"};
// "nul", "on" and "off" are the only constants.
constexpr std::string_view k_batch_constantes[] = {"nul", "on", "off"};
// "rem " keeps its trailing space, making it four characters; "::" is two colons.
constexpr std::u32string_view k_batch_linea[] = {U"rem ", U"::"};
// Make directives and function names. "-include" begins with "-", a character MAKE lists in
// .cola_ident.
constexpr std::string_view k_make_claves[] = {
    "ifeq",     "ifneq",    "ifdef",    "ifndef",  "else",      "endif",    "include", "-include",
    "sinclude", "define",   "endef",    "export",  "unexport",  "override", "vpath",   "wildcard",
    "shell",    "patsubst", "subst",    "foreach", "call",      "eval",     "value",   "origin",
    "notdir",   "dir",      "basename", "suffix",  "addprefix", "addsuffix"};
// CMake commands in lowercase; CMAKE sets .ignora_mayusculas.
constexpr std::string_view k_cmake_claves[] = {"add_executable",
                                               "add_library",
                                               "add_subdirectory",
                                               "add_custom_command",
                                               "add_custom_target",
                                               "add_definitions",
                                               "cmake_minimum_required",
                                               "else",
                                               "elseif",
                                               "endforeach",
                                               "endfunction",
                                               "endif",
                                               "endmacro",
                                               "endwhile",
                                               "find_package",
                                               "find_library",
                                               "foreach",
                                               "function",
                                               "if",
                                               "include",
                                               "include_directories",
                                               "install",
                                               "list",
                                               "macro",
                                               "message",
                                               "option",
                                               "project",
                                               "return",
                                               "set",
                                               "set_target_properties",
                                               "string",
                                               "target_compile_options",
                                               "target_include_directories",
                                               "target_link_libraries",
                                               "while"};
// Cache variable types and target visibility words, written in uppercase.
constexpr std::string_view k_cmake_tipos[] = {"BOOL",     "STRING", "PATH",    "FILEPATH",
                                              "INTERNAL", "PUBLIC", "PRIVATE", "INTERFACE"};
// Uppercase words such as "ON", "OFF", "NOTFOUND" and "REQUIRED".
constexpr std::string_view k_cmake_constantes[] = {"ON",       "OFF",      "TRUE", "FALSE",
                                                   "NOTFOUND", "REQUIRED", "QUIET"};
// Dockerfile instructions in uppercase, "AS" among them; DOCKERFILE sets .ignora_mayusculas.
constexpr std::string_view k_dockerfile_claves[] = {
    "FROM",    "RUN",        "CMD",         "LABEL",  "MAINTAINER", "EXPOSE",  "ENV",
    "ADD",     "COPY",       "ENTRYPOINT",  "VOLUME", "USER",       "WORKDIR", "ARG",
    "ONBUILD", "STOPSIGNAL", "HEALTHCHECK", "SHELL",  "AS"};
// Nix keywords together with "import", "builtins", "derivation" and "mkDerivation".
constexpr std::string_view k_nix_claves[] = {
    "assert", "else", "if",   "in",     "inherit",  "let",        "or",
    "rec",    "then", "with", "import", "builtins", "derivation", "mkDerivation"};
// Nix's literal words.
constexpr std::string_view k_nix_constantes[] = {"true", "false", "null"};
// Terraform block types and meta-arguments such as "for_each", "depends_on" and
// "required_providers", with underscores kept.
constexpr std::string_view k_hcl_claves[] = {"resource",
                                             "provider",
                                             "variable",
                                             "output",
                                             "module",
                                             "data",
                                             "locals",
                                             "terraform",
                                             "for",
                                             "for_each",
                                             "if",
                                             "in",
                                             "dynamic",
                                             "content",
                                             "depends_on",
                                             "count",
                                             "provisioner",
                                             "backend",
                                             "required_providers"};
// HCL type constructor names in lowercase.
constexpr std::string_view k_hcl_tipos[] = {"string", "number", "bool",  "list", "map",
                                            "set",    "object", "tuple", "any"};
// HCL's literal words.
constexpr std::string_view k_hcl_constantes[] = {"true", "false", "null"};
// HCL takes both "#" and "//" as line markers.
constexpr std::u32string_view k_hcl_linea[] = {U"#", U"//"};
// Protocol Buffers keywords, "oneof", "reserved" and "stream" among them.
constexpr std::string_view k_proto_claves[] = {
    "syntax",   "package", "import",     "option",   "message",  "enum",  "service",
    "rpc",      "returns", "repeated",   "optional", "required", "oneof", "map",
    "reserved", "extend",  "extensions", "public",   "weak",     "stream"};
// The scalar field types, including the fixed and signed variants.
constexpr std::string_view k_proto_tipos[] = {
    "double",  "float",   "int32",    "int64",    "uint32", "uint64", "sint32", "sint64",
    "fixed32", "fixed64", "sfixed32", "sfixed64", "bool",   "string", "bytes"};
// Only "true" and "false" are listed.
constexpr std::string_view k_proto_constantes[] = {"true", "false"};
// GraphQL keywords such as "fragment", "directive" and "repeatable".
constexpr std::string_view k_graphql_claves[] = {
    "query",      "mutation", "subscription", "fragment",  "on",     "type",
    "input",      "enum",     "interface",    "union",     "schema", "scalar",
    "implements", "extend",   "directive",    "repeatable"};
// GraphQL's built-in scalars.
constexpr std::string_view k_graphql_tipos[] = {"Int", "Float", "String", "Boolean", "ID"};
// GraphQL's literal words.
constexpr std::string_view k_graphql_constantes[] = {"true", "false", "null"};
// Each entry starts with a backslash, written "\\" in the literal, the same character TEX lists in
// .prefijos_ident.
constexpr std::string_view k_tex_claves[] = {
    "\\begin",          "\\end",        "\\documentclass",
    "\\usepackage",     "\\section",    "\\subsection",
    "\\subsubsection",  "\\chapter",    "\\part",
    "\\paragraph",      "\\newcommand", "\\renewcommand",
    "\\newenvironment", "\\label",      "\\ref",
    "\\cite",           "\\item",       "\\textbf",
    "\\textit",         "\\emph",       "\\includegraphics",
    "\\input",          "\\include",    "\\caption",
    "\\footnote",       "\\title",      "\\author",
    "\\date",           "\\maketitle"};
// TeX's "%" line marker.
constexpr std::u32string_view k_tex_linea[] = {U"%"};
// Groovy's words: Java's keywords plus "def", "trait" and "in".
constexpr std::string_view k_groovy_claves[] = {
    "abstract",     "as",        "assert",     "break",     "case",   "catch",     "class",
    "const",        "continue",  "def",        "default",   "do",     "else",      "enum",
    "extends",      "final",     "finally",    "for",       "goto",   "if",        "implements",
    "import",       "in",        "instanceof", "interface", "native", "new",       "package",
    "private",      "protected", "public",     "return",    "static", "super",     "switch",
    "synchronized", "this",      "throw",      "throws",    "trait",  "transient", "try",
    "void",         "volatile",  "while"};
// Primitives and capitalised class names such as "BigDecimal" and "BigInteger".
constexpr std::string_view k_groovy_tipos[] = {
    "boolean", "byte", "char", "double", "float",  "int",        "long",      "short",
    "String",  "List", "Map",  "Set",    "Object", "BigDecimal", "BigInteger"};
// "it" is listed with the literals "true", "false" and "null".
constexpr std::string_view k_groovy_constantes[] = {"true", "false", "null", "it"};
// Crystal's words. "is_a?" ends in "?", which CRYSTAL lists in .cola_ident, and "instance_sizeof"
// contains an underscore.
constexpr std::string_view k_crystal_claves[] = {"abstract",   "alias",
                                                 "annotation", "as",
                                                 "begin",      "break",
                                                 "case",       "class",
                                                 "def",        "do",
                                                 "else",       "elsif",
                                                 "end",        "ensure",
                                                 "enum",       "extend",
                                                 "for",        "fun",
                                                 "if",         "in",
                                                 "include",    "instance_sizeof",
                                                 "is_a?",      "lib",
                                                 "macro",      "module",
                                                 "next",       "of",
                                                 "out",        "pointerof",
                                                 "private",    "protected",
                                                 "require",    "rescue",
                                                 "return",     "select",
                                                 "self",       "sizeof",
                                                 "struct",     "super",
                                                 "then",       "type",
                                                 "typeof",     "uninitialized",
                                                 "union",      "unless",
                                                 "until",      "when",
                                                 "while",      "with",
                                                 "yield"};
// Sized numeric types and core classes, "Nil" among them.
constexpr std::string_view k_crystal_tipos[] = {
    "Bool",   "Char",   "Float32", "Float64", "Int8",  "Int16", "Int32", "Int64", "UInt8", "UInt16",
    "UInt32", "UInt64", "String",  "Symbol",  "Array", "Hash",  "Set",   "Tuple", "Nil"};
// Crystal's literal words.
constexpr std::string_view k_crystal_constantes[] = {"true", "false", "nil"};
// The only words JSON lists; its record sets no .claves or .tipos.
constexpr std::string_view k_json_constantes[] = {"true", "false", "null"};
// RON's literal words, including "Some" and "None".
constexpr std::string_view k_ron_constantes[] = {"true", "false", "None", "Some"};
// Rust's keywords. Both "self" and "Self" appear, and RUST does not set .ignora_mayusculas.
constexpr std::string_view k_rust_claves[] = {
    "as",     "async", "await",  "break",  "const",  "continue",   "crate", "dyn",
    "else",   "enum",  "extern", "fn",     "for",    "if",         "impl",  "in",
    "let",    "loop",  "match",  "mod",    "move",   "mut",        "pub",   "ref",
    "return", "self",  "Self",   "static", "struct", "super",      "trait", "type",
    "unsafe", "use",   "where",  "while",  "yield",  "macro_rules"};
// Primitive types and common standard library types such as "Vec", "Box", "Arc" and "HashMap".
constexpr std::string_view k_rust_tipos[] = {
    "bool",   "char", "f32", "f64", "i8",      "i16",  "i32",     "i64",     "i128",    "isize",
    "str",    "u8",   "u16", "u32", "u64",     "u128", "usize",   "String",  "Vec",     "Option",
    "Result", "Box",  "Arc", "Rc",  "RefCell", "Cell", "HashMap", "HashSet", "BTreeMap"};
// The Option and Result constructors "None", "Some", "Ok" and "Err" are listed with "true" and
// "false".
constexpr std::string_view k_rust_constantes[] = {"true", "false", "None", "Some", "Ok", "Err"};
// Python keywords, including the soft keyword "match".
constexpr std::string_view k_python_claves[] = {
    "and",    "as",     "assert", "async",  "await",   "break",    "class", "continue", "def",
    "del",    "elif",   "else",   "except", "finally", "for",      "from",  "global",   "if",
    "import", "in",     "is",     "lambda", "match",   "nonlocal", "not",   "or",       "pass",
    "raise",  "return", "try",    "while",  "with",    "yield"};
// Python's built-in type names in lowercase.
constexpr std::string_view k_python_tipos[] = {"bool", "bytes", "dict", "float", "int",
                                               "list", "set",   "str",  "tuple", "object"};
// "self" and "cls" are listed with "True", "False" and "None".
constexpr std::string_view k_python_constantes[] = {"True", "False", "None", "self", "cls"};
// What most languages share.
constexpr std::u32string_view k_slashes[] = {U"//"};
// The "#" marker shared by every record here whose only line marker is "#".
constexpr std::u32string_view k_hash[] = {U"#"};
constexpr BlockComment k_c_block{U"/*", U"*/"};

} // namespace

// One record per language, naming only what differs from the defaults of Reglas.
const Reglas JS = {.bloque = k_c_block,
                   .claves = k_js_claves,
                   .tipos = k_js_tipos,
                   .constantes = k_js_constantes,
                   .linea = k_slashes,
                   .comillas = U"\"'`",
                   .prefijos_ident = U"$",
                   .anotacion = U"@",
                   .mayuscula_tipo = true};
const Reglas GO = {.bloque = k_c_block,
                   .claves = k_go_claves,
                   .tipos = k_go_tipos,
                   .constantes = k_go_constantes,
                   .linea = k_slashes,
                   .comillas = U"\"'`"};
// C is the only record here that sets .directivas.
const Reglas C = {.bloque = k_c_block,
                  .claves = k_c_claves,
                  .tipos = k_c_tipos,
                  .constantes = k_c_constantes,
                  .linea = k_slashes,
                  .comillas = U"\"'",
                  .directivas = true};
// Java uses the shared C-family markers, sets "@" as .anotacion and sets .mayuscula_tipo.
const Reglas JAVA = {.bloque = k_c_block,
                     .claves = k_java_claves,
                     .tipos = k_java_tipos,
                     .constantes = k_java_constantes,
                     .linea = k_slashes,
                     .comillas = U"\"'",
                     .anotacion = U"@",
                     .mayuscula_tipo = true};
// Ruby sets no .bloque, so that field keeps its Reglas default. Its .prefijos_ident holds "@" and
// "$".
const Reglas RUBY = {.claves = k_ruby_claves,
                     .tipos = k_ruby_tipos,
                     .constantes = k_ruby_constantes,
                     .linea = k_hash,
                     .comillas = U"\"'",
                     .cola_ident = U"?!",
                     .prefijos_ident = U"@$",
                     .mayuscula_tipo = true};
// PHP combines the shared block pair with its two line markers, and "$" in .prefijos_ident.
const Reglas PHP = {.bloque = k_c_block,
                    .claves = k_php_claves,
                    .tipos = k_php_tipos,
                    .constantes = k_php_constantes,
                    .linea = k_php_linea,
                    .comillas = U"\"'",
                    .prefijos_ident = U"$",
                    .anotacion = U"@",
                    .mayuscula_tipo = true};
// Swift uses the shared C-family markers with "@" as .anotacion.
const Reglas SWIFT = {.bloque = k_c_block,
                      .claves = k_swift_claves,
                      .tipos = k_swift_tipos,
                      .constantes = k_swift_constantes,
                      .linea = k_slashes,
                      .comillas = U"\"'",
                      .anotacion = U"@",
                      .mayuscula_tipo = true};
// Lua builds its block pair in place from "--[[" and "]]".
const Reglas LUA = {.bloque = BlockComment{U"--[[", U"]]"},
                    .claves = k_lua_claves,
                    .tipos = k_lua_tipos,
                    .constantes = k_lua_constantes,
                    .linea = k_lua_linea,
                    .comillas = U"\"'"};
// Zig sets no .bloque; "//" is its only comment marker here.
const Reglas ZIG = {.claves = k_zig_claves,
                    .tipos = k_zig_tipos,
                    .constantes = k_zig_constantes,
                    .linea = k_slashes,
                    .comillas = U"\"'",
                    .mayuscula_tipo = true};
// Haskell's block pair is "{-" "-}", and "'" is listed in .cola_ident.
const Reglas HASKELL = {.bloque = BlockComment{U"{-", U"-}"},
                        .claves = k_haskell_claves,
                        .tipos = k_haskell_tipos,
                        .constantes = k_haskell_constantes,
                        .linea = k_haskell_linea,
                        .comillas = U"\"'",
                        .cola_ident = U"'",
                        .mayuscula_tipo = true};
// Shell sets no .bloque and lists "$" in .prefijos_ident.
const Reglas SHELL = {.claves = k_shell_claves,
                      .tipos = k_shell_tipos,
                      .constantes = k_shell_constantes,
                      .linea = k_hash,
                      .comillas = U"\"'",
                      .prefijos_ident = U"$"};
// SQL lists the single quote first in .comillas and sets .ignora_mayusculas.
const Reglas SQL = {.bloque = k_c_block,
                    .claves = k_sql_claves,
                    .tipos = k_sql_tipos,
                    .constantes = k_sql_constantes,
                    .linea = k_sql_linea,
                    .comillas = U"'\"",
                    .ignora_mayusculas = true};
// Rhai uses the shared C-family markers and two quote characters.
const Reglas RHAI = {.bloque = k_c_block,
                     .claves = k_rhai_claves,
                     .tipos = k_rhai_tipos,
                     .constantes = k_rhai_constantes,
                     .linea = k_slashes,
                     .comillas = U"\"'"};
// C# sets no .anotacion, unlike Java.
const Reglas CSHARP = {.bloque = k_c_block,
                       .claves = k_csharp_claves,
                       .tipos = k_csharp_tipos,
                       .constantes = k_csharp_constantes,
                       .linea = k_slashes,
                       .comillas = U"\"'",
                       .mayuscula_tipo = true};
// Scala sets .triples along with "@" as .anotacion.
const Reglas SCALA = {.bloque = k_c_block,
                      .claves = k_scala_claves,
                      .tipos = k_scala_tipos,
                      .constantes = k_scala_constantes,
                      .linea = k_slashes,
                      .comillas = U"\"'",
                      .anotacion = U"@",
                      .triples = true,
                      .mayuscula_tipo = true};
// Dart sets .triples and "@" as .anotacion, like Scala.
const Reglas DART = {.bloque = k_c_block,
                     .claves = k_dart_claves,
                     .tipos = k_dart_tipos,
                     .constantes = k_dart_constantes,
                     .linea = k_slashes,
                     .comillas = U"\"'",
                     .anotacion = U"@",
                     .triples = true,
                     .mayuscula_tipo = true};
// Nim's block pair "#[" "]#" begins with "#", its line marker.
const Reglas NIM = {.bloque = BlockComment{U"#[", U"]#"},
                    .claves = k_nim_claves,
                    .tipos = k_nim_tipos,
                    .constantes = k_nim_constantes,
                    .linea = k_hash,
                    .comillas = U"\"'",
                    .triples = true,
                    .mayuscula_tipo = true};
// Elixir lists "?!" in .cola_ident, "@" as .anotacion, and sets .triples.
const Reglas ELIXIR = {.claves = k_elixir_claves,
                       .tipos = k_elixir_tipos,
                       .constantes = k_elixir_constantes,
                       .linea = k_hash,
                       .comillas = U"\"'",
                       .cola_ident = U"?!",
                       .anotacion = U"@",
                       .triples = true,
                       .mayuscula_tipo = true};
// Erlang sets no .bloque and marks lines with "%".
const Reglas ERLANG = {.claves = k_erlang_claves,
                       .tipos = k_erlang_tipos,
                       .constantes = k_erlang_constantes,
                       .linea = k_erlang_linea,
                       .comillas = U"\"'",
                       .mayuscula_tipo = true};
// Clojure sets no .tipos and lists ":" in .prefijos_ident; .comillas holds only the double quote.
const Reglas CLOJURE = {.claves = k_clojure_claves,
                        .constantes = k_clojure_constantes,
                        .linea = k_clojure_linea,
                        .comillas = U"\"",
                        .cola_ident = U"-?!*+/><=",
                        .prefijos_ident = U":"};
// R lists "." in .cola_ident.
const Reglas ERRE = {.claves = k_erre_claves,
                     .tipos = k_erre_tipos,
                     .constantes = k_erre_constantes,
                     .linea = k_hash,
                     .comillas = U"\"'",
                     .cola_ident = U"."};
// Perl lists "$", "@" and "%" in .prefijos_ident.
const Reglas PERL = {.claves = k_perl_claves,
                     .tipos = k_perl_tipos,
                     .constantes = k_perl_constantes,
                     .linea = k_hash,
                     .comillas = U"\"'",
                     .prefijos_ident = U"$@%"};
// Julia's block pair "#=" "=#" begins with "#", its line marker. Julia sets .triples and lists "!"
// in .cola_ident.
const Reglas JULIA = {.bloque = BlockComment{U"#=", U"=#"},
                      .claves = k_julia_claves,
                      .tipos = k_julia_tipos,
                      .constantes = k_julia_constantes,
                      .linea = k_hash,
                      .comillas = U"\"'",
                      .cola_ident = U"!",
                      .triples = true,
                      .mayuscula_tipo = true};
// OCaml sets no .linea, so that field keeps its Reglas default, and builds its block pair from
// "(*" and "*)".
const Reglas OCAML = {.bloque = BlockComment{U"(*", U"*)"},
                      .claves = k_ocaml_claves,
                      .tipos = k_ocaml_tipos,
                      .constantes = k_ocaml_constantes,
                      .comillas = U"\"",
                      .cola_ident = U"'",
                      .mayuscula_tipo = true};
// Emacs Lisp sets no .tipos and takes only the double quote in .comillas.
const Reglas ELISP = {.claves = k_elisp_claves,
                      .constantes = k_elisp_constantes,
                      .linea = k_elisp_linea,
                      .comillas = U"\"",
                      .cola_ident = U"-?!*+/><="};
// Vim script lists ":" and "#" in .cola_ident and "&" and "$" in .prefijos_ident.
const Reglas VIMSCRIPT = {.claves = k_vimscript_claves,
                          .tipos = k_vimscript_tipos,
                          .constantes = k_vimscript_constantes,
                          .linea = k_vimscript_linea,
                          .comillas = U"'",
                          .cola_ident = U":#",
                          .prefijos_ident = U"&$"};
// Assembly sets no .constantes and lists "%" and "." in .prefijos_ident.
const Reglas ASM = {.bloque = k_c_block,
                    .claves = k_asm_claves,
                    .tipos = k_asm_tipos,
                    .linea = k_asm_linea,
                    .comillas = U"\"'",
                    .prefijos_ident = U"%."};
// PowerShell's block pair "<#" "#>" contains "#", its line marker. It lists "-" in .cola_ident and
// sets .ignora_mayusculas.
const Reglas POWERSHELL = {.bloque = BlockComment{U"<#", U"#>"},
                           .claves = k_powershell_claves,
                           .tipos = k_powershell_tipos,
                           .constantes = k_powershell_constantes,
                           .linea = k_hash,
                           .comillas = U"\"'",
                           .cola_ident = U"-",
                           .prefijos_ident = U"$",
                           .ignora_mayusculas = true};
// Batch sets .ignora_mayusculas and lists "%" in .prefijos_ident.
const Reglas BATCH = {.claves = k_batch_claves,
                      .constantes = k_batch_constantes,
                      .linea = k_batch_linea,
                      .comillas = U"\"",
                      .prefijos_ident = U"%",
                      .ignora_mayusculas = true};
// Make sets only .claves among the word lists, and lists "$", "." and "@" in .prefijos_ident.
const Reglas MAKE = {.claves = k_make_claves,
                     .linea = k_hash,
                     .comillas = U"\"'",
                     .cola_ident = U"-",
                     .prefijos_ident = U"$.@"};
// CMake takes only the double quote in .comillas and sets .ignora_mayusculas.
const Reglas CMAKE = {.claves = k_cmake_claves,
                      .tipos = k_cmake_tipos,
                      .constantes = k_cmake_constantes,
                      .linea = k_hash,
                      .comillas = U"\"",
                      .prefijos_ident = U"$",
                      .ignora_mayusculas = true};
// Dockerfile sets no .tipos or .constantes.
const Reglas DOCKERFILE = {.claves = k_dockerfile_claves,
                           .linea = k_hash,
                           .comillas = U"\"'",
                           .prefijos_ident = U"$",
                           .ignora_mayusculas = true};
// Nix lists "-" and "'" in .cola_ident.
const Reglas NIX = {.bloque = k_c_block,
                    .claves = k_nix_claves,
                    .constantes = k_nix_constantes,
                    .linea = k_hash,
                    .comillas = U"\"'",
                    .cola_ident = U"-'"};
// HCL lists "-" in .cola_ident and takes both of its line markers.
const Reglas HCL = {.bloque = k_c_block,
                    .claves = k_hcl_claves,
                    .tipos = k_hcl_tipos,
                    .constantes = k_hcl_constantes,
                    .linea = k_hcl_linea,
                    .comillas = U"\"'",
                    .cola_ident = U"-"};
// Protocol Buffers uses the shared C-family markers and sets .mayuscula_tipo.
const Reglas PROTO = {.bloque = k_c_block,
                      .claves = k_proto_claves,
                      .tipos = k_proto_tipos,
                      .constantes = k_proto_constantes,
                      .linea = k_slashes,
                      .comillas = U"\"'",
                      .mayuscula_tipo = true};
// GraphQL sets .triples, "@" as .anotacion, and takes only the double quote in .comillas.
const Reglas GRAPHQL = {.claves = k_graphql_claves,
                        .tipos = k_graphql_tipos,
                        .constantes = k_graphql_constantes,
                        .linea = k_hash,
                        .comillas = U"\"",
                        .anotacion = U"@",
                        .triples = true,
                        .mayuscula_tipo = true};
// TeX sets only .claves, .linea and .prefijos_ident; every other field, .comillas included, keeps
// its Reglas default.
const Reglas TEX = {.claves = k_tex_claves, .linea = k_tex_linea, .prefijos_ident = U"\\"};
// Groovy sets .triples and "@" as .anotacion, like Scala and Dart.
const Reglas GROOVY = {.bloque = k_c_block,
                       .claves = k_groovy_claves,
                       .tipos = k_groovy_tipos,
                       .constantes = k_groovy_constantes,
                       .linea = k_slashes,
                       .comillas = U"\"'",
                       .anotacion = U"@",
                       .triples = true,
                       .mayuscula_tipo = true};
// Crystal lists "?!" in .cola_ident and "@" in .prefijos_ident.
const Reglas CRYSTAL = {.claves = k_crystal_claves,
                        .tipos = k_crystal_tipos,
                        .constantes = k_crystal_constantes,
                        .linea = k_hash,
                        .comillas = U"\"'",
                        .cola_ident = U"?!",
                        .prefijos_ident = U"@",
                        .mayuscula_tipo = true};
// JSON sets no .claves or .tipos, yet takes the comment markers and only the double quote in
// .comillas.
const Reglas JSON = {
    .bloque = k_c_block, .constantes = k_json_constantes, .linea = k_slashes, .comillas = U"\""};
// RON sets .mayuscula_tipo and takes both quote marks.
const Reglas RON = {.bloque = k_c_block,
                    .constantes = k_ron_constantes,
                    .linea = k_slashes,
                    .comillas = U"\"'",
                    .mayuscula_tipo = true};
// Rust lists "!" in .cola_ident.
const Reglas RUST = {.bloque = k_c_block,
                     .claves = k_rust_claves,
                     .tipos = k_rust_tipos,
                     .constantes = k_rust_constantes,
                     .linea = k_slashes,
                     .comillas = U"\"'",
                     .cola_ident = U"!",
                     .mayuscula_tipo = true};
// Python sets .triples and "@" as .anotacion but not .mayuscula_tipo.
const Reglas PYTHON = {.claves = k_python_claves,
                       .tipos = k_python_tipos,
                       .constantes = k_python_constantes,
                       .linea = k_hash,
                       .comillas = U"\"'",
                       .anotacion = U"@",
                       .triples = true};

} // namespace tavok_widget_text_editor_core::sintaxis
