#pragma once

#include <initializer_list>
#include <string>

// Texts of "xml/words.xml" and the filling of their "%d" and "%s" places without
// handing the table's text to printf.
class WordsFormat {
public:
    WordsFormat() = delete;

    // The text of key, column "name"; empty (logged) when the table lacks it.
    static std::string word(const char* key);
    // Each conversion ("%d", "%s", ...) of text in turn takes the next value; "%%" is
    // a percent sign; conversions past the values are dropped.
    static std::string fill(const std::string& text, std::initializer_list<std::string> values);
    // word, then fill.
    static std::string format(const char* key, std::initializer_list<std::string> values);
};
