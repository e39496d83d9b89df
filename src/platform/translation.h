#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The game's words in the player's language. Every text the game shows or prints is written in
// English where it is used, marked for the translators' tools (xgettext finds Tr, TrN and N_),
// and looked up in the catalogue of the language chosen: a gettext .mo file, made from the
// po/ folder. Without one (English, the C locale, a language nobody has translated yet, a
// damaged file) every text is the English one, the very same characters.

// Marks a text for translation where it cannot be looked up yet (a table of constants); it is
// looked up where it is shown or said, with Tr.
#define N_(text) text

// A catalogue as a .mo file holds it: each English text with its translation, or with one
// translation for each plural form, and the rule that picks the form for a number.
struct Catalogue {
    std::string language;  // "fr", as the file was found for
    // By the English text; a text with a plural is found by its singular.
    std::unordered_map<std::string, std::vector<std::string>> messages;
    std::string pluralRule = "n != 1";  // a C expression of n, as Plural-Forms gives it
    unsigned long pluralForms = 2;
};

struct CatalogueRead {
    std::optional<Catalogue> catalogue;
    std::string error;  // why there is none, in a few words: "is not a catalogue"
};

// The largest catalogue read: a few hundred texts are a few tens of kilobytes.
inline constexpr std::size_t kLargestCatalogue = std::size_t{4} << 20;

// A .mo file's bytes, checked whole: every table and text inside the file, the texts UTF-8.
CatalogueRead ReadCatalogue(std::string_view bytes);
CatalogueRead ReadCatalogueFile(const std::filesystem::path& path);

// The plural form a number takes by a Plural-Forms rule ("n > 1", "n%10==1 && n%100!=11 ? 0 :
// 1"), or nothing when the rule is not one.
std::optional<unsigned long> PluralForm(std::string_view rule, unsigned long n);

// The catalogue every text is looked up in from now on; null for English. A catalogue handed
// here must live as long as the process (LoadLanguage's do): a text looked up stays valid.
void UseCatalogue(const Catalogue* catalogue);
const Catalogue* CurrentCatalogue();

// A text in the language in use.
const char* Tr(const char* english);
// A text with a number in it, in the plural form the number takes: `one` and `many` as English
// has them.
const char* TrN(const char* one, const char* many, unsigned long n);

// Puts values into a text at {1}, {2} and so on: translations may move them about.
std::string Format(std::string_view text, std::initializer_list<std::string_view> values);

// ---- Which language

// The languages a player's environment asks for, best first, as GNU gettext reads it:
// LANGUAGE's list, unless the locale (LC_ALL, else LC_MESSAGES, else LANG) is C or POSIX, in
// which case English alone; each as "fr_CA" followed by "fr". Empty: English.
std::vector<std::string> LanguagesAskedFor(const char* language, const char* lcAll,
                                           const char* lcMessages, const char* lang);
// The same from this process's environment, or on Windows from the player's interface language.
std::vector<std::string> SystemLanguages();

// Where the catalogues are looked for: LANG/LC_MESSAGES/tovalinn.mo in each folder in turn.
std::filesystem::path CatalogueFile(const std::filesystem::path& folder, std::string_view language);

// The catalogue of the first language asked for that has one (English, asked for, ends the
// search: it needs none), read once and kept for the rest of the process; null for English. A
// catalogue that cannot be read costs one line on `err`, and the game speaks English.
const Catalogue* LoadLanguage(const std::vector<std::string>& asked,
                              const std::vector<std::filesystem::path>& folders, std::ostream& err);
