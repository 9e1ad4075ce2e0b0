#include "tests/fuzz/ArmatureFuzzInput.h"

// Any bytes as the text of a JSON armature file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    armaturefuzz::decodeArmatureText(data, size, "fuzz/armature.ExportJson",
        &editor::DataReaderHelper::addDataFromJsonCache);
    return 0;
}
