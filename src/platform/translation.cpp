/*
 * Finds the translation for the player's language, reads it from a gettext .mo file and looks
 * texts up in it. SystemLanguages gives the languages in order of wish, LoadLanguage reads the
 * first catalogue found for them, and UseCatalogue makes one current for Tr and TrN. The current
 * catalogue is one shared atomic pointer, borrowed and not owned, so the catalogue must outlive
 * its use. When a lookup fails, the English text given comes back, so callers work with no
 * catalogue at all.
 */
#include "platform/translation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/read_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

// ---- Reading a .mo file

namespace {

// The file's first word, read in the machine's own byte order. A file written in the other order
// shows the same four bytes reversed, which is how ReadCatalogue learns to swap each later word.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t Swapped(std::uint32_t word) {
    return (word >> 24) | ((word >> 8) & 0xff00) | ((word << 8) & 0xff0000) | (word << 24);
}

// Reads words and texts out of the file's bytes with a bounds check on each. It owns nothing: the
// views it returns point into `bytes`.
struct MoReader {
    std::string_view bytes;
    bool swapped = false;

    std::optional<std::uint32_t> Word(std::size_t at) const {
        // The first test keeps the subtraction from wrapping. In a file of 10 bytes a word at 8
        // has only 2 left and is refused.
        if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
        std::uint32_t word = 0;
        // Copied rather than read through a cast pointer, since an offset from the file need not
        // be aligned for a 32-bit word.
        std::memcpy(&word, bytes.data() + at, 4);
        return swapped ? Swapped(word) : word;
    }

    // The text the table entry at `at` points to: inside the file, followed by its zero.
    std::optional<std::string_view> Text(std::size_t at) const {
        const std::optional<std::uint32_t> length = Word(at);
        const std::optional<std::uint32_t> offset = Word(at + 4);
        if (!length || !offset) return std::nullopt;
        const std::size_t start = *offset;
        const std::size_t end = start + *length;  // no overflow: both are 32 bits in a size_t
        // `end` is where the closing zero stands, so it has to lie inside the file as well, hence
        // >= and not >.
        if (start > bytes.size() || end >= bytes.size() || bytes[end] != '\0') return std::nullopt;
        return bytes.substr(start, *length);
    }
};

// Decodes each character to judge it, as the form of the bytes alone would let through overlong
// forms, surrogates and points past 0x10FFFF. The bytes E2 82 AC give 2, then 130, then 8364
// (0x20AC), which is at least 0x800 and so valid in three bytes.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // The least point that needs this many following bytes, by `more`. E0 80 80 decodes to 0,
        // below 0x800, and is refused.
        const std::uint32_t shortest[] = {0, 0x80, 0x800, 0x10000};
        if (point < shortest[more] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

// A header field's value: "Plural-Forms" in "...\nPlural-Forms: nplurals=2; plural=n>1;\n".
std::string_view HeaderField(std::string_view header, std::string_view name) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(at, end - at);
        // The colon is required right after the name, so a field whose name merely begins the same
        // is passed over.
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == ':') {
            std::string_view value = line.substr(name.size() + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            return value;
        }
        at = end + 1;
    }
    return {};
}

// Reads "nplurals=3; plural=EXPRESSION;" into the catalogue; false when it is not that.
bool ReadPluralForms(std::string_view field, Catalogue& catalogue) {
    const std::size_t count = field.find("nplurals=");
    const std::size_t rule = field.find("plural=", count == std::string_view::npos ? 0 : count + 9);
    if (count == std::string_view::npos || rule == std::string_view::npos) return false;
    unsigned long forms = 0;
    for (std::size_t i = count + 9; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        forms = forms * 10 + static_cast<unsigned long>(field[i] - '0');
    std::string_view expression = field.substr(rule + 7);
    expression = expression.substr(0, expression.find(';'));
    // A trial with n = 0 checks the rule's form for other numbers too, because PluralExpression
    // reads both branches whatever their condition. The catalogue is touched only after this.
    if (forms < 1 || forms > 6 || !PluralForm(expression, 0)) return false;
    catalogue.pluralForms = forms;
    catalogue.pluralRule = std::string(expression);
    return true;
}

}  // namespace

