#pragma once
#include <CLI/CLI.hpp>

namespace slots {

// Adds the subcommands (play, simulate, scene, notifications) with their options.
void AddCommands(CLI::App& app);
// Runs the subcommand that was parsed; returns the process exit code.
int RunSelectedCommand(CLI::App& app);

}  // namespace slots
