/*
 * Loads a JSON layout file into a widget tree and keeps what outlasts a load: custom class
 * parsers, and design sizes and sheet lists by file name. widgetFromJsonFile guards the nesting
 * and calls loadFile, which starts reading sheets ahead, parses the text and passes the document
 * to a builder chosen by the file's version. The current file's directory lives in a member that
 * sheet paths are built from, so loadFile sets it before anything else. A sheet list stored for a
 * file spares its next load the search in the text.
 */
#include "engine/editor-data/GUIReader.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/core/ByteBuffer.h"
#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/editor-data/ButtonReader.h"
#include "engine/editor-data/CheckBoxReader.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/ImageViewReader.h"
#include "engine/editor-data/LayoutReader.h"
#include "engine/editor-data/LayoutSheetList.h"
#include "engine/editor-data/ListViewReader.h"
#include "engine/editor-data/LoadingBarReader.h"
#include "engine/editor-data/PageViewReader.h"
#include "engine/editor-data/ScrollViewReader.h"
#include "engine/editor-data/SliderReader.h"
#include "engine/editor-data/TextAtlasReader.h"
#include "engine/editor-data/TextBMFontReader.h"
#include "engine/editor-data/TextFieldReader.h"
#include "engine/editor-data/TextReader.h"
#include "engine/editor-data/WidgetPropertiesReader0250.h"
#include "engine/editor-data/WidgetPropertiesReader0300.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextBMFont.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::ui::Widget;

GUIReader* s_sharedReader = nullptr;

constexpr int kFirstVersionOfNewerBuilder = 250;
// The editor writes the sheet list near the top, after the (alphabetically first) actions.
constexpr size_t kHeadBytes = 16 * 1024;

// The widget classes layout files name. Each class also registers itself; naming them
// here keeps them in any program that reads layouts.
struct NamedMaker {
    const char* name;
    engine::ObjectFactory::Instance create;
};

const NamedMaker kWidgetClasses[] = {
    {"Button", &engine::ui::Button::createInstance},
    {"CheckBox", &engine::ui::CheckBox::createInstance},
    {"ImageView", &engine::ui::ImageView::createInstance},
    {"Text", &engine::ui::Text::createInstance},
    {"TextAtlas", &engine::ui::TextAtlas::createInstance},
    {"TextBMFont", &engine::ui::TextBMFont::createInstance},
    {"LoadingBar", &engine::ui::LoadingBar::createInstance},
    {"Slider", &engine::ui::Slider::createInstance},
    {"TextField", &engine::ui::TextField::createInstance},
    {"Layout", &engine::ui::Layout::createInstance},
    {"ListView", &engine::ui::ListView::createInstance},
    {"PageView", &engine::ui::PageView::createInstance},
    {"ScrollView", &engine::ui::ScrollView::createInstance},
};

// Their readers, likewise registered by each reader itself as well.
const NamedMaker kReaders[] = {
    {"ButtonReader", &ButtonReader::createInstance},
    {"CheckBoxReader", &CheckBoxReader::createInstance},
    {"ImageViewReader", &ImageViewReader::createInstance},
    {"TextReader", &TextReader::createInstance},
    {"TextAtlasReader", &TextAtlasReader::createInstance},
    {"TextBMFontReader", &TextBMFontReader::createInstance},
    {"LoadingBarReader", &LoadingBarReader::createInstance},
    {"SliderReader", &SliderReader::createInstance},
    {"TextFieldReader", &TextFieldReader::createInstance},
    {"LayoutReader", &LayoutReader::createInstance},
    {"ListViewReader", &ListViewReader::createInstance},
    {"PageViewReader", &PageViewReader::createInstance},
    {"ScrollViewReader", &ScrollViewReader::createInstance},
};

// True for T and for classes derived from it, so an application's subclass of Button also gets
// ButtonReader.
template <class T>
bool isA(const Widget* widget)
{
    return dynamic_cast<const T*>(widget) != nullptr;
}

