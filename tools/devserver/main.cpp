// devserver: the local servers on loopback (distribution, patch, log-on and game, on one event
// loop), and the patch-level builder.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devserver/account_store.h"
#include "devserver/character_store.h"
#include "devserver/div_server.h"
#include "devserver/game_server.h"
#include "devserver/game_world.h"
#include "devserver/log.h"
#include "devserver/logon_server.h"
#include "devserver/options.h"
#include "devserver/patch_builder.h"
#include "devserver/patch_history.h"
#include "devserver/patch_server.h"
#include "devserver/scenario.h"
#include "devserver/transfer_desk.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/text.h"

namespace {

int BuildPatch(const devserver::BuildOptions& o) {
  devserver::BuildReport report;
  std::string error;
  if (!devserver::BuildPatchLevel(o.old_dir, o.new_dir, o.patches_dir, &report, &error)) {
    std::fprintf(stderr, "devserver build-patch: %s\nNothing was written.\n", error.c_str());
    return 1;
  }
  for (const auto& s : report.skipped)
    std::printf("left out %s (the updater's own file)\n", s.c_str());
  if (report.level == 0) {
    std::printf("OLD and NEW hold the same files: no level written.\n");
    return 0;
  }
  for (const auto& line : report.lines) std::printf("  %s\n", line.c_str());
  std::printf(
      "level %d written to %s: %d whole, %d patched, %d renamed, %d deleted, %d unchanged; "
      "%zu bytes to send\n",
      report.level, report.level_dir.c_str(), report.whole, report.patched, report.renamed,
      report.deleted, report.unchanged, report.image_bytes);
  return 0;
}

int Serve(const devserver::ServeOptions& o) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log_file(nullptr, &std::fclose);
  if (!o.log_file.empty()) {
    log_file.reset(std::fopen(o.log_file.c_str(), "w"));
    if (!log_file) {
      std::fprintf(stderr, "devserver: cannot write the log %s\n", o.log_file.c_str());
      return 1;
    }
  }
  const devserver::Log log([&log_file](const std::string& line) {
    const std::string stamped = platform::LocalDateTimeText() + " " + line + "\n";
    std::fputs(stamped.c_str(), stderr);
    if (log_file) {
      std::fputs(stamped.c_str(), log_file.get());
      std::fflush(log_file.get());
    }
  });
  std::error_code ec;
  if (!o.install_dir.empty() && !std::filesystem::is_directory(o.install_dir, ec)) {
    std::fprintf(stderr, "devserver: no installation folder %s\n", o.install_dir.c_str());
    return 1;
  }
  platform::SteadyClock clock;
  platform::EventLoop loop(clock);
  platform::StopSignals stop(loop);
  if (!stop.Ok()) {
    std::fprintf(stderr, "devserver: cannot set up signal handling\n");
    return 1;
  }

  devserver::PatchHistory history(o.patches_dir);
  std::string error;
  if (!history.Load(&error)) {
    std::fprintf(stderr, "devserver: patch history: %s\n", error.c_str());
    return 1;
  }
  log.Line("patch history " + o.patches_dir + ": " +
           (history.Newest() == 0 ? std::string("no levels, every client is up to date")
                                  : "levels 1 to " + std::to_string(history.Newest())));

