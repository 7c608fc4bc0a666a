// Starting Orvane from inside the drawing program: the program is looked up, never a command
// line for a shell, and it is started with an argument vector.
#pragma once

#include <string>
#include <vector>

namespace orvane {
namespace plugin {

// The Orvane program: $ORVANE_BIN when set, else the program installed with this plug-in
// (<prefix>/bin/orvane beside <prefix>/lib/orvane), else "orvane" on PATH (absolute entries only).
// Empty when none is found; then *why says what was tried.
std::string FindProgram(std::string* why);

// Starts argv[0] with argv, detached from the caller (no zombie, own session). Returns an empty
// text when the program runs, otherwise why it could not be started.
std::string StartDetached(const std::vector<std::string>& argv);

}
}
