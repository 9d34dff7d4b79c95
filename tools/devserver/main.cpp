// devserver: the local servers on loopback (distribution, patch, log-on and game, on one event
// loop), and the patch-level builder.

#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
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
#include "level_manifest_writer.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/text.h"

namespace {

// The secret key of KEYFILE; nothing, with a message, when it cannot be read. The key is never
// printed.
std::optional<updater::SecretKey> ReadSecretKey(const std::string& path, const char* verb) {
  auto bytes = platform::ReadHostFile(path);
  std::optional<updater::SecretKey> key;
  if (bytes) {
    key = formats::ParseSecretKeyFile(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // The buffer still holds the key as text, so it is wiped before the vector frees it;
    // sodium_memzero is a write the optimiser may not drop.
    sodium_memzero(bytes->data(), bytes->size());
  }
  if (!key)
    std::fprintf(stderr, "devserver %s: %s is not a secret key made by devserver keygen\n", verb,
                 path.c_str());
  return key;
}

// Makes a key pair in dir, creating the folder if needed, and returns the exit code: 0 when both
// files are written, otherwise 1. The secret file goes first, so no public key is written for a
// secret that could not be stored.
int Keygen(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string secret_path = (std::filesystem::path(dir) / "patch.key").string();
  const std::string public_path = (std::filesystem::path(dir) / "patch.pub").string();
  if (std::filesystem::exists(secret_path, ec) || std::filesystem::exists(public_path, ec)) {
    std::fprintf(stderr,
                 "devserver keygen: %s already holds a key; a new one would orphan every "
                 "installation that trusts it. Nothing was written.\n",
                 dir.c_str());
    return 1;
  }
  updater::SecretKey secret = formats::NewSecretKey();
  std::string secret_text = formats::SecretKeyFileText(secret);
  const std::string public_text = formats::PublicKeyFileText(formats::PublicHalf(secret));
  auto bytes = [](const std::string& t) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  };
  const bool ok = platform::CreatePrivateHostFile(secret_path, bytes(secret_text));
  // Both copies, the binary key and its text, are wiped before the result is tested, so the
  // failure path clears them too. The public text was derived above, while the secret was still
  // there.
  sodium_memzero(secret.data(), secret.size());
  sodium_memzero(secret_text.data(), secret_text.size());
  if (!ok) {
    std::fprintf(stderr, "devserver keygen: cannot write %s\n", secret_path.c_str());
    return 1;
  }
  std::FILE* f = std::fopen(public_path.c_str(), "wb");
  const bool pub_ok =
      f && std::fwrite(public_text.data(), 1, public_text.size(), f) == public_text.size();
  // Buffered bytes may reach the file only at fclose, so its result counts as much as that of
  // fwrite. The order of the tests closes an open file even after a short write, and never passes
  // a null pointer to fclose.
  if (!f || std::fclose(f) != 0 || !pub_ok) {
    std::fprintf(stderr, "devserver keygen: cannot write %s\n", public_path.c_str());
    return 1;
  }
  std::printf(
      "secret key: %s (keep it to yourself: whoever has it can sign patch levels)\n"
      "public key: %s (put it into the installation as patch.pub)\n",
      secret_path.c_str(), public_path.c_str());
  return 0;
}

// Works on the folder named by the number: level 3 under "patches" is patches/3. Warnings are
// printed only after a successful signing.
int SignLevel(const devserver::SignOptions& o) {
  const auto key = ReadSecretKey(o.key_file, "sign-level");
  if (!key) return 1;
  const std::string level_dir =
      (std::filesystem::path(o.patches_dir) / std::to_string(o.level)).string();
  std::vector<std::string> warnings;
  std::string error;
  if (!devserver::SignPatchLevel(level_dir, o.level, *key, o.install_dir, &warnings, &error)) {
    std::fprintf(stderr, "devserver sign-level: %s\n", error.c_str());
    return 1;
  }
  for (const auto& w : warnings) std::printf("warning: %s\n", w.c_str());
  std::printf("level %d signed: %s/level.sig\n", o.level, level_dir.c_str());
  return 0;
}

int BuildPatch(const devserver::BuildOptions& o) {
  // Stays empty without --sign, which becomes a null key pointer below and an unsigned level. A
  // key that was asked for but cannot be read ends the command here, before the builder is called.
  std::optional<updater::SecretKey> key;
  if (!o.key_file.empty()) {
    key = ReadSecretKey(o.key_file, "build-patch");
    if (!key) return 1;
  }
  devserver::BuildReport report;
  std::string error;
  if (!devserver::BuildPatchLevel(o.old_dir, o.new_dir, o.patches_dir, &report, &error,
                                  key ? &*key : nullptr)) {
    std::fprintf(stderr, "devserver build-patch: %s\nNothing was written.\n", error.c_str());
    return 1;
  }
  for (const auto& w : report.warnings) std::printf("warning: %s\n", w.c_str());
  for (const auto& s : report.skipped)
    std::printf("left out %s (the updater's own file)\n", s.c_str());
  if (report.level == 0) {
    std::printf("OLD and NEW hold the same files: no level written.\n");
    return 0;
  }
  for (const auto& line : report.lines) std::printf("  %s\n", line.c_str());
  std::printf(
      "level %d written to %s: %d whole, %d patched, %d renamed, %d deleted, %d unchanged; "
      "%zu bytes to send; %s\n",
      report.level, report.level_dir.c_str(), report.whole, report.patched, report.renamed,
      report.deleted, report.unchanged, report.image_bytes,
      report.signed_level ? "signed" : "not signed");
  return 0;
}

// Starts the servers one after the other on a single event loop, blocks in loop.Run until a stop
// signal or the end of the --then program, then saves and stops. Apart from the game world, which
// may fail to load, a failed step returns 1 at once. Objects handed to others (log, loop, stores,
// desk, world) are declared before their users, because locals are destroyed in reverse order.
int Serve(const devserver::ServeOptions& o) {
  // Declared ahead of the log, whose sink refers to it, so the file is still open for lines logged
  // while the later objects are destroyed. Without --log it stays null and fclose is not called.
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
  int signed_levels = 0;
  for (int n = 1; n <= history.Newest(); ++n) signed_levels += !history.Level(n)->signer.empty();
  log.Line("patch history " + o.patches_dir + ": " +
           (history.Newest() == 0 ? std::string("no levels, every client is up to date")
                                  : "levels 1 to " + std::to_string(history.Newest()) + " (" +
                                        std::to_string(signed_levels) + " signed)"));

  devserver::PatchServer patch(loop, log, history);
  if (!patch.Start(o.listen_address, o.patch_port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  // The distribution server is told the port the patch server really got, so the patch server has
  // to be started first: with --patch-port 0 the number is known only after Start.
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
  // Characters go into the same database file as the accounts, so the account store must be open
  // and its path known first.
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
    // A trial run with made-up values for the four placeholders id, x, y and name. The steps serve
    // only to find mistakes and to count the messages for the log; the game server is given the
    // text itself in game_options.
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
  // Constructed even when the world did not load, since the closing lines ask it for counts and
  // call SaveAll and Stop either way; only Start depends on world_ok.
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
  // A running game server reports the port it really took, which matters for --game-port 0. When
  // it was not started, the transfer carries the configured number.
  logon_options.game_port = world_ok ? game.Port() : o.game_port;
  logon_options.refuse_version = o.refuse_version;
  // The notice is turned from UTF-8 into CP949 before it is sent. A text that is not empty makes
  // the log-on server answer each connection with it, unless refuse_version is set, which that
  // server tests first.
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
    // Polled every 500 ms while the loop runs. The lambda refers to locals of this function, which
    // stay alive throughout loop.Run; setting ended is what tells this stop from a signal in the
    // log line below.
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
  // Characters are saved before any server stops. The log-on server withdraws waiting transfers
  // from the desk when connections end, so the desk must exist until that server has stopped.
  game.SaveAll();
  game.Stop();
  logon.Stop();
  div.Stop();
  patch.Stop();
  return 0;
}

}  // namespace

// Parses the arguments without the program name and runs one verb, whose return value becomes the
// exit code. A command line that does not parse gives 2 with the usage text on standard error,
// while a failure inside a verb gives 1; help that was asked for goes to standard output with 0.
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
    case devserver::CommandLine::Verb::kSignLevel:
      return SignLevel(cl.sign);
    case devserver::CommandLine::Verb::kKeygen:
      return Keygen(cl.key_dir);
    case devserver::CommandLine::Verb::kServe:
      break;
  }
  return Serve(cl.serve);
}
