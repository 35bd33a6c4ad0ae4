// The program's own messages in the user's language. Every message is written in English in the
// code, through Tr(context, source), and looked up in the catalogue the program installs at
// start (platform/catalogue: Qt Linguist's translation, built into the program); where none is
// installed, or it has no entry, the English source is the message.
//
// The lookup is declared here, below every layer that speaks, and implemented above them all,
// so that a library on no Qt (the picture code, the file helpers) has its messages translated
// too. A message's parts that come from elsewhere (a codec library's reason, a file name) are
// passed in through Arg() and stay as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The lookup of a message's translation: the translation of source in context, or null when
// there is none. Set once at start, before any thread speaks.
using TranslationLookup = const char* (*)(const char* context, const char* source);
void SetTranslationLookup(TranslationLookup lookup);

// A message's text, with %1, %2, ... (up to %9) replaced by Arg()'s arguments in order; an
// argument's own %-signs are left as they are.
class Translated {
public:
    Translated(const char* context, const char* source);
    Translated& Arg(std::string_view value);
    Translated& Arg(long long value);
    std::string Text() const;
    operator std::string() const { return Text(); }

private:
    std::string format_;
    std::vector<std::string> args_;
};

// source in context (a name that groups messages for the translator: "pictures", "window",
// "companion", "files"), translated. Qt's lupdate finds these calls (with the alias
// "translate+=Tr") and the translator's note in a "//:" comment right before the call.
inline Translated Tr(const char* context, const char* source) {
    return Translated(context, source);
}

} // namespace platform