// Reader names by run-time class. A class comes before its bases, so the most derived
// known class wins.
const struct {
    bool (*matches)(const Widget*);
    const char* readerName;
} kReadersByClass[] = {
    {&isA<engine::ui::Button>, "ButtonReader"},
    {&isA<engine::ui::CheckBox>, "CheckBoxReader"},
    {&isA<engine::ui::ImageView>, "ImageViewReader"},
    {&isA<engine::ui::TextAtlas>, "TextAtlasReader"},
    {&isA<engine::ui::TextBMFont>, "TextBMFontReader"},
    {&isA<engine::ui::Text>, "TextReader"},
    {&isA<engine::ui::LoadingBar>, "LoadingBarReader"},
    {&isA<engine::ui::Slider>, "SliderReader"},
    {&isA<engine::ui::TextField>, "TextFieldReader"},
    {&isA<engine::ui::ListView>, "ListViewReader"},
    {&isA<engine::ui::PageView>, "PageViewReader"},
    {&isA<engine::ui::ScrollView>, "ScrollViewReader"},
    {&isA<engine::ui::Layout>, "LayoutReader"},
};

// Sheets read ahead for one load: those the load never took are dropped with it.
class SheetsReadAhead {
public:
    SheetsReadAhead() = default;
    // Runs on every way out of loadFile, failed parses included, so sheets begun for a broken
    // layout do not linger.
    ~SheetsReadAhead() { engine::SpriteFrameCache::getInstance()->dropSheetsReadAhead(_begun); }
    SheetsReadAhead(const SheetsReadAhead&) = delete;
    SheetsReadAhead& operator=(const SheetsReadAhead&) = delete;

    bool listed() const { return _listed; }
    // An empty list leaves the sheets to be looked for further in, unless it is complete.
    void begin(const std::vector<std::string>& plists, bool complete = false)
    {
        // The first accepted list wins and later calls do nothing. An empty list marked complete
        // is accepted too, so a file known to have no sheets is not searched again.
        if (_listed || (plists.empty() && !complete)) {
            return;
        }
        _listed = true;
        _begun = engine::SpriteFrameCache::getInstance()->readSheetsAhead(plists);
    }

private:
    bool _listed = false;
    std::vector<std::string> _begun;
};

