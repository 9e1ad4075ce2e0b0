#pragma once

#include <string>

namespace engine {

class Console;

// "upload": the client sends "<name> <base64 data>\n" and the file is written under the
// uploads folder of the console's writable path. Only plain new names are taken: no
// separators or other special characters, no leading dot, no existing file.
class ConsoleUploadCommand {
public:
    // The folder under the writable path that uploads land in.
    static constexpr char kUploadFolder[] = "console-uploads";
    static constexpr int kMaxNameLength = 511;

    static void addTo(Console& console);

    // Reads the name and the data from the socket itself; the argument text is unused.
    static void commandUpload(const Console& console, int socket);
};

} // namespace engine
