/*
 * Loads each table on first request and answers later requests from a dictionary that holds the
 * tables. The four shop pointers are borrowed from that cache: loadShopTables sets them, and they
 * are null before it runs or when their file fails to load.
 */
#include "game/data/SXmlManage.h"

#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "game/data/SXml.h"

SXml* shopTable = nullptr;
SXml* sdPropTable = nullptr;
SXml* sdFoodmaterialTable = nullptr;
SXml* sdDecorationTable = nullptr;

SXmlManage::~SXmlManage()
{
    // Cleared before the cache is released, so the globals never point at freed tables.
    shopTable = nullptr;
    sdPropTable = nullptr;
    sdFoodmaterialTable = nullptr;
    sdDecorationTable = nullptr;
    if (_cache != nullptr) {
        _cache->release();
    }
}

bool SXmlManage::init()
{
    if (_cache == nullptr) {
        _cache = new engine::__Dictionary();
    }
    return true;
}

SXml* SXmlManage::getXml(const std::string& path)
{
    // Creates the cache if it does not exist yet; otherwise it changes nothing.
    init();
    if (auto* cached = static_cast<SXml*>(_cache->objectForKey(path))) {
        return cached;
    }
    SXml* table = SXml::create(path);
    if (table != nullptr) {
        _cache->setObject(table, path);
    }
    return table;
}

engine::__String* SXmlManage::getString(const std::string& path, const std::string& key, const std::string& column)
{
    const SXml* table = getXml(path);
    if (table == nullptr) {
        return engine::__String::create("0");
    }
    return table->getString(key, column);
}

void loadShopTables()
{
    SXmlManage* tables = SXmlManage::getInstance();
    shopTable = tables->getXml("xml/shop.xml");
    sdPropTable = tables->getXml("xml/sdProp.xml");
    sdFoodmaterialTable = tables->getXml("xml/sdFoodmaterial.xml");
    sdDecorationTable = tables->getXml("xml/sdDecoration.xml");
}
