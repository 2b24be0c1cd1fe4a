#include "app/command_line.h"

#include <cstring>

#include "i18n/message_catalog.h"

StartOptions ParseCommandLine(int argc, const char* const* argv,
                              LocaleQuery queryLocale) {
  StartOptions options;
  options.languageCode = FromNarrow(NarrowString("en"));
  int first = 1;
  if (argc >= 2 && std::strcmp(argv[1], "usecwd") == 0) {
    options.useCurrentDir = true;
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-' && arg[0] != '/') continue;
    // Only the option letter folds; the language code after it is exact.
    const char letter = static_cast<char>(arg[1] & ~0x20);
    if (letter == 'S') {
      options.silent = true;
    } else if (letter == 'L') {
      const NarrowString code(arg + 2);
      options.languageId = MessageCatalog::FindLanguage(code);
      if (options.languageId != 0) options.languageCode = FromNarrow(code);
      break;
    }
  }
  if (options.languageId == 0) {
    if (const char* name = queryLocale()) {
      const NarrowString code =
          std::strlen(name) >= 3 ? NarrowString(name, 2) : NarrowString(name);
      options.languageId = MessageCatalog::FindLanguage(code);
      if (options.languageId != 0) options.languageCode = FromNarrow(code);
    }
  }
  if (options.languageId == 0)
    options.languageId = MessageCatalog::kDefaultLanguage;
  return options;
}

NarrowString ToolkitLanguage(const TextString& languageCode) {
  if (languageCode.EqualsConstant(u"zh")) return NarrowString("zh_CN");
  if (languageCode.EqualsConstant(u"ar")) return NarrowString("en");
  return ToNarrow(languageCode);
}
