#pragma once

#include <string>

#include "engine/core/Event.h"

namespace engine {

// An event known by its name; listeners for that name receive it.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    const std::string& getEventName() const { return _eventName; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace engine
