/*
 * Checks the built-in texts from two sides: the raw rows reached through kLanguages, and what
 * MessageCatalog returns for the same keys. Some tests hold for every language, such as equal key
 * sets and equal placeholders, while others pin chosen texts, codes and ids written out by hand.
 * The current language is one process-wide value, so each lookup has to be preceded by
 * SetLanguage, either directly or through Utf8Text. FormatPattern takes its pattern as an argument
 * and is tested without that state.
 */
#include "i18n/message_catalog.h"

#include <stdlib.h>

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "i18n/language_tables.h"

namespace {

// Built from pointer and length, so a zero unit inside the text would take part in the comparison
// instead of ending it.
std::u16string Units(const TextString& text) {
  return std::u16string(text.CStr(), text.Length());
}

std::string Bytes(const NarrowString& text) {
  return std::string(text.CStr(), text.Length());
}

// The text of `key` as GetText gives it in language `id`, back in UTF-8.
std::string Utf8Text(int id, CatalogKey key) {
  // The language stays switched after the return. Comparing two languages still works, because
  // each call sets its own id and returns a separate string.
  MessageCatalog::SetLanguage(id);
  return Bytes(MessageCatalog::GetNarrowText(key));
}

// TearDown also runs after a test that a failed ASSERT ended early, so no test inherits the
// language of the one before it.
class MessageCatalogTest : public ::testing::Test {
 protected:
  // Start-up leaves no language current until it chooses one.
  void TearDown() override { MessageCatalog::SetLanguage(0); }
};

TEST_F(MessageCatalogTest, EveryTableHoldsExactlyTheCatalogKeys) {
  std::set<std::string> expected;
  for (CatalogKey key : kAllCatalogKeys) expected.insert(key.Name());
  // The set folds repeated names together, so its size is checked before it serves as the
  // reference for every table.
  ASSERT_EQ(expected.size(), kCatalogKeyCount);
  for (const LanguageDefinition& language : kLanguages) {
    SCOPED_TRACE(language.code);
    const LanguageTexts& texts = *language.texts;
    std::set<std::string> keys;
    for (size_t i = 0; i < texts.count; ++i) {
      // Fatal, because the checks below read through both pointers.
      ASSERT_NE(texts.entries[i].key, nullptr);
      ASSERT_NE(texts.entries[i].text, nullptr);
      // GetText returns the empty text for a missing key too, so an empty row could not be told
      // from an absent one.
      EXPECT_NE(texts.entries[i].text[0], '\0') << texts.entries[i].key;
      // BuildCatalog would drop the second row of a repeated key without notice; insert reports it
      // here.
      EXPECT_TRUE(keys.insert(texts.entries[i].key).second)
          << "repeated key " << texts.entries[i].key;
    }
    // Set equality works both ways: it fails on a key the table lacks and on one the catalog does
    // not know.
    EXPECT_EQ(keys, expected);
  }
}

TEST_F(MessageCatalogTest, GetTextReturnsEveryStoredTextIntact) {
  // Decoding and re-encoding gives the stored bytes back only when every
  // text is well-formed UTF-8 and the lookup finds the right entry.
  for (const LanguageDefinition& language : kLanguages) {
    SCOPED_TRACE(language.code);
    const LanguageTexts& texts = *language.texts;
    for (size_t i = 0; i < texts.count; ++i) {
      EXPECT_EQ(Utf8Text(language.id, CatalogKey(texts.entries[i].key)),
                texts.entries[i].text)
          << texts.entries[i].key;
    }
  }
}

TEST_F(MessageCatalogTest, OnlyEnglishAndArabicShowTheEnglishTexts) {
  const int english = MessageCatalog::FindLanguage("en");
  const int arabic = MessageCatalog::FindLanguage("ar");
  // With id 0 both lookups would return empty texts, and the comparison below would pass without
  // testing anything.
  ASSERT_NE(english, 0);
  ASSERT_NE(arabic, 0);
  for (CatalogKey key : kAllCatalogKeys) {
    EXPECT_EQ(Utf8Text(arabic, key), Utf8Text(english, key)) << key.Name();
  }
  // A table left untranslated, or pasted from English, shows up here. The
  // patterns of numbers and of the welcome sentence are typography that
  // many languages share with English.
  const size_t kMaxSharedWithEnglish = 2;
  const std::set<std::string> typography = {
      IDS_WELCOME_TEXT.Name(), IDS_PERCENT.Name(), IDS_SIZE_KB.Name(),
      IDS_SIZE_MB.Name(),      IDS_SIZE_GB.Name(), IDS_DECIMAL_POINT.Name()};
  for (const LanguageDefinition& language : kLanguages) {
    if (language.id == english || language.id == arabic) continue;
    size_t shared = 0;
    for (CatalogKey key : kAllCatalogKeys) {
      if (typography.count(key.Name()) != 0) continue;
      // Counts byte-for-byte equal texts per language; two are tolerated, a third fails.
      if (Utf8Text(language.id, key) == Utf8Text(english, key)) ++shared;
    }
    EXPECT_LE(shared, kMaxSharedWithEnglish) << language.code;
  }
}

TEST_F(MessageCatalogTest, KnownRowsInTheirLanguages) {
  struct Row {
    const char* code;
    CatalogKey key;
    const char16_t* text;
  };
  // Expected texts are written out here rather than read from the tables, so an accidental edit of
  // a table shows up.
  const Row rows[] = {
      {"en", IDR_MAINFRAME, u"Installing configuration"},
      {"en", IDS_TITLE_INSTALLER, u"Installing configuration"},
      {"en", IDS_CHOOSEDIR_FOLDER, u"&Folder:"},
      {"en", IDS_DEFPRODUCT, u"<Product>"},
      {"ar", IDS_WIZARD_BACK, u"< Back"},
      {"hu", IDS_WIZARD_NEXT, u"Következő>"},
      {"de", IDS_WIZARD_BACK, u"< Zurück"},
      {"de", IDS_WIZARD_NEXT, u"Weiter >"},
      {"de", IDS_WIZARD_FINISH, u"Fertig"},
      {"de", IDS_SUCCESS_FINISH, u"Konfiguration erfolgreich installiert."},
      {"fr", IDS_WIZARD_BACK, u"< Retour"},
      {"fr", IDS_WIZARD_NEXT, u"Suivant >"},
      {"fr", IDS_WIZARD_FINISH, u"OK"},
      {"fr", IDS_SUCCESS_FINISH, u"Configuration terminée avec succès."},
      {"ru", IDS_WIZARD_BACK, u"< Назад"},
      {"ru", IDS_WIZARD_NEXT, u"Далее >"},
      {"ru", IDS_WIZARD_FINISH, u"Готово"},
      {"ru", IDS_SUCCESS_FINISH, u"Конфигурация успешно установлена."},
      {"zh", IDS_WIZARD_BACK, u"<退回"},
      {"zh", IDS_WIZARD_NEXT, u"继续>"},
      {"zh", IDS_WIZARD_FINISH, u"完成"},
      {"zh", IDS_SUCCESS_FINISH, u"配置安装."},
      {"el", IDS_WIZARD_CANCEL, u"Άκυρο"},
      // Each language's own typography around the composed parts.
      {"en", IDS_WELCOME_TEXT, u"{1} {2} ({3})."},
      {"zh", IDS_WELCOME_TEXT, u"{1}：{2}（{3}）。"},
      {"hy", IDS_WELCOME_TEXT, u"{1} {2} ({3})։"},
      {"en", IDS_PERCENT, u"{1}%"},
      {"fr", IDS_PERCENT, u"{1}\u00a0%"},
      {"de", IDS_PERCENT, u"{1}\u00a0%"},
      {"es", IDS_PERCENT, u"{1}\u00a0%"},
      {"lt", IDS_PERCENT, u"{1}\u00a0%"},
      {"tr", IDS_PERCENT, u"%{1}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.code) + " " + row.key.Name());
    const int id = MessageCatalog::FindLanguage(row.code);
    ASSERT_NE(id, 0);
    MessageCatalog::SetLanguage(id);
    // GetText also converts from UTF-8: "< Zurück" is stored as 9 bytes and must come back as 8
    // UTF-16 units.
    EXPECT_EQ(Units(MessageCatalog::GetText(row.key)), row.text);
  }
}

TEST_F(MessageCatalogTest, FindLanguageMatchesCodesExactly) {
  const char* const codes[] = {"hy", "az", "bg", "zh", "en", "fr", "ka", "de",
                               "es", "hu", "it", "kk", "lv", "lt", "pl", "ro",
                               "ru", "tr", "uk", "vi", "ar", "el"};
  // The codes are listed in id order, so ++id expects 1 for "hy", 5 for "en" and 22 for "el".
  // Renumbering a language or inserting one in the middle fails here.
  int id = 0;
  for (const char* code : codes) {
    EXPECT_EQ(MessageCatalog::FindLanguage(code), ++id) << code;
  }
  // The constant is written separately from the table, so the two must be kept in step.
  EXPECT_EQ(MessageCatalog::FindLanguage("en"),
            MessageCatalog::kDefaultLanguage);

  const char* const unknown[] = {"EN", "Ru", "",      "eng",
                                 "e",  "C",  "POSIX", "xx"};
  for (const char* code : unknown) {
    EXPECT_EQ(MessageCatalog::FindLanguage(code), 0) << '"' << code << '"';
  }
  // Same bytes as far as they go, but one more.
  EXPECT_EQ(MessageCatalog::FindLanguage(NarrowString("en\0", 3)), 0);
}

// ByteOrder settles a common prefix by length, which keeps IDS_WIZARD_NEX and IDS_WIZARD_NEXTX
// apart from IDS_WIZARD_NEXT.
TEST_F(MessageCatalogTest, MissingKeyOrLanguageGivesEmptyText) {
  // Near misses of real keys: other case, a prefix, a longer key.
  const char* const missing[] = {"IDS_NO_SUCH_KEY", "", "ids_wizard_next",
                                 "IDS_WIZARD_NEX", "IDS_WIZARD_NEXTX"};
  for (const LanguageDefinition& language : kLanguages) {
    MessageCatalog::SetLanguage(language.id);
    for (const char* key : missing) {
      EXPECT_TRUE(MessageCatalog::GetText(CatalogKey(key)).Empty())
          << language.code << " \"" << key << '"';
    }
  }
  // 0 is the value before start-up chooses a language, and 23 is one past the highest id; a
  // language added under 23 needs another number here.
  for (int id : {0, -1, 23}) {
    MessageCatalog::SetLanguage(id);
    EXPECT_TRUE(MessageCatalog::GetText(IDS_WIZARD_NEXT).Empty()) << id;
  }
}

TEST_F(MessageCatalogTest, TranslationsKeepTheFixedPartsOfTheTexts) {
  const int kMaxButtonCharacters = 11;  // what fits an 80-pixel button
  for (const LanguageDefinition& language : kLanguages) {
    SCOPED_TRACE(language.code);
    MessageCatalog::SetLanguage(language.id);
    // Reads whichever language is current, so SetLanguage must come first in each round.
    auto text = [](CatalogKey key) {
      return Units(MessageCatalog::GetText(key));
    };
    for (CatalogKey key : {IDS_ERROR_NOSOURCE, IDS_ERROR_DAMAGEDSOURCE}) {
      EXPECT_NE(text(key).find(u"qrn5.pkz"), std::u16string::npos)
          << key.Name();
    }
    EXPECT_NE(text(IDS_ERROR_NOSPACE).find(u"Temp"), std::u16string::npos);
    // Searched for anywhere, since its place varies: English has "&Folder:", Chinese puts "(&F)"
    // after the word.
    EXPECT_NE(text(IDS_CHOOSEDIR_FOLDER).find(u'&'), std::u16string::npos);
    // front and back need a non-empty text, so every language must have these keys.
    EXPECT_EQ(text(IDS_WIZARD_BACK).front(), u'<');
    EXPECT_EQ(text(IDS_WIZARD_NEXT).back(), u'>');
    for (CatalogKey key : {IDS_DEFPRODUCT, IDS_DEFPROVIDER}) {
      EXPECT_EQ(text(key).front(), u'<') << key.Name();
      EXPECT_EQ(text(key).back(), u'>') << key.Name();
    }
    for (CatalogKey key :
         {IDS_WIZARD_BACK, IDS_WIZARD_NEXT, IDS_WIZARD_FINISH,
          IDS_WIZARD_CANCEL, IDS_WIZARD_CLOSE, IDS_BROWSE_OK,
          IDS_BROWSE_CANCEL}) {
      // The size is in UTF-16 units, not bytes: "Következő>" counts 10 and fits, though its UTF-8
      // form takes 12 bytes.
      EXPECT_LE(text(key).size(), kMaxButtonCharacters) << key.Name();
    }
  }
}

// The numbered parts "{1}".."{9}" of a text, in the order they appear.
std::multiset<std::string> Placeholders(const std::string& text) {
  // A multiset ignores order but keeps repeats, so "{2} {1}" equals "{1} {2}", while "{1}{1}"
  // differs from "{1}".
  std::multiset<std::string> found;
  // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '1' &&
        text[i + 1] <= '9') {
      found.insert(text.substr(i, 3));
    }
  }
  return found;
}

