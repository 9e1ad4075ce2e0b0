#pragma once

#include <string>

// The version strings the launch records from the bundle: the code decides the stored
// data's migration at login, the name goes with the login news and is shown in the pause
// menu. Both are the bundle version until the launch sets them.
// The bundle's version entry.
const std::string& bundleVersion();
const std::string& getVersionCode();
const std::string& getVersionName();
void setVersionStrings(const std::string& code, const std::string& name);
