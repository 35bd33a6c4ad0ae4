// The catalogue of the program's messages: Qt Linguist's Japanese translation of the English
// messages in the code (quillmarrow_ja.ts, built into the program), installed as the lookup of
// Translation.h. The window speaks Japanese whatever the locale; the companion speaks English
// unless its user's locale is Japanese.
#pragma once

#include <string>

namespace platform {

enum class MessageLanguage { English, Japanese };

// The language a locale name stands for: Japanese for "ja" and its regions, encodings and
// variants ("ja_JP", "ja_JP.UTF-8", "ja_JP@..."), English for anything else.
MessageLanguage LanguageOfLocale(const std::string& name);

// The language of the messages of a program started from a shell, as the C library chooses the
// locale of messages: from LC_ALL, else LC_MESSAGES, else LANG, the first that is set and not
// empty.
MessageLanguage LanguageOfEnvironment();

// Every message from now on in that language: Japanese installs the built-in catalogue, English
// the English source strings. Call it at start, before any other thread speaks. False when the
// catalogue cannot be loaded (the messages then stay English).
bool UseMessageLanguage(MessageLanguage language);

} // namespace platform
