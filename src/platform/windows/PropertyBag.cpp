/*
 * Keeps named values in a vector of pairs and searches it from the front, so cost grows with the
 * number of keys but their order is kept. Typed reads go through Find and ReadAs, and fall back to
 * the caller's default. Typed writes end in either Erase or Set, so a value equal to its default
 * also removes whatever was stored before.
 */
#include "PropertyBag.h"

#include <algorithm>

namespace platform {

// The result points into entries_, so adding or erasing an entry can leave it dangling; use it
// before the next write.
const PropertyValue* PropertyBag::Find(const std::string& key) const {
    for (const auto& [k, v] : entries_)
        if (k == key)
            return &v;
    return nullptr;
}

void PropertyBag::Erase(const std::string& key) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; }),
        entries_.end());
}

void PropertyBag::Set(const std::string& key, PropertyValue value) {
    for (auto& [k, v] : entries_)
        if (k == key) {
            // Overwriting in place keeps the key's position and keeps keys unique.
            v = std::move(value);
            return;
        }
    entries_.emplace_back(key, std::move(value));
}

bool PropertyBag::Contains(const std::string& key) const {
    return Find(key) != nullptr;
}

std::vector<std::string> PropertyBag::Keys() const {
    std::vector<std::string> keys;
    for (const auto& e : entries_)
        keys.push_back(e.first);
    return keys;
}

namespace {
// T must be exactly one of the variant's types. A stored integer read as bool is not converted;
// get_if gives null and the default is returned.
template <typename T> T ReadAs(const PropertyValue* v, const T& defaultValue) {
    if (v)
        if (const T* p = std::get_if<T>(v))
            return *p;
    return defaultValue;
}
} // namespace

bool PropertyBag::ReadBool(const std::string& key, bool defaultValue) const {
    return ReadAs(Find(key), defaultValue);
}
std::int64_t PropertyBag::ReadInt(const std::string& key, std::int64_t defaultValue) const {
    return ReadAs(Find(key), defaultValue);
}
std::string PropertyBag::ReadString(const std::string& key, const std::string& defaultValue) const {
    return ReadAs(Find(key), defaultValue);
}
Font PropertyBag::ReadFont(const std::string& key, const Font& defaultValue) const {
    return ReadAs(Find(key), defaultValue);
}

void PropertyBag::WriteBool(const std::string& key, bool value, bool defaultValue) {
    value == defaultValue ? Erase(key) : Set(key, value);
}
void PropertyBag::WriteInt(const std::string& key, std::int64_t value, std::int64_t defaultValue) {
    // With 7 stored and a default of 5, writing 5 erases the entry, and ReadInt with that default
    // then gives 5.
    value == defaultValue ? Erase(key) : Set(key, value);
}
void PropertyBag::WriteString(
    const std::string& key, const std::string& value, const std::string& defaultValue) {
    value == defaultValue ? Erase(key) : Set(key, value);
}
void PropertyBag::WriteFont(
    const std::string& key, const Font& value, const std::optional<Font>& defaultValue) {
    defaultValue&& value == *defaultValue ? Erase(key) : Set(key, value);
}

} // namespace platform