std::string directoryOf(const std::string& fileName)
{
    // "ui/main.ExportJson" gives "ui/", and a name without a slash gives an empty string, which
    // leaves sheet names as they are.
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// atoi's reading (leading blanks, a sign, digits), held within int's range.
long long leadingNumber(const std::string& text)
{
    // Text without leading digits gives 0. With each part limited to int's range, the weighted sum
    // in getVersionInteger stays near 2.4e12 at most, far inside long long.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

// Cuts the text at its first "." and returns the part before it.
std::string cutAtDot(std::string& rest)
{
    // Without a dot the whole text is the part and the rest becomes empty, so further calls return
    // empty parts, which read as 0.
    const size_t dot = rest.find('.');
    std::string part = rest.substr(0, dot);
    rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    return part;
}

// The builder for the file's version: files before 0.2.5.0 (or without a version) name
// other classes and keys.
WidgetPropertiesReader* newBuilder(const char* version)
{
    if (version != nullptr && GUIReader::getVersionInteger(version) >= kFirstVersionOfNewerBuilder) {
        return new WidgetPropertiesReader0300();
    }
    return new WidgetPropertiesReader0250();
}

struct ReleaseRef {
    void operator()(engine::Ref* object) const { object->release(); }
};

} // namespace

GUIReader* GUIReader::getInstance()
{
    if (s_sharedReader == nullptr) {
        s_sharedReader = new GUIReader();
    }
    return s_sharedReader;
}

// Also gives up the custom parsers, design sizes and sheet lists if no one else holds the reader.
// Classes already in the object factory are not taken out here.
void GUIReader::destroyInstance()
{
    if (s_sharedReader != nullptr) {
        s_sharedReader->release();
        s_sharedReader = nullptr;
    }
}

GUIReader::GUIReader()
{
    engine::ObjectFactory* factory = engine::ObjectFactory::getInstance();
    // Both tables must have the same number of entries, now 13 each: the braces list their
    // addresses as one type, and the array length is part of it. A class added to one table alone
    // does not compile.
    for (const auto* table : {&kWidgetClasses, &kReaders}) {
        for (const NamedMaker& entry : *table) {
            engine::ObjectFactory::TypeEntry type;
            type._class = entry.name;
            type._fun = entry.create;
            factory->registerType(type);
        }
    }
}

GUIReader::~GUIReader()
{
    for (const auto& entry : _mapObject) {
        entry.second->release();
    }
}

Widget* GUIReader::widgetFromJsonFile(const char* fileName)
{
    if (fileName == nullptr || *fileName == '\0') {
        engine::log("GUIReader: no layout file name given");
        return nullptr;
    }
    // A load started from inside another (a custom widget reading a layout of its own)
    // gives the outer load its directory back.
    const std::string outerFilePath = _filePath;
    ++_loadDepth;
    Widget* root = loadFile(fileName);
    --_loadDepth;
    // Above 0 this was an inner load: after "ui/parts/b.ExportJson" the outer "ui/a.ExportJson"
    // gets "ui/" back. The outermost load leaves its own directory in place, which getFilePath
    // goes on reporting.
    if (_loadDepth > 0) {
        _filePath = outerFilePath;
    }
    return root;
}

std::vector<std::string> GUIReader::sheetPathsAtTopOf(const std::string& fileName) const
{
    // The first 16384 bytes may end before the list is reached. An empty result is no error:
    // loadFile then searches the whole text.
    const std::string head = engine::FileUtils::getInstance()->getStringFromFileHead(fileName, kHeadBytes);
    const size_t start = engine::JsonParser::byteOrderMarkLength(head);
    return start < head.size() ? sheetPathsOf(head.data() + start, head.size() - start) : std::vector<std::string>();
}

std::vector<std::string> GUIReader::sheetPathsOf(const char* text, size_t length) const
{
    std::vector<std::string> paths;
    for (const std::string& sheet : LayoutSheetList::read(text, length)) {
        // Entries that name nothing are left to the load, which reports them.
        if (!sheet.empty()) {
            // Needs _filePath set for the file in hand: with "ui/" the entry "icons.plist" becomes
            // "ui/icons.plist".
            paths.push_back(_filePath + sheet);
        }
    }
    return paths;
}

Widget* GUIReader::loadFile(const std::string& fileName)
{
    // Comes first because sheetPathsOf prefixes this directory; one left by an earlier load would
    // give wrong paths.
    _filePath = directoryOf(fileName);
    // The sheets start reading and decoding before the file is read whole, or failing
    // that (a list further in), while it is parsed.
    SheetsReadAhead sheetsAhead;
    // A stored list is final even when empty, hence the true: no search of the text follows.
    if (const std::vector<std::string>* known = getFileSheets(fileName)) {
        sheetsAhead.begin(*known, true);
    } else {
        sheetsAhead.begin(sheetPathsAtTopOf(fileName));
    }
    // Parsed where it was read: the document copies what it keeps.
    const engine::ByteBuffer file = engine::FileUtils::getInstance()->getDataFromFile(fileName);
    // A view, not a copy, so file has to stay alive until the parse is done.
    const std::string_view text = engine::FileUtils::textOf(file);
    if (text.empty()) {
        engine::log("GUIReader: %s: the file is missing or empty", fileName.c_str());
        return nullptr;
    }
    const size_t start = engine::JsonParser::byteOrderMarkLength(text);
    if (!sheetsAhead.listed()) {
        sheetsAhead.begin(sheetPathsOf(text.data() + start, text.size() - start));
    }
    rapidjson::Document document;
    engine::JsonParser::parse(document, text.data() + start, text.size() - start);
    if (document.HasParseError()) {
        // The parser counts from after the byte order mark; adding start gives the offset in the
        // file itself, so 10 behind a 3-byte mark is logged as 13.
        engine::log("GUIReader: %s: not valid JSON at offset %zu: %s", fileName.c_str(),
            document.GetErrorOffset() + start, rapidjson::GetParseError_En(document.GetParseError()));
        return nullptr;
    }
    if (!document.IsObject()) {
        engine::log("GUIReader: %s: the layout is not a JSON object", fileName.c_str());
        return nullptr;
    }

    const char* version = DictionaryHelper::getInstance()->getStringValue(document, "version", nullptr);
    std::unique_ptr<WidgetPropertiesReader, ReleaseRef> builder(newBuilder(version));
    // Locals are destroyed in reverse order once the widget is made: the builder first,
    // sheetsAhead last, so sheets read ahead stay available for the whole build.
    return builder->createWidget(document, _filePath, fileName);
}

void GUIReader::registerTypeAndCallBack(const std::string& classType, engine::ObjectFactory::Instance createFunction,
    engine::Ref* object, ParseSelector selector)
{
    if (classType.empty() || createFunction == nullptr) {
        engine::log("GUIReader: a custom class needs a name and a create function; \"%s\" is not registered",
            classType.c_str());
        return;
    }
    engine::ObjectFactory::TypeEntry type;
    type._class = classType;
    type._fun = createFunction;
    engine::ObjectFactory::getInstance()->registerType(type);
    // emplace adds nothing for a name already present, and the object is retained just when it was
    // added. That keeps one reference per entry for the destructor to release.
    if (object != nullptr && _mapObject.emplace(classType, object).second) {
        object->retain();
    }
    if (selector != nullptr) {
        _mapParseSelector.emplace(classType, selector);
    }
}

bool GUIReader::hasCustomParser(const std::string& classType) const
{
    return _mapObject.count(classType) > 0 && _mapParseSelector.count(classType) > 0;
}

bool GUIReader::callCustomParser(const std::string& classType, Widget* widget,
    const rapidjson::Value& customOptions) const
{
    // Both halves are needed. The operation was cast to a method of engine::Ref, so the object
    // registered under the name must really be of the class whose method it is.
    const auto object = _mapObject.find(classType);
    const auto selector = _mapParseSelector.find(classType);
    if (object == _mapObject.end() || selector == _mapParseSelector.end()) {
        return false;
    }
    (object->second->*(selector->second))(classType, widget, customOptions);
    return true;
}

int GUIReader::getVersionInteger(const char* versionText)
{
    if (versionText == nullptr) {
        return 0;
    }
    std::string rest = versionText;
    if (rest.size() < 7) {
        return 0;
    }
    const long long first = leadingNumber(cutAtDot(rest));
    const long long second = leadingNumber(cutAtDot(rest));
    const long long third = leadingNumber(cutAtDot(rest));
    const long long fourth = leadingNumber(cutAtDot(rest));
    // Held within int: absurd parts must not overflow.
    return static_cast<int>(
        std::clamp<long long>(first * 1000 + second * 100 + third * 10 + fourth, INT_MIN, INT_MAX));
}

void GUIReader::storeFileDesignSize(const char* fileName, const engine::Size& size)
{
    const std::string name = fileName != nullptr ? fileName : "";
    // Two entries per file, keyed by the name with a suffix, as in "a.ExportJsonwidth".
    // getFileDesignSize builds the same keys, so change both together.
    _fileDesignSizes[name + "width"] = engine::Variant(size.width);
    _fileDesignSizes[name + "height"] = engine::Variant(size.height);
}

void GUIReader::storeFileSheets(const std::string& fileName, std::vector<std::string> sheets)
{
    _fileSheets[fileName] = std::move(sheets);
}

const std::vector<std::string>* GUIReader::getFileSheets(const std::string& fileName) const
{
    const auto found = _fileSheets.find(fileName);
    // Points into the map. Storing lists for other files leaves it valid; storing this file's
    // again changes the list behind it.
    return found != _fileSheets.end() ? &found->second : nullptr;
}

engine::Size GUIReader::getFileDesignSize(const char* fileName) const
{
    const std::string name = fileName != nullptr ? fileName : "";
    const auto width = _fileDesignSizes.find(name + "width");
    const auto height = _fileDesignSizes.find(name + "height");
    if (width == _fileDesignSizes.end() || height == _fileDesignSizes.end()) {
        return engine::Size();
    }
    return engine::Size(width->second.asFloat(), height->second.asFloat());
}

std::string GUIReader::getReaderNameForClass(const Widget* widget)
{
    if (widget == nullptr) {
        return std::string();
    }
    // Stops at the first match, so the order of the table decides which reader a derived class
    // gets.
    for (const auto& entry : kReadersByClass) {
        if (entry.matches(widget)) {
            return entry.readerName;
        }
    }
    return "WidgetReader";
}

} // namespace editor
