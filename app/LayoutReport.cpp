#include "app/LayoutReport.h"

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetBoxes.h"

void LayoutReport::logRunningScene()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    int count = 0;
    if (scene != nullptr) {
        const engine::Size window = director->getWinSize();
        for (const auto& entry :
            engine::ui::WidgetBoxes::inDrawingOrder(scene, engine::Rect(0.0f, 0.0f, window.width, window.height))) {
            const std::string& name = entry.widget->getName();
            engine::log("layout: %d %d %s %s %.1f %.1f %.1f %.1f %s", entry.index, entry.parent,
                entry.widget->getDescription().c_str(), name.empty() ? "?" : name.c_str(), entry.box.origin.x,
                entry.box.origin.y, entry.box.size.width, entry.box.size.height, entry.flags.c_str());
            ++count;
        }
    }
    engine::log("layout: end %d", count);
}
