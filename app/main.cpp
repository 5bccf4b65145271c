// slots: the game and its tools.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/commands.hpp"

namespace {

// The commands the program has, "play, simulate, ..." in the order they were added.
std::string CommandList(CLI::App& app) {
  std::string out;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (!out.empty()) out += ", ";
    out += sub->get_name();
  }
  return out;
}

// One line for a bad command line. When no command was recognised, name the
// word that was given in its place and list the commands.
std::string DescribeError(CLI::App& app, const CLI::ParseError& e, int argc, char** argv) {
  if (app.get_subcommands().empty()) {
    if (argc < 2) return "a command is required: " + CommandList(app);
    const std::string word = argv[1];
    const bool option = word.size() > 1 && word[0] == '-';
    return std::string(option ? "unknown option \"" : "unknown command \"") + word + "\"; the commands are " +
           CommandList(app);
  }
  std::string what = e.what();
  return what.empty() ? "bad arguments" : what;
}

}  // namespace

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
    std::cerr << "slots: " << DescribeError(app, e, argc, argv) << " (see slots --help)\n";
    return 2;
  }
  return slots::RunSelectedCommand(app);
}
