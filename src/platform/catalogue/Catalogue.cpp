/*
 * Chooses the language of the program's messages and serves the Japanese ones. UseMessageLanguage
 * installs LookUpJapanese once the catalogue has loaded, or clears the lookup for English. Lookups
 * go through one shared JapaneseCatalogue, which asks Qt the first time and answers repeats from
 * its cache.
 */
#include "Catalogue.h"

#include "Translation.h"

#include <QString>
#include <QTranslator>

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

// Qt's translator holds the catalogue; the translations looked up so far are kept as UTF-8,
// where the pointers Translation.h hands out stay valid for the life of the process.
class JapaneseCatalogue {
public:
    bool Load() { return translator_.load(":/catalogue/quillmarrow_ja.qm"); }

    const char* Lookup(const char* context, const char* source) {
        // The separator keeps apart pairs that would otherwise join alike, such as "ab" with "c"
        // and "a" with "bc".
        std::string key = std::string(context) + '\x1F' + source;
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second.empty() ? nullptr : found->second.c_str();
        const QString translation = translator_.translate(context, source);
        // Entries are never erased and a rehash does not move them, so the returned pointer stays
        // good; an empty text is kept too, marking a message without a translation.
        const std::string& kept = cache_.emplace(std::move(key), translation.toStdString()).first->second;
        return kept.empty() ? nullptr : kept.c_str();
    }

private:
    QTranslator translator_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> cache_;
};

JapaneseCatalogue& Japanese() {
    static JapaneseCatalogue catalogue;
    return catalogue;
}

const char* LookUpJapanese(const char* context, const char* source) {
    return Japanese().Lookup(context, source);
}

} // namespace

MessageLanguage LanguageOfLocale(const std::string& name) {
    // "ja" and "ja_JP" pass, while "jav" fails on its third character.
    const bool japanese = name.rfind("ja", 0) == 0
        && (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
    return japanese ? MessageLanguage::Japanese : MessageLanguage::English;
}

MessageLanguage LanguageOfEnvironment() {
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return LanguageOfLocale(value);
    }
    return MessageLanguage::English;
}

bool UseMessageLanguage(MessageLanguage language) {
    if (language == MessageLanguage::English) {
        SetTranslationLookup(nullptr);
        return true;
    }
    // Loaded once, on the first request for Japanese; a failed load is remembered and leaves the
    // lookup as it was.
    static const bool loaded = Japanese().Load();
    if (loaded)
        SetTranslationLookup(LookUpJapanese);
    return loaded;
}

} // namespace platform
