#pragma once

#include <string>

namespace engine {

class Console;
class Node;

// The commands that print engine state: "config", "fileutils", "texture" and
// "scenegraph". Reports are written on the main thread and end with the prompt.
class ConsoleReportCommands {
public:
    static void addTo(Console& console);

    static void commandConfig(int socket);
    // "flush" purges the resolved-path cache; nothing prints the report.
    static void commandFileUtils(int socket, const std::string& arguments);
    // "flush" empties the texture cache; nothing prints the report.
    static void commandTextures(int socket, const std::string& arguments);
    static void commandSceneGraph(int socket);

    // Main thread.
    static void sendFileUtilsInfo(int socket);
    static void sendSceneGraph(int socket);
    // The node at the depth and its subtree; returns the number of nodes sent.
    static int sendNodeTree(int socket, Node* node, int depth);
};

} // namespace engine
