/*
 * Looks up a text by key and puts values into its places by plain string copying, so the values'
 * own percent signs are not interpreted.
 */
#include "game/data/WordsFormat.h"

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "game/data/SXmlManage.h"

std::string WordsFormat::word(const char* key)
{
    // When the table itself cannot be loaded this is "0", not null, so the word is then "0" and
    // nothing is logged here.
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    if (text == nullptr) {
        engine::log("xml/words.xml has no text \"%s\"", key);
        return std::string();
    }
    return text->getString();
}

std::string WordsFormat::fill(const std::string& text, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone percent sign at the very end is kept as it is.
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        ++i;
        if (text[i] == '%') {
            out += '%';
        } else if (next != values.end()) {
            // The letter after the sign is not checked: "%d of %s" with "3" and "ten" gives "3 of
            // ten".
            out += *next++;
        }
    }
    return out;
}

std::string WordsFormat::format(const char* key, std::initializer_list<std::string> values)
{
    return fill(word(key), values);
}
