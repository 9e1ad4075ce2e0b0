#include "tests/fuzz/ArmatureFuzzInput.h"

// Any bytes as the text of an XML armature file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    armaturefuzz::decodeArmatureText(data, size, "fuzz/armature.xml", &editor::DataReaderHelper::addDataFromCache);
    return 0;
}
