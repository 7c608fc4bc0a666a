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

// Starts argv[0] with argv, detached from the caller (no zombie, own session), and waits at most
// `seconds` for its verdict: the program ends (a second start that handed the file to the running
// Orvane; status 0 is success) or it says on the ORVANE_READY_FD descriptor that its window is up.
// Returns an empty text on success, otherwise what went wrong, in words for the user.
std::string StartAndConfirm(const std::vector<std::string>& argv, int seconds);

}
}
