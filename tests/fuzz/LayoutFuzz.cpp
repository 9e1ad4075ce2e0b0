// libFuzzer target: any bytes as a UI layout file, loaded through the layout reader from
// a folder of its own (so the sprite sheets it names are found nowhere and no GL is
// needed), with one application class registered so the custom-class path runs too.
// Every load logs what it refused: run with -close_fd_mask=1 to keep the output quiet.
// Seeds of both file ages are in corpus/LayoutFuzz, their keys in LayoutFuzz.dict:
//   fuzz_LayoutFuzz -dict=tests/fuzz/LayoutFuzz.dict NEW_DIR tests/fuzz/corpus/LayoutFuzz

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/Widget.h"

namespace {

class FuzzWidget : public engine::ui::Widget {
public:
    static engine::Ref* createInstance() { return engine::createAutoreleased<FuzzWidget>(); }
};

class FuzzParser : public engine::Ref {
public:
    void setCustomProps(const std::string&, engine::ui::Widget* widget, const rapidjson::Value& options)
    {
        editor::DictionaryHelper* dic = editor::DictionaryHelper::getInstance();
        widget->setTag(dic->getIntValue(options, "tag"));
        widget->setName(dic->getStringValue(options, "name", ""));
        widget->setScale(dic->getFloatValueFromArray(options, "scale", 0, 1.0f));
    }
};

std::string layoutPath()
{
    const std::string dir = "/tmp/layout-fuzz-" + std::to_string(getpid()) + "/ui";
    std::filesystem::create_directories(dir);
    return dir + "/fuzz.ExportJson";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = layoutPath();
    static FuzzParser* parser = [] {
        engine::Director::getInstance()->setWinSize(engine::Size(850.0f, 510.0f));
        auto* made = new FuzzParser();
        editor::GUIReader::getInstance()->registerTypeAndCallBack("FuzzWidget", &FuzzWidget::createInstance, made,
            editor::parseSelector(&FuzzParser::setCustomProps));
        return made;
    }();
    (void)parser;

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    editor::GUIReader::getInstance()->widgetFromJsonFile(path.c_str());
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
