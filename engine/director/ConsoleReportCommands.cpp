/*
 * Answers four commands by posting a report or a flush to the main thread, where configuration,
 * file utilities, textures and scene are read. The command functions only check arguments and
 * capture the socket; the send functions then write the text piece by piece. A report ends with
 * the prompt, while a flush sends neither text nor prompt.
 */
#include "engine/director/ConsoleReportCommands.h"

#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/director/Console.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

void sendUnsupportedFlushArgument(int socket, const std::string& arguments)
{
    log("Console: argument '%s' refused: only 'flush' or nothing is known", arguments.c_str());
    Console::sendFormatted(socket, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
        arguments.c_str());
}

void sendLines(int socket, const char* heading, const std::vector<std::string>& lines)
{
    // The text is passed as an argument to "%s", so a percent sign in a path is not taken for a
    // conversion. The heading goes out even for an empty list. One send per entry applies the
    // kMaxSendLength cut to each line instead of the whole list.
    Console::sendFormatted(socket, "%s", heading);
    for (const std::string& line : lines) {
        Console::sendFormatted(socket, "%s\n", line.c_str());
    }
}

} // namespace

void ConsoleReportCommands::addTo(Console& console)
{
    // The table calls every command with a socket and arguments; this lambda drops the arguments
    // for a command that takes none.
    console.addCommand(
        {"config", "Print the Configuration object", [](int socket, const std::string&) { commandConfig(socket); }});
    console.addCommand({"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ", &commandFileUtils});
    console.addCommand(
        {"scenegraph", "Print the scene graph", [](int socket, const std::string&) { commandSceneGraph(socket); }});
    console.addCommand({"texture", "Flush or print the TextureCache info. Args: [flush | ] ", &commandTextures});
}

void ConsoleReportCommands::commandConfig(int socket)
{
    Console::postToMainThread([socket] {
        Console::sendFormatted(socket, "%s", Configuration::getInstance()->getInfo().c_str());
        Console::sendPrompt(socket);
    });
}

void ConsoleReportCommands::commandFileUtils(int socket, const std::string& arguments)
{
    if (arguments == "flush") {
        Console::postToMainThread([] { FileUtils::getInstance()->purgeCachedEntries(); });
    } else if (arguments.empty()) {
        Console::postToMainThread([socket] { sendFileUtilsInfo(socket); });
    } else {
        sendUnsupportedFlushArgument(socket, arguments);
    }
}

void ConsoleReportCommands::commandTextures(int socket, const std::string& arguments)
{
    if (!arguments.empty() && arguments != "flush") {
        sendUnsupportedFlushArgument(socket, arguments);
        return;
    }
    // The check above let only an empty text or "flush" through, so one flag is enough to carry
    // the choice into the posted function.
    const bool flush = !arguments.empty();
    Console::postToMainThread([socket, flush] {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        if (flush) {
            cache->removeAllTextures();
            return;
        }
        Console::sendFormatted(socket, "%s", cache->getCachedTextureInfo().c_str());
        Console::sendPrompt(socket);
    });
}

void ConsoleReportCommands::commandSceneGraph(int socket)
{
    Console::postToMainThread([socket] { sendSceneGraph(socket); });
}

void ConsoleReportCommands::sendFileUtilsInfo(int socket)
{
    FileUtils* files = FileUtils::getInstance();
    sendLines(socket, "\nSearch Paths:\n", files->getSearchPaths());
    sendLines(socket, "\nResolution Order:\n", files->getSearchResolutionsOrder());
    // The braces make a one-element list, so the single path can use the same helper as the lists.
    sendLines(socket, "\nWriteble Path:\n", {files->getWritablePath()});
    Console::sendFormatted(socket, "%s", "\nFull Path Cache:\n");
    for (const auto& entry : files->getFullPathCache()) {
        Console::sendFormatted(socket, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
    }
    Console::sendPrompt(socket);
}

void ConsoleReportCommands::sendSceneGraph(int socket)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a running scene the client still gets a line and then the prompt below.
    if (scene == nullptr) {
        log("Console: scenegraph asked for while no scene runs");
        Console::sendFormatted(socket, "%s", "scenegraph: no running scene.\n");
    } else {
        Console::sendBytes(socket, "\n", 1);
        const int total = sendNodeTree(socket, scene, 0);
        Console::sendFormatted(socket, "Total Nodes: %d\n", total);
    }
    Console::sendPrompt(socket);
}

// Sends the node before its children, with one dash for each level. A scene with children A and B,
// where A has one child, gives depths 0, 1, 2 and 1; A returns 2 and B returns 1, so the total is
// 1 + 2 + 1 = 4. The recursion goes as deep as the tree.
int ConsoleReportCommands::sendNodeTree(int socket, Node* node, int depth)
{
    const std::string dashes(static_cast<size_t>(depth), '-');
    Console::sendFormatted(socket, "%s %s\n", dashes.c_str(), node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) {
        total += sendNodeTree(socket, child, depth + 1);
    }
    return total;
}

} // namespace engine