// Checks the header, then walks the two tables side by side: entry i of one is the English, entry
// i of the other its translation. The catalogue is built apart and handed over only when each text
// has passed, so an error never leaves a half-filled one in the result.
CatalogueRead ReadCatalogue(std::string_view bytes) {
    CatalogueRead read;
    MoReader mo{bytes};
    const std::optional<std::uint32_t> magic = mo.Word(0);
    if (!magic || (*magic != kMagic && *magic != kMagicSwapped)) {
        read.error = "is not a gettext catalogue";
        return read;
    }
    // Set before any further word is read, since Word depends on it.
    mo.swapped = *magic == kMagicSwapped;
    const std::optional<std::uint32_t> revision = mo.Word(4);
    const std::optional<std::uint32_t> count = mo.Word(8);
    const std::optional<std::uint32_t> originals = mo.Word(12);
    const std::optional<std::uint32_t> translations = mo.Word(16);
    // Major revisions 0 and 1 share the tables read here.
    if (!revision || (*revision >> 16) > 1 || !count || !originals || !translations ||
        *count > bytes.size() / 8) {
        // An entry takes 8 bytes in a table, so a count above an eighth of the file's size cannot
        // be true; refusing it here also bounds the loop.
        read.error = "is damaged (its header)";
        return read;
    }
    Catalogue catalogue;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // An entry is a length and an offset, 8 bytes together: with a table at 28, entry 2 lies
        // at 44.
        const std::optional<std::string_view> english =
            mo.Text(std::size_t{*originals} + std::size_t{i} * 8);
        const std::optional<std::string_view> translated =
            mo.Text(std::size_t{*translations} + std::size_t{i} * 8);
        if (!english || !translated) {
            read.error = "is damaged (text " + std::to_string(i + 1) + " lies outside it)";
            return read;
        }
        if (!IsUtf8(*english) || !IsUtf8(*translated)) {
            read.error = "is not UTF-8 (text " + std::to_string(i + 1) + ")";
            return read;
        }
        // The empty text's translation is the catalogue's header. It sets the plural rule and is
        // not stored as a message. Missing fields are accepted.
        if (english->empty()) {
            const std::string_view type = HeaderField(*translated, "Content-Type");
            if (!type.empty() && type.find("charset=UTF-8") == std::string_view::npos) {
                read.error = "is not UTF-8 (its header says otherwise)";
                return read;
            }
            const std::string_view plural = HeaderField(*translated, "Plural-Forms");
            if (!plural.empty() && !ReadPluralForms(plural, catalogue)) {
                read.error = "is damaged (its plural rule)";
                return read;
            }
            continue;
        }
        // A text with a plural is "one\0many", each translation likewise one form after another.
        std::vector<std::string> forms;
        std::string_view rest = *translated;
        // Runs at least once, so `forms` always has a first element, which Tr counts on. "a\0b"
        // gives two forms, a text without a zero gives one.
        for (;;) {
            const std::size_t zero = rest.find('\0');
            forms.emplace_back(rest.substr(0, zero));
            if (zero == std::string_view::npos) break;
            rest.remove_prefix(zero + 1);
        }
        // Keyed by the singular alone, the part TrN looks up. A repeated key keeps the later
        // translation.
        catalogue.messages[std::string(english->substr(0, english->find('\0')))] = std::move(forms);
    }
    read.catalogue = std::move(catalogue);
    return read;
}

CatalogueRead ReadCatalogueFile(const std::filesystem::path& path) {
    const FileRead file = ReadSmallFile(path, kLargestCatalogue);
    if (file.problem != FileRead::Problem::None) {
        CatalogueRead read;
        read.error = file.error;
        return read;
    }
    return ReadCatalogue(file.bytes);
}

// ---- Plural rules

namespace {

// A Plural-Forms rule is a C expression of n. Read and worked out at once, by precedence, as C
// does; anything else in it makes it no rule.
struct PluralExpression {
    std::string_view text;
    unsigned long n = 0;
    std::size_t at = 0;
    // Once false it stays false; reading goes on, and PluralForm discards the number at the end.
    bool fine = true;

    void Spaces() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    }
    bool Take(std::string_view token) {
        Spaces();
        if (text.substr(at, token.size()) != token) return false;
        // "<" is not the start of "<=", nor "!" of "!=".
        if (token.size() == 1 && at + 1 < text.size() && text[at + 1] == '=' &&
            (token == "<" || token == ">" || token == "!" || token == "=")) {
            return false;
        }
        at += token.size();
        return true;
    }