  devserver::PatchServer patch(loop, log, history);
  if (!patch.Start(o.listen_address, o.patch_port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  devserver::DivServer div(loop, log, o.patch_address, patch.Port());
  if (!div.Start(o.listen_address, o.div_port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  log.Line("patch server listening on " + o.listen_address + ":" + std::to_string(patch.Port()));
  log.Line("distribution server listening on " + o.listen_address + ":" +
           std::to_string(div.Port()) + ", telling \"" + div.Answer() + "\"");
  devserver::AccountStore accounts(o.data_dir);
  if (!accounts.Ok()) {
    std::fprintf(stderr, "devserver: accounts: %s\n", accounts.Error().c_str());
    return 1;
  }
  devserver::TransferDesk desk;
  devserver::CharacterStore characters(accounts.Path());
  if (!characters.Ok()) {
    std::fprintf(stderr, "devserver: characters: %s\n", characters.Error().c_str());
    return 1;
  }
  const platform::Files files(o.install_dir);
  devserver::GameWorld::Options world_options;
  world_options.store = &characters;
  world_options.wanderers = !o.still;
  devserver::GameWorld world(log, files, world_options);
  // Without an installation, or when its world list or first map cannot be read, the game
  // server stays off and the other servers run.
  const bool world_ok = !o.install_dir.empty() && world.Load(&error);
  if (!world_ok)
    log.Line("game server not started: " +
             (o.install_dir.empty() ? std::string("no installation (--install DIR)") : error));
  devserver::GameServer::Options game_options;
  if (!o.scenario_file.empty()) {
    // Read and checked once here, so a mistake in it stops the start with its line number.
    std::vector<devserver::ScenarioStep> steps;
    if (!devserver::LoadScenarioFile(o.scenario_file, &game_options.scenario_text, &error) ||
        !devserver::ParseScenario(game_options.scenario_text,
                                  {{"id", "1"}, {"x", "0"}, {"y", "0"}, {"name", "x"}}, &steps,
                                  &error)) {
      std::fprintf(stderr, "devserver: scenario %s: %s\n", o.scenario_file.c_str(), error.c_str());
      return 1;
    }
    log.Line("scenario " + o.scenario_file + ": " + std::to_string(steps.size()) +
             " messages after each map entry");
  }
  devserver::GameServer game(loop, log, desk, characters, world, game_options);
  if (world_ok && !game.Start(o.listen_address, o.game_port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  if (world_ok)
    log.Line("game server listening on " + o.listen_address + ":" + std::to_string(game.Port()) +
             ", world of " + std::to_string(world.Things().size()) +
             " characters, items and objects");

  devserver::LogOnServer::Options logon_options;
  logon_options.game_address = o.listen_address;
  logon_options.game_port = world_ok ? game.Port() : o.game_port;
  logon_options.refuse_version = o.refuse_version;
  logon_options.closing_text = platform::Utf8ToCp949(o.closing_notice);
  devserver::LogOnServer logon(loop, log, accounts, desk, logon_options);
  if (!logon.Start(o.listen_address, o.logon_port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  log.Line("log-on server listening on " + o.listen_address + ":" + std::to_string(logon.Port()) +
           ", accounts in " + accounts.Path() + " (" + std::to_string(accounts.Count()) +
           "), made at their first log-on");

  // The program to play with the servers, and the watch for its end.
  platform::ProgramGroup group;
  platform::Timer watch(loop, 500);
  std::string ended;
  if (!o.then_program.empty()) {
    if (!group.Start(o.then_program)) {
      log.Line("cannot start " + o.then_program);
      return 1;
    }
    log.Line("started " + o.then_program +
             "; the servers stop when it and every program it started have ended");
    watch.OnTimer = [&] {
      if (group.Running()) return;
      ended = "the end of " + o.then_program;
      loop.Quit();
    };
    watch.SetEnabled(true);
  }

  loop.Run();
  log.Line("stopping on " + (ended.empty() ? stop.Received() : ended) + ", " +
           std::to_string(patch.ClientCount() + div.ClientCount() + logon.ClientCount() +
                          game.ClientCount()) +
           " connections open, " + std::to_string(game.Playing()) + " characters stored");
  if (world_ok)
    log.Line("game server handled " + std::to_string(game.MessagesHandled()) +
             " messages, refused " + std::to_string(game.MessagesRefused()));
  game.SaveAll();
  game.Stop();
  logon.Stop();
  div.Stop();
  patch.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  devserver::CommandLine cl;
  std::string error;
  if (!devserver::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &cl, &error)) {
    std::fprintf(stderr, "devserver: %s\n\n%s", error.c_str(), devserver::UsageText());
    return 2;
  }
  switch (cl.verb) {
    case devserver::CommandLine::Verb::kHelp:
      std::printf("%s", devserver::UsageText());
      return 0;
    case devserver::CommandLine::Verb::kBuildPatch:
      return BuildPatch(cl.build);
    case devserver::CommandLine::Verb::kServe:
      break;
  }
  return Serve(cl.serve);
}
