#include "tests/fuzz/ArmatureFuzzInput.h"

// Any bytes as a binary (".csb") armature file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    armaturefuzz::decodeArmatureText(data, size, "fuzz/armature.csb",
        &editor::DataReaderHelper::addDataFromBinaryCache);
    return 0;
}
