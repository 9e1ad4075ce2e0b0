// libFuzzer target: any bytes as a service-settings file, merged over the values read
// so far, then every key of the game read back. Refused files log a line each: run
// with -close_fd_mask=1.

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostkit/ServiceSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hostkit::ServiceSettings settings;
    settings.mergeText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    for (const char* key : {"chankit.appKey", "chankit.appSecret", "chankit.privateKey", "chankit.loginServer",
             "chankit.channelId", "analytics.appKey", "analytics.online.offers"}) {
        (void)settings.value(key).size();
    }
    return 0;
}