    // Both branches are worked out before one is chosen, because working out is also what moves
    // `at` past them. For "n==1 ? 0 : n<5 ? 1 : 2" with n = 3 the condition is 0 and the nested
    // rule gives 1.
    unsigned long Conditional() {
        const unsigned long condition = Or();
        if (!Take("?")) return condition;
        const unsigned long yes = Conditional();
        if (!Take(":")) fine = false;
        const unsigned long no = Conditional();
        return condition != 0 ? yes : no;
    }
    // Each level asks the next tighter one for its operands, from Or down to Unary, which is what
    // gives the operators their precedence. The right side is read even when the left decides, or
    // its text would be left over.
    unsigned long Or() {
        unsigned long value = And();
        while (Take("||")) {
            const unsigned long right = And();
            value = (value != 0 || right != 0) ? 1 : 0;
        }
        return value;
    }
    unsigned long And() {
        unsigned long value = Equality();
        while (Take("&&")) {
            const unsigned long right = Equality();
            value = (value != 0 && right != 0) ? 1 : 0;
        }
        return value;
    }
    unsigned long Equality() {
        unsigned long value = Relation();
        for (;;) {
            if (Take("==")) {
                value = value == Relation() ? 1 : 0;
            } else if (Take("!=")) {
                value = value != Relation() ? 1 : 0;
            } else {
                return value;
            }
        }
    }
    unsigned long Relation() {
        unsigned long value = Sum();
        for (;;) {
            if (Take("<=")) {
                value = value <= Sum() ? 1 : 0;
            } else if (Take(">=")) {
                value = value >= Sum() ? 1 : 0;
            } else if (Take("<")) {
                value = value < Sum() ? 1 : 0;
            } else if (Take(">")) {
                value = value > Sum() ? 1 : 0;
            } else {
                return value;
            }
        }
    }
    unsigned long Sum() {
        unsigned long value = Product();
        for (;;) {
            if (Take("+")) {
                value += Product();
            } else if (Take("-")) {
                // Unsigned as in C, so n-2 with n = 1 wraps to a huge number.
                value -= Product();
            } else {
                return value;
            }
        }
    }
    unsigned long Product() {
        unsigned long value = Unary();
        for (;;) {
            if (Take("*")) {
                value *= Unary();
            } else if (Take("/")) {
                const unsigned long by = Unary();
                // Division by zero can be reached in a branch that C would skip, as in "n==0 ? 0 :
                // 10/n" with n = 0, so it gives 0 instead of stopping the program.
                value = by == 0 ? 0 : value / by;
            } else if (Take("%")) {
                const unsigned long by = Unary();
                value = by == 0 ? 0 : value % by;
            } else {
                return value;
            }
        }
    }
    unsigned long Unary() {
        if (Take("!")) return Unary() == 0 ? 1 : 0;
        Spaces();
        if (Take("(")) {
            const unsigned long value = Conditional();
            if (!Take(")")) fine = false;
            return value;
        }
        if (Take("n")) return n;
        if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            unsigned long value = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                value = value * 10 + static_cast<unsigned long>(text[at++] - '0');
            return value;
        }
        fine = false;
        return 0;
    }
};

}  // namespace

std::optional<unsigned long> PluralForm(std::string_view rule, unsigned long n) {
    // Deep enough for any real rule; a rule of a thousand brackets is none.
    if (rule.size() > 400) return std::nullopt;
    PluralExpression expression{rule, n};
    const unsigned long form = expression.Conditional();
    expression.Spaces();
    // The whole rule must be used up: "n!=1 x" reads well as far as the x and is still no rule.
    if (!expression.fine || expression.at != rule.size()) return std::nullopt;
    return form;
}

// ---- Looking texts up

namespace {

std::atomic<const Catalogue*> inUse{nullptr};

}  // namespace

void UseCatalogue(const Catalogue* catalogue) { inUse.store(catalogue); }

const Catalogue* CurrentCatalogue() { return inUse.load(); }

const char* Tr(const char* english) {
    const Catalogue* catalogue = inUse.load();
    if (catalogue == nullptr || english == nullptr || *english == '\0') return english;
    const auto found = catalogue->messages.find(english);
    if (found == catalogue->messages.end() || found->second.front().empty()) return english;
    return found->second.front().c_str();
}

const char* TrN(const char* one, const char* many, unsigned long n) {
    // The English choice, for use whenever the catalogue has no filled form. With the rule "n!=1",
    // n = 5 picks form 1, the second.
    const char* english = n == 1 ? one : many;
    const Catalogue* catalogue = inUse.load();
    if (catalogue == nullptr) return english;
    const auto found = catalogue->messages.find(one);
    if (found == catalogue->messages.end()) return english;
    const std::optional<unsigned long> form = PluralForm(catalogue->pluralRule, n);
    if (!form || *form >= found->second.size() || found->second[*form].empty()) return english;
    return found->second[*form].c_str();
}

std::string Format(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string made;
    made.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // The text is walked once and inserted values are not looked at again, so a "{1}" inside a
        // value stays. A number beyond the values given is copied as it stands.
        if (text[at] == '{' && at + 2 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9' &&
            text[at + 2] == '}') {
            const auto index = static_cast<std::size_t>(text[at + 1] - '1');
            if (index < values.size()) {
                made += *(values.begin() + index);
                at += 3;
                continue;
            }
        }
        made += text[at++];
    }
    return made;
}

