// The game's words in other languages: gettext catalogues read safely, plural rules worked out
// as C would, the language found as GNU gettext finds it, and English whenever anything is
// missing or wrong.
#include "platform/translation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// MoFile stores this as the translation of the empty text, where gettext keeps a catalogue's
// header. Under the rule n > 1, both 0 and 1 give form 0, and 2 gives form 1.
constexpr const char* kFrenchHeader =
    "Project-Id-Version: tovalinn\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Plural-Forms: nplurals=2; plural=(n > 1);\n";

// A .mo file as msgfmt lays it out: the header, the two tables, then the texts, each followed
// by its zero. Entries must be sorted by their English text, as msgfmt sorts them.
std::string MoFile(std::vector<std::pair<std::string, std::string>> entries,
                   bool bigEndian = false) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    // Seven words of four bytes make the 28 where the English table starts. Each table takes eight
    // bytes per entry, a length and an offset, so with four entries the tables start at 28 and 60
    // and the texts at 92. The closing zeros say there is no hash table.
    std::vector<std::uint32_t> words = {0x950412de, 0, count, 28, 28 + 8 * count, 0, 0};
    std::string texts;
    const std::uint32_t textsStart = 28 + 16 * count;
    std::vector<std::uint32_t> originals;
    std::vector<std::uint32_t> translations;
    for (const auto& [english, translated] : entries) {
        // The length leaves out the closing zero but counts a zero inside the text, which is how a
        // plural entry keeps its forms together. The offset counts from the start of the file and
        // must be taken before the text is appended.
        originals.push_back(static_cast<std::uint32_t>(english.size()));
        originals.push_back(textsStart + static_cast<std::uint32_t>(texts.size()));
        texts += english + '\0';
    }
    // A second pass, because every English text comes before the first translation. The offsets
    // carry on from what `texts` already holds.
    for (const auto& [english, translated] : entries) {
        translations.push_back(static_cast<std::uint32_t>(translated.size()));
        translations.push_back(textsStart + static_cast<std::uint32_t>(texts.size()));
        texts += translated + '\0';
    }
    // The order must match the header's offsets: English table first, then translations.
    words.insert(words.end(), originals.begin(), originals.end());
    words.insert(words.end(), translations.begin(), translations.end());
    std::string bytes;
    for (const std::uint32_t word : words) {
        for (int b = 0; b < 4; ++b) {
            // Only the words change with the byte order: 0x950412de begins with de in
            // little-endian and with 95 in big-endian. The texts are appended as they are.
            const int shift = bigEndian ? 24 - 8 * b : 8 * b;
            bytes += static_cast<char>((word >> shift) & 0xff);
        }
    }
    return bytes + texts;
}

// The tests below rely on this exact content: they name texts by their position, counted from 1
// with the header first, and patch or cut bytes at fixed places. Adding or reordering entries
// means working those out again. The plural entry is joined from pieces because a std::string made
// from a plain literal would stop at the first zero.
std::string FrenchMo(bool bigEndian = false) {
    return MoFile({{"", kFrenchHeader},
                   {"Coins", "Pièces"},
                   {"Forest", "Forêt"},
                   {std::string("one world won") + '\0' + "{1} worlds won",
                    std::string("{1} monde gagné") + '\0' + "{1} mondes gagnés"}},
                  bigEndian);
}

// A catalogue in use for one test, and English again after it.
struct Speaking {
    // Only the address is handed over, so the catalogue must outlive this object. Declaring it
    // after the catalogue ensures that, since locals are destroyed in reverse order.
    explicit Speaking(const Catalogue& catalogue) { UseCatalogue(&catalogue); }
    ~Speaking() { UseCatalogue(nullptr); }
    // A copy's destructor would switch back to English while the first object was still in scope.
    Speaking(const Speaking&) = delete;
    Speaking& operator=(const Speaking&) = delete;
};

TEST(Catalogue, ReadsMsgfmtsLayoutInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const CatalogueRead read = ReadCatalogue(FrenchMo(bigEndian));
        ASSERT_TRUE(read.catalogue) << read.error;
        const Speaking french(*read.catalogue);
        EXPECT_STREQ(Tr("Coins"), "Pièces");
        EXPECT_STREQ(Tr("Forest"), "Forêt");
        EXPECT_STREQ(Tr("Meadow"), "Meadow") << "a text not translated stays English";
        // French counts 0 and 1 alike.
        EXPECT_STREQ(TrN("one world won", "{1} worlds won", 0), "{1} monde gagné");
        EXPECT_STREQ(TrN("one world won", "{1} worlds won", 1), "{1} monde gagné");
        EXPECT_STREQ(TrN("one world won", "{1} worlds won", 2), "{1} mondes gagnés");
    }
    // Without a catalogue every text is the very one handed in.
    const char* english = "Coins";
    // EXPECT_EQ on two char pointers compares addresses, so an equal copy would fail here. The
    // loop's last Speaking is gone by now, so no catalogue is in use.
    EXPECT_EQ(Tr(english), english);
    // English counts 0 as plural, where the French rule above gave the singular form.
    EXPECT_STREQ(TrN("one world won", "{1} worlds won", 0), "{1} worlds won");
    EXPECT_STREQ(TrN("one world won", "{1} worlds won", 1), "one world won");
}