TEST_F(MessageCatalogTest, EveryTableFillsInTheSamePartsAsEnglish) {
  // A translation that drops the vendor, or names a part twice, shows
  // wrong text on the page.
  const int english = MessageCatalog::FindLanguage("en");
  for (CatalogKey key : kAllCatalogKeys) {
    const std::multiset<std::string> expected =
        Placeholders(Utf8Text(english, key));
    for (const LanguageDefinition& language : kLanguages) {
      EXPECT_EQ(Placeholders(Utf8Text(language.id, key)), expected)
          << language.code << " " << key.Name();
    }
  }
}

TEST(FormatPatternTest, FillsInTheNumberedParts) {
  struct Case {
    const char16_t* pattern;
    const char16_t* expected;
  };
  // With three parts given, {4} and {9} vanish. {0} is outside 1 to 9, and {12} has no brace right
  // after its first digit, so both stay as written. "" and "{" are too short for the search loop
  // and come out through the final append alone.
  const Case cases[] = {
      {u"{1} {2} ({3}).", u"Welcome Kit (Maker)."},
      {u"{3}: {1}", u"Maker: Welcome"},  // another order
      {u"{2}{2}", u"KitKit"},
      {u"%{1}", u"%Welcome"},
      {u"{4}|{9}", u"|"},                 // parts that were not given
      {u"{0} {x} {12} { 1} {1", u"{0} {x} {12} { 1} {1"},
      {u"", u""},
      {u"{", u"{"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Units(FormatPattern(TextString(c.pattern),
                                  {TextString(u"Welcome"), TextString(u"Kit"),
                                   TextString(u"Maker")})),
              c.expected)
        << std::string(ToNarrow(TextString(c.pattern)).CStr());
  }
  // A part is copied as it is, even when it looks like a placeholder.
  EXPECT_EQ(Units(FormatPattern(TextString(u"{1}-{2}"),
                                {TextString(u"{2}"), TextString(u"b")})),
            u"{2}-b");
}

}  // namespace
