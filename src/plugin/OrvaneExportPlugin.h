// "Send to Orvane Pro 1": saves the open drawing, text turned into outlines, as "illustrator.ai"
// into Orvane's hot folder and starts Orvane with it (a running Orvane takes it over).
#pragma once

#include "framework/Plugin.h"

#include <string>

class OrvaneExportPlugin : public Plugin {
public:
    explicit OrvaneExportPlugin(SPPluginRef pluginRef) : Plugin(pluginRef) {}
    ~OrvaneExportPlugin() override = default;

    ASErr StartupPlugin(SPInterfaceMessage* message) override;
    ASErr Message(char* caller, char* selector, void* message) override;
    ASErr GoMenuItem(AIMenuMessage* message) override;
    ASErr UpdateMenuItem(AIMenuMessage* message) override;

    ASErr AddMenus(SPInterfaceMessage* message);
    // Orvane's "Import" folder as an 8-bit file-system path; empty when it cannot be expressed.
    std::string GetExportPath();
    // Starts Orvane with the exported file as its one argument. Returns an empty text on
    // success, otherwise why it failed.
    std::string ExecuteOrvane();
};