TEST(Catalogue, RefusesWhatIsNotOneWhole) {
    const std::string good = FrenchMo();
    std::string pointsOutside = good;
    // The second English text's offset, far past the end.
    pointsOutside.at(28 + 8 + 4 + 3) = '\x7f';
    // The last byte of the file is the zero that closes the fourth translation.
    std::string noZero = good;
    noZero.back() = 'x';
    // Each case damages one thing and names the exact complaint. Twenty bytes cannot hold the
    // 28-byte header, and losing the last ten cuts into the fourth translation. The oversized
    // count is 0x0fffffff, for which 28 + 16 * count is 12 more than 2^32, so a sum kept in 32
    // bits would wrap round to 12 and look small.
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } kCases[] = {
        {"empty", "", "is not a gettext catalogue"},
        {"another file", "\x89PNG\r\n\x1a\n and more", "is not a gettext catalogue"},
        {"cut short", good.substr(0, 20), "is damaged (its header)"},
        {"cut in its texts", good.substr(0, good.size() - 10),
         "is damaged (text 4 lies outside it)"},
        {"a text pointing outside", pointsOutside, "is damaged (text 2 lies outside it)"},
        {"a text without its zero", noZero, "is damaged (text 4 lies outside it)"},
        {"Latin-1 texts", MoFile({{"", kFrenchHeader}, {"Forest", "For\xeat"}}),
         "is not UTF-8 (text 2)"},
        {"a Latin-1 header",
         MoFile({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}, {"Forest", "Foret"}}),
         "is not UTF-8 (its header says otherwise)"},
        {"a plural rule that is none",
         MoFile({{"", "Plural-Forms: nplurals=2; plural=n >> 1;\n"}, {"Forest", "Forêt"}}),
         "is damaged (its plural rule)"},
        {"a count of texts larger than the file",
         good.substr(0, 8) + std::string("\xff\xff\xff\x0f", 4) + good.substr(12),
         "is damaged (its header)"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.what);
        const CatalogueRead read = ReadCatalogue(test.bytes);
        EXPECT_FALSE(read.catalogue);
        EXPECT_EQ(read.error, test.error);
    }
}

// The rules of Plural-Forms headers, worked out for the numbers where languages differ.
TEST(PluralRules, AreWorkedOutAsC) {
    // The teens are the trap: 12 ends in 2, but 12 % 100 lies between 10 and 20, so it takes form
    // 2, while 22 takes form 1. For the same reason 104 gives 1 and 112 gives 2.
    const char* kPolish = "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
    const struct {
        const char* rule;
        std::vector<std::pair<unsigned long, unsigned long>> forms;  // n, form
    } kCases[] = {
        {"(n != 1)", {{0, 1}, {1, 0}, {2, 1}}},
        {"(n > 1)", {{0, 0}, {1, 0}, {2, 1}}},
        {"0", {{0, 0}, {1, 0}, {7, 0}}},
        {kPolish, {{1, 0}, {2, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {104, 1}, {112, 2}}},
        {"n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2", {{0, 2}, {1, 0}, {11, 1}, {21, 0}}},
        {"!(n <= 1)", {{0, 0}, {1, 0}, {2, 1}}},
        {"n / 0 + n % 0", {{5, 0}}},
    };
    // The last rule divides by zero, which would be undefined in C; here it has to come out as
    // form 0.
    for (const auto& test : kCases) {
        for (const auto& [n, form] : test.forms) {
            EXPECT_EQ(PluralForm(test.rule, n), form) << test.rule << " for " << n;
        }
    }
    for (const char* notARule : {"", "n >> 1", "(n", "n ? 1", "m", "n 1", "n = 1"}) {
        EXPECT_FALSE(PluralForm(notARule, 1)) << notARule;
    }
    // A thousand brackets left open must be refused like any other broken rule, however deeply
    // they nest.
    EXPECT_FALSE(PluralForm(std::string(1000, '('), 1));
}

TEST(Format, PutsValuesWhereTheTranslationWantsThem) {
    EXPECT_EQ(Format("{1} worlds won in {2}", {"3", "1:02.5"}), "3 worlds won in 1:02.5");
    EXPECT_EQ(Format("en {2}, {1} mondes", {"3", "1:02.5"}), "en 1:02.5, 3 mondes");
    // Only one value is given, so {3} has nothing to stand for, and {1 stays because it is never
    // closed, although a first value exists.
    EXPECT_EQ(Format("{3} {x} {} {1", {"a"}), "{3} {x} {} {1") << "anything else stays";
}

// LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in GNU gettext's order: the C locale is English whatever
// LANGUAGE says.
TEST(Languages, AreAskedForAsGnuGettextReadsTheEnvironment) {
    // A null pointer stands for a variable that is not set, and an empty one counts the same.
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. Charset and modifier are dropped, and a
    // name with a country is followed by its bare language: ja_JP.UTF-8@cjk asks for ja_JP, then
    // ja. A LANGUAGE list replaces the locale's own language, and its empty items are skipped.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> asked;
    } kCases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {"fr", nullptr, nullptr, nullptr, {}},
        {"fr", "C", nullptr, "de_DE.UTF-8", {}},
        {"fr", nullptr, nullptr, "POSIX", {}},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de"}},
        {"", nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de"}},
        {nullptr, "es_MX.UTF-8", "de_DE", "fr_FR", {"es_MX", "es"}},
        {nullptr, "", "ja_JP.UTF-8@cjk", "fr_FR", {"ja_JP", "ja"}},
        {"fr_CA:de::en", nullptr, nullptr, "en_GB.UTF-8", {"fr_CA", "fr", "de", "en"}},
        {"ja", nullptr, nullptr, "C.UTF-8", {}},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(LanguagesAskedFor(test.language, test.lcAll, test.lcMessages, test.lang),
                  test.asked)
            << (test.language ? test.language : "-") << " " << (test.lcAll ? test.lcAll : "-")
            << " " << (test.lang ? test.lang : "-");
    }
}

