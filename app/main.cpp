// slots: the game and its tools.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "app/commands.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Dravolk Slots: a 5-reel, 40-line video slot with bonus games."};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Show the help of every command");
  slots::AddCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, exit 2, for every kind of bad argument.
    std::string what = e.what();
    if (what.empty()) what = "bad arguments";
    std::cerr << "slots: " << what << " (see slots --help)\n";
    return 2;
  }
  return slots::RunSelectedCommand(app);
}
