#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

// Creates objects from class names. Classes register during static initialisation
// through a static TypeEntry; the first registration of a name wins.
class ObjectFactory {
public:
    using Instance = Ref* (*)();

    struct TypeEntry {
        TypeEntry() = default;
        // Registers itself with the factory.
        TypeEntry(const std::string& name, Instance function);
        TypeEntry(const TypeEntry&) = default;
        TypeEntry& operator=(const TypeEntry&) = default;
        ~TypeEntry();

        std::string _class;
        Instance _fun = nullptr;
    };

    // Created on first use (often by the first registration); lives for the process.
    static ObjectFactory* getInstance();

    // Keeps an entry already registered under the same name; refuses (and logs) an
    // entry without a name.
    void registerType(const TypeEntry& entry);
    // A new object from the named class's function, or null for a name without one.
    // Looking a name up never adds it.
    Ref* createObject(const std::string& name) const;

    bool isRegistered(const std::string& name) const;
    // Every registered name, sorted.
    std::vector<std::string> getRegisteredNames() const;

    virtual ~ObjectFactory() = default;

private:
    ObjectFactory();

    std::unordered_map<std::string, TypeEntry> _typeMap;
};

} // namespace engine