// ---- Which language

namespace {

std::string_view Value(const char* variable) {
    return variable == nullptr ? std::string_view() : std::string_view(variable);
}

// "fr_CA.UTF-8@euro" as "fr_CA".
std::string_view WithoutCodeset(std::string_view locale) {
    // find gives npos, the largest value, for a sign that is not there, so min takes the first one
    // present or the whole name.
    return locale.substr(0, std::min(locale.find('.'), locale.find('@')));
}

void AddWithItsLanguage(std::vector<std::string>& asked, std::string_view entry) {
    const std::string_view name = WithoutCodeset(entry);
    if (name.empty()) return;
    const auto add = [&asked](std::string_view one) {
        for (const std::string& had : asked) {
            if (had == one) return;
        }
        asked.emplace_back(one);
    };
    add(name);
    if (const std::size_t country = name.find('_'); country != std::string_view::npos) {
        add(name.substr(0, country));
    }
}

}  // namespace

std::vector<std::string> LanguagesAskedFor(const char* language, const char* lcAll,
                                           const char* lcMessages, const char* lang) {
    std::string_view locale = Value(lcAll);
    if (locale.empty()) locale = Value(lcMessages);
    if (locale.empty()) locale = Value(lang);
    const std::string_view name = WithoutCodeset(locale);
    std::vector<std::string> asked;
    // A locale of C or POSIX means no translation, even when LANGUAGE is set. Otherwise LANGUAGE
    // comes first: "de_AT:fr" with LANG "en_US.UTF-8" gives de_AT, de, fr.
    if (name.empty() || name == "C" || name == "POSIX") return asked;
    std::string_view list = Value(language);
    if (list.empty()) list = locale;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        AddWithItsLanguage(asked, list.substr(0, colon));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return asked;
}

std::vector<std::string> SystemLanguages() {
    const char* language = std::getenv("LANGUAGE");
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcMessages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
#ifdef _WIN32
    // Windows keeps the player's language in the interface setting; the variables, which a
    // Windows player seldom sets, still come first when they are set.
    if (Value(lcAll).empty() && Value(lcMessages).empty() && Value(lang).empty()) {
        const LCID user = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
        char code[16] = {};
        char country[16] = {};
        if (GetLocaleInfoA(user, LOCALE_SISO639LANGNAME, code, sizeof code) == 0) return {};
        std::string name = code;
        if (GetLocaleInfoA(user, LOCALE_SISO3166CTRYNAME, country, sizeof country) != 0) {
            name += '_';
            name += country;
        }
        std::vector<std::string> asked;
        AddWithItsLanguage(asked, name);
        return asked;
    }
#endif
    return LanguagesAskedFor(language, lcAll, lcMessages, lang);
}

std::filesystem::path CatalogueFile(const std::filesystem::path& folder,
                                    std::string_view language) {
    return folder / std::string(language) / "LC_MESSAGES" / "tovalinn.mo";
}

// Languages are tried in order, each in each folder, and the first file there settles the matter.
// Null means English, whether asked for, not found or unreadable.
const Catalogue* LoadLanguage(const std::vector<std::string>& asked,
                              const std::vector<std::filesystem::path>& folders,
                              std::ostream& err) {
    // Read once each, and never freed: texts looked up in them may be held anywhere.
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<const Catalogue>> kept;
    for (const std::string& language : asked) {
        if (language == "en" || language.rfind("en_", 0) == 0) return nullptr;
        for (const std::filesystem::path& folder : folders) {
            if (folder.empty()) continue;
            const std::filesystem::path file = CatalogueFile(folder, language);
            std::error_code error;
            // symlink_status sees a link whose target is gone, so such a catalogue is reported
            // below instead of passed over.
            if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)) &&
                !std::filesystem::exists(file, error)) {
                continue;
            }
            // Held through lookup, reading and storing, so two threads cannot both load one file.
            const std::lock_guard<std::mutex> lock(guard);
            if (const auto found = kept.find(file.string()); found != kept.end()) {
                return found->second.get();
            }
            CatalogueRead read = ReadCatalogueFile(file);
            // A broken file ends the search and is not kept, so the next call reads it again.
            if (!read.catalogue) {
                err << "tovalinn: the translation " << file.string() << " " << read.error
                    << "; the game speaks English\n";
                return nullptr;
            }
            read.catalogue->language = language;
            auto made = std::make_unique<const Catalogue>(std::move(*read.catalogue));
            // Taken before the owner is moved into the map; the catalogue itself stays where it
            // is.
            const Catalogue* catalogue = made.get();
            kept.emplace(file.string(), std::move(made));
            return catalogue;
        }
    }
    return nullptr;
}
