#include "engine/core/ObjectFactory.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

ObjectFactory::TypeEntry::TypeEntry(const std::string& name, Instance function)
    : _class(name)
    , _fun(function)
{
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeEntry::~TypeEntry()
{
    _class.clear();
    _fun = nullptr;
}

ObjectFactory::ObjectFactory()
{
    _typeMap.max_load_factor(1.0f);
}

ObjectFactory* ObjectFactory::getInstance()
{
    // Never deleted: static TypeEntry objects of any translation unit may still
    // register or look up while others are being constructed or destroyed.
    static ObjectFactory* instance = new ObjectFactory();
    return instance;
}

void ObjectFactory::registerType(const TypeEntry& entry)
{
    // No name can ask for an unnamed class.
    if (entry._class.empty()) {
        log("ObjectFactory: an entry without a class name is refused");
        return;
    }
    _typeMap.emplace(entry._class, entry);
}

Ref* ObjectFactory::createObject(const std::string& name) const
{
    const auto found = _typeMap.find(name);
    if (found == _typeMap.end() || found->second._fun == nullptr) {
        return nullptr;
    }
    return found->second._fun();
}

bool ObjectFactory::isRegistered(const std::string& name) const
{
    return _typeMap.find(name) != _typeMap.end();
}

std::vector<std::string> ObjectFactory::getRegisteredNames() const
{
    std::vector<std::string> names;
    names.reserve(_typeMap.size());
    for (const auto& entry : _typeMap) {
        names.push_back(entry.first);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace engine
