// The property store of hosted controls: the stored layout a control reads at load and
// writes when asked. A value equal to its default is not stored; a missing key, or a stored
// value of another kind, reads as the default. Keys keep the order they were first written in.
#pragma once

#include "Font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

using PropertyValue = std::variant<bool, std::int64_t, std::string, Font>;

class PropertyBag {
public:
    bool ReadBool(const std::string& key, bool defaultValue) const;
    std::int64_t ReadInt(const std::string& key, std::int64_t defaultValue) const;
    std::string ReadString(const std::string& key, const std::string& defaultValue) const;
    Font ReadFont(const std::string& key, const Font& defaultValue) const;

    void WriteBool(const std::string& key, bool value, bool defaultValue);
    void WriteInt(const std::string& key, std::int64_t value, std::int64_t defaultValue);
    void WriteString(const std::string& key, const std::string& value, const std::string& defaultValue);
    // A font is stored unless it equals defaultValue (pass std::nullopt to always store it).
    void WriteFont(const std::string& key, const Font& value, const std::optional<Font>& defaultValue);

    // Stores a value whatever its default (the window's stored layout is built this way).
    void Set(const std::string& key, PropertyValue value);
    bool Contains(const std::string& key) const;
    const std::vector<std::pair<std::string, PropertyValue>>& Entries() const { return entries_; }
    std::vector<std::string> Keys() const;

private:
    const PropertyValue* Find(const std::string& key) const;
    void Erase(const std::string& key);
    std::vector<std::pair<std::string, PropertyValue>> entries_;
};

} // namespace platform