// Catalogues in folders as the build and the installed game keep them.
struct LocaleFolder {
    // The test's name and the process id keep tests that run side by side out of each other's
    // folder. current_test_info() is null outside a running test, so this can only be made inside
    // one.
    fs::path folder = fs::temp_directory_path() /
                      ("tovalinn-locale-" +
                       std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       "-" + std::to_string(getpid()));

    // Clears whatever a run that ended before its destructor may have left under the same name.
    LocaleFolder() { fs::remove_all(folder); }
    ~LocaleFolder() { fs::remove_all(folder); }
    LocaleFolder(const LocaleFolder&) = delete;
    LocaleFolder& operator=(const LocaleFolder&) = delete;

    fs::path Put(const std::string& language, const std::string& bytes) const {
        const fs::path file = CatalogueFile(folder, language);
        fs::create_directories(file.parent_path());
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

// The first language asked for that has a catalogue is spoken, read once; English asked for
// ends the search; a catalogue that cannot be read costs one line, and English is spoken.
TEST(Languages, TheFirstOneWithACatalogueIsSpokenAndADamagedOneIsEnglish) {
    LocaleFolder locale;
    locale.Put("fr", FrenchMo());
    // Sixty bytes keep the header and the whole English table, 28 + 4 * 8, and nothing after. The
    // first text should start at 92, hence the complaint about text 1 below.
    const fs::path damaged = locale.Put("de", FrenchMo().substr(0, 60));
    fs::create_directories(CatalogueFile(locale.folder, "es"));  // a folder where a file goes
    std::ostringstream err;
    // The first folder does not exist, so each search also shows that a missing folder is passed
    // over without a word.
    const std::vector<fs::path> folders = {locale.folder / "missing", locale.folder};

    const Catalogue* french = LoadLanguage({"fr_CA", "fr"}, folders, err);
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->language, "fr");
    // The same pointer, not just equal content, shows that the catalogue was kept from the first
    // call.
    EXPECT_EQ(LoadLanguage({"fr"}, folders, err), french) << "read once";
    EXPECT_EQ(LoadLanguage({"pt_BR", "pt", "fr"}, folders, err), french);
    EXPECT_EQ(LoadLanguage({"en", "fr"}, folders, err), nullptr);
    EXPECT_EQ(LoadLanguage({"en_GB", "fr"}, folders, err), nullptr);
    EXPECT_EQ(LoadLanguage({"pt"}, folders, err), nullptr);
    // Having no catalogue for a language is no error, so nothing has been printed up to here.
    EXPECT_EQ(err.str(), "");

    // French could be read, but the search stops at the damaged German file and does not go on to
    // it.
    EXPECT_EQ(LoadLanguage({"de", "fr"}, folders, err), nullptr);
    EXPECT_EQ(err.str(), "tovalinn: the translation " + damaged.string() +
                             " is damaged (text 1 lies outside it); the game speaks English\n");
    // The stream still holds the German complaint, so it is emptied before the next one is
    // checked.
    err.str("");
    EXPECT_EQ(LoadLanguage({"es"}, folders, err), nullptr);
    EXPECT_NE(err.str().find("is a folder; the game speaks English\n"), std::string::npos)
        << err.str();
}

}  // namespace
