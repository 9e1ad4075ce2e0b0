#pragma once

#include <string>

#include "game/base/Singleton.h"

namespace engine {
class __Dictionary;
class __String;
} // namespace engine

class SXml;

// The cache of data tables by path, exactly as the caller wrote it. A table stays
// once loaded; a path that failed is tried again on the next call.
class SXmlManage : public Singleton<SXmlManage> {
public:
    ~SXmlManage() override;

    bool init();

    // Null when the file cannot be loaded as a table.
    SXml* getXml(const std::string& path);
    // The cell; null when the row or the column is missing, and a new autoreleased "0"
    // when the table itself cannot be loaded.
    engine::__String* getString(const std::string& path, const std::string& key, const std::string& column);

protected:
    void afterCreate() override { init(); }

private:
    engine::__Dictionary* _cache = nullptr;
};

// The item shop's tables, loaded once when the player state is created; the cache
// owns them.
extern SXml* shopTable;
extern SXml* sdPropTable;
extern SXml* sdFoodmaterialTable;
extern SXml* sdDecorationTable;

void loadShopTables();
