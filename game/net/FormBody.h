#pragma once

#include <string>

// A form-encoded request body, "name=value&name=value", in the order added. Every value
// is percent-encoded, so text such as a nickname "a&b=c" arrives as it was typed.
class FormBody {
public:
    FormBody& add(const std::string& name, const std::string& value);
    FormBody& add(const std::string& name, int value);
    // Parameters already in form encoding ("qiandao_id=1"), appended as they stand.
    FormBody& append(const std::string& encoded);

    const std::string& str() const { return _body; }

    // Letters, digits and "-._~" stay; every other byte becomes %XX.
    static std::string encode(const std::string& value);

private:
    void separate();

    std::string _body;
};
