// The devserver program itself: its command line, and a real process that serves, answers and
// ends on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "common/stand_in.h"
#include "devserver/options.h"
#include "helpers.h"
#include "platform/clock.h"

// Tests the option parser in-process, then runs the built binary at DEVSERVER_PATH as child
// processes. A process test lays out small trees in a TempDir, starts the program with Spawn,
// collects its end with Wait, and judges it by exit code, files left behind and captured output.
// Servers are given port 0 so that the system picks free ports, and the test that connects reads
// the real numbers back from the log. Where a log must be complete, it is read after Wait has
// returned.
extern char** environ;

namespace devserver {
namespace {

using namespace test;

TEST(DevserverOptions, CommandLines) {
  // One CommandLine is filled again by each call below, so a group of expectations belongs to the
  // call just above it.
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--install", "/srv/m/install", "--div-port", "0", "--patch-port",
                                "4050", "--logon-port", "65535"},
                               &cl, &error))
      << error;
  EXPECT_EQ(cl.verb, CommandLine::Verb::kServe);
  // Neither folder was given: both are derived as siblings of the installation, so /srv/m/install
  // leads to /srv/m/patches and /srv/m/data.
  EXPECT_EQ(cl.serve.patches_dir, "/srv/m/patches");
  EXPECT_EQ(cl.serve.data_dir, "/srv/m/data");
  EXPECT_EQ(cl.serve.div_port, 0);
  EXPECT_EQ(cl.serve.patch_port, 4050);
  // 0 and 65535 are the two ends of the accepted range; the table of bad command lines below tries
  // -1 and 65536, one step outside each.
  EXPECT_EQ(cl.serve.logon_port, 65535);
  EXPECT_EQ(cl.serve.game_port, 3052);
  EXPECT_EQ(cl.serve.patch_address, "127.0.0.1");

  ASSERT_TRUE(ParseCommandLine(
      {"--install", "/srv/m/install/", "--patches", "/p", "--patch-address", "10.0.0.2"}, &cl,
      &error))
      << error;
  EXPECT_EQ(cl.serve.patches_dir, "/p");
  // The trailing slash must not count as a path component: taking the parent of "/srv/m/install/"
  // literally would put data inside the installation. Giving --patches moves the patches folder
  // alone, and data still follows --install.
  EXPECT_EQ(cl.serve.data_dir, "/srv/m/data");
  EXPECT_EQ(cl.serve.patch_address, "10.0.0.2");
  EXPECT_FALSE(cl.serve.refuse_version);

  ASSERT_TRUE(ParseCommandLine({"--install", "x", "--refuse-version", "--closing-notice", "bye"},
                               &cl, &error))
      << error;
  EXPECT_TRUE(cl.serve.refuse_version);
  EXPECT_EQ(cl.serve.closing_notice, "bye");

  ASSERT_TRUE(ParseCommandLine({"build-patch", "old", "new", "--patches", "p"}, &cl, &error));
  EXPECT_EQ(cl.verb, CommandLine::Verb::kBuildPatch);
  EXPECT_EQ(cl.build.old_dir, "old");
  EXPECT_EQ(cl.build.new_dir, "new");
  EXPECT_EQ(cl.build.patches_dir, "p");

  ASSERT_TRUE(ParseCommandLine({"build-patch", "old", "new", "--patches", "p", "--sign", "k.key"},
                               &cl, &error));
  EXPECT_EQ(cl.build.key_file, "k.key");
  ASSERT_TRUE(ParseCommandLine(
      {"sign-level", "12", "--patches", "p", "--sign", "k.key", "--install", "new"}, &cl, &error))
      << error;
  EXPECT_EQ(cl.verb, CommandLine::Verb::kSignLevel);
  EXPECT_EQ(cl.sign.level, 12);
  EXPECT_EQ(cl.sign.patches_dir, "p");
  EXPECT_EQ(cl.sign.key_file, "k.key");
  EXPECT_EQ(cl.sign.install_dir, "new");
  ASSERT_TRUE(ParseCommandLine({"keygen", "keys"}, &cl, &error));
  EXPECT_EQ(cl.verb, CommandLine::Verb::kKeygen);
  EXPECT_EQ(cl.key_dir, "keys");

  struct Bad {
    std::vector<std::string> args;
    const char* error_part;
  };
  // A row passes when the parse fails and the message contains error_part, so wording around that
  // part may change freely. "30a" checks that a number with trailing letters is not cut to 30, and
  // level 0 is refused because levels count from 1.
  const Bad bad[] = {
      {{}, "--install DIR is needed"},
      {{"--install"}, "--install needs a value"},
      {{"--install", "x", "--div-port", "65536"}, "port number"},
      {{"--install", "x", "--patch-port", "-1"}, "port number"},
      {{"--install", "x", "--game-port", "30a"}, "port number"},
      {{"--install", "x", "--bogus"}, "unknown option --bogus"},
      {{"--install", "x", "extra"}, "unexpected argument"},
      {{"build-patch", "old", "--patches", "p"}, "two folders"},
      {{"build-patch", "old", "new"}, "needs --patches"},
      {{"sign-level", "x", "--patches", "p", "--sign", "k"}, "the number of a level"},
      {{"sign-level", "0", "--patches", "p", "--sign", "k"}, "the number of a level"},
      {{"sign-level", "2", "--patches", "p"}, "--sign KEYFILE"},
      {{"keygen"}, "keygen needs the folder"},
      {{"--install", "x", "--sign", "k"}, "--sign belongs to build-patch"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(ParseCommandLine(b.args, &cl, &error)) << b.error_part;
    EXPECT_NE(error.find(b.error_part), std::string::npos) << error;
  }
}

// Whether `text` names `option` as a word of its own ("-h" is not named by "--help").
bool Names(const std::string& text, const std::string& option) {
  // Only lower-case letters and hyphens continue an option's name; a space, quote, comma, digit or
  // line end bounds it.
  auto part = [](char c) { return c == '-' || (c >= 'a' && c <= 'z'); };
  // The search resumes one character further on, so a rejected match does not hide a later one: in
  // "--help, -h" the match at 1 is inside a longer word, and the one at 8 counts.
  for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const size_t end = at + option.size();
    if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end]))) return true;
  }
  return false;
}

TEST(DevserverOptions, TheUsageAndTheDocsNameEveryOptionTheProgramTakes) {
  // The document is found relative to this source file's path as the compiler was given it, so a
  // relative path makes the test depend on the working directory.
  std::ifstream in(fs::path(__FILE__).parent_path() / "../../docs/devserver.md");
  ASSERT_TRUE(in) << "docs/devserver.md";
  const std::string doc((std::istreambuf_iterator<char>(in)), {});
  const size_t from = doc.find("## Running it");
  ASSERT_NE(from, std::string::npos);
  // The section runs to the next second-level heading. If it is the last one, find gives npos, and
  // the huge length left after subtracting is clamped by substr to the end of the text.
  const std::string running = doc.substr(from, doc.find("\n## ", from + 1) - from);
  const std::string usage = UsageText();
  const auto options = AcceptedOptions();
  // A few options are pinned by name, since an empty or shortened list would let the loop below
  // pass without checking much.
  for (const char* known :
       {"--install", "--game-port", "--closing-notice", "--refuse-version", "-h"})
    EXPECT_NE(std::find(options.begin(), options.end(), known), options.end()) << known;
  for (const std::string& o : options) {
    CommandLine cl;
    std::string error;
    // Each is taken: as a flag, with a port, or with a value (the signing key by the builder).
    EXPECT_TRUE(ParseCommandLine({"--install", "x", o}, &cl, &error) ||
                ParseCommandLine({"--install", "x", o, "1"}, &cl, &error) ||
                ParseCommandLine({"build-patch", "a", "b", "--patches", "p", o, "k"}, &cl, &error))
        << o << ": " << error;
    EXPECT_TRUE(Names(usage, o)) << o << " is not in the usage";
    EXPECT_TRUE(Names(running, o)) << o << " is not in docs/devserver.md's \"Running it\"";
  }
  // Guards the helper itself: if it matched parts of words, a text that has only "--help" would
  // seem to document "-h".
  EXPECT_FALSE(Names("--help", "-h"));
}

// Runs devserver with its standard error going to a file, and its standard output to another
// (or nowhere).
pid_t Spawn(const std::vector<std::string>& args, const fs::path& err_file,
            const fs::path& out_file = {}) {
  // These strings own the characters that argv points to, so the vector must be complete before
  // the pointers are taken and must outlive the spawn call; a later push_back could move them.
  std::vector<std::string> all = {DEVSERVER_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  // The argument array has to end with a null pointer, as for exec.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Truncating means that a reused log name holds the output of the latest run alone.
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out_file.empty())
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // Returns without waiting for the program to finish. The child gets this process's environment,
  // and the caller owns the pid and has to reap it, normally through Wait.
  posix_spawn(&pid, DEVSERVER_PATH, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit codes stay at 0 or above and death by a signal becomes negative, so the two cannot be
  // confused: a process killed by an unhandled SIGTERM, signal 15, gives -15, not 0. The wait
  // above has no time limit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string ReadString(const fs::path& p) {
  const auto b = ReadBytes(p);
  return {b.begin(), b.end()};
}

TEST(DevserverProgram, BuildsALevelServesItAndEndsOnSigterm) {
  TempDir tmp;
  WriteTree(tmp / "old", {{"a.txt", "old a"}});
  // The installation starts equal to the old tree; the level then has to change a.txt and add
  // b.txt.
  WriteTree(tmp / "install", {{"a.txt", "old a"}});
  WriteTree(tmp / "new", {{"a.txt", "new a"}, {"b.txt", "b"}});
  pid_t builder = Spawn({"build-patch", (tmp / "old").string(), (tmp / "new").string(), "--patches",
                         (tmp / "patches").string()},
                        tmp / "build.log");
  // The builder must have ended before the server starts, because the server is to find the
  // finished level in its history.
  ASSERT_EQ(Wait(builder), 0) << ReadString(tmp / "build.log");
  ASSERT_TRUE(fs::exists(tmp / "patches/1/commands.txt"));

  // No --patches is passed: the default is the patches folder beside the installation, which is
  // where the builder has just written.
  const pid_t server = Spawn({"--install", (tmp / "install").string(), "--div-port", "0",
                              "--patch-port", "0", "--logon-port", "0", "--game-port", "0"},
                             tmp / "server.log");
  ASSERT_GT(server, 0);
  // The log says which ports were taken.
  int div_port = 0, patch_port = 0;
  platform::SteadyClock clock;
  // The first group is the distribution server's own port, the second the patch port it tells its
  // clients. Requiring the closing quote keeps a half-written log line from yielding a port with
  // digits missing.
  const std::regex div_re(
      "distribution server listening on 127\\.0\\.0\\.1:(\\d+), telling "
      "\"127\\.0\\.0\\.1,(\\d+)\"");
  while (div_port == 0 && clock.NowMs() < 10000) {
    std::smatch m;
    // The server is still writing, so the whole file is read afresh on each round until the line
    // appears or the clock passes 10000 ms.
    const std::string log = ReadString(tmp / "server.log");
    if (std::regex_search(log, m, div_re)) {
      div_port = std::stoi(m[1]);
      patch_port = std::stoi(m[2]);
    } else {
      usleep(20000);
    }
  }
  ASSERT_NE(div_port, 0) << ReadString(tmp / "server.log");

  platform::EventLoop loop(clock);
  RawClient div(loop);
  div.Connect(div_port, Bytes("Morvane"));
  // Waiting for the server to close the connection, not for the first bytes, ensures that the
  // answer compared next is complete.
  ASSERT_TRUE(loop.RunUntil([&] { return div.closed; }, 5000));
  EXPECT_EQ(div.received, "127.0.0.1," + std::to_string(patch_port));

  TestUpdater updater(loop, tmp / "install");
  updater.Connect(patch_port, 0);
  ASSERT_TRUE(loop.RunUntil([&] { return updater.close_program; }, 5000));
  EXPECT_EQ(ReadString(tmp / "install/a.txt"), "new a");
  EXPECT_EQ(ReadString(tmp / "install/b.txt"), "b");

  // The updater object is still alive here and the distribution client has already been closed,
  // which is why the log is expected to count 1 open connection.
  kill(server, SIGTERM);
  // Exit code 0 shows that the program handled the signal and ended by itself; the default action
  // would give -15.
  EXPECT_EQ(Wait(server), 0);
  const std::string log = ReadString(tmp / "server.log");
  EXPECT_NE(log.find("patch history " + (tmp / "patches").string() + ": levels 1 to 1"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("patch #1: connected"), std::string::npos) << log;
  EXPECT_NE(log.find("stopping on SIGTERM, 1 connections open"), std::string::npos) << log;
}

// --then: the servers listen, start the program, and stop once it and the program it left
// running have ended; --log keeps the same lines in a file.
TEST(DevserverProgram, ServesUntilTheProgramItStartedAndItsGameHaveEnded) {
  TempDir tmp;
  WriteTree(tmp / "install", {{"a.txt", "a"}});
  const fs::path gate = tmp / "gate";
  const fs::path game = ::test::MakeStandIn(tmp / "game", tmp / "game.args", {}, {}, gate);
  const fs::path updater = ::test::MakeStandIn(tmp / "updater", tmp / "updater.args", {}, game);
  const pid_t server = Spawn({"--install", (tmp / "install").string(), "--div-port", "0",
                              "--patch-port", "0", "--logon-port", "0", "--game-port", "0", "--log",
                              (tmp / "copy.log").string(), "--then", updater.string()},
                             tmp / "server.log");
  ASSERT_GT(server, 0);
  // The game's argument file is the sign that the whole chain has run: server, updater, then game.
  platform::SteadyClock clock;
  while (!fs::exists(tmp / "game.args") && clock.NowMs() < 10000) usleep(20000);
  ASSERT_TRUE(fs::exists(tmp / "game.args")) << ReadString(tmp / "server.log");
  // The updater has ended; the game runs on, and so do the servers.
  usleep(1200000);
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child is still running; a server that had ended would
  // give its pid instead.
  EXPECT_EQ(waitpid(server, &status, WNOHANG), 0) << "the servers stopped with the game running";
  // The gate has to open before the blocking Wait, or the game would keep running and the server
  // with it.
  WriteText(gate, "open");
  EXPECT_EQ(Wait(server), 0);
  const std::string log = ReadString(tmp / "server.log");
  EXPECT_NE(log.find("started " + updater.string()), std::string::npos) << log;
  EXPECT_NE(log.find("stopping on the end of " + updater.string()), std::string::npos) << log;
  // Compared after the exit, when both files are finished; they must agree byte for byte.
  EXPECT_EQ(ReadString(tmp / "copy.log"), log);

  // A program that cannot be started stops the start.
  const pid_t missing =
      Spawn({"--install", (tmp / "install").string(), "--div-port", "0", "--patch-port", "0",
             "--logon-port", "0", "--game-port", "0", "--then", (tmp / "nothing").string()},
            tmp / "missing.log");
  // The server must end by itself with code 1 and not go on serving without its program.
  EXPECT_EQ(Wait(missing), 1);
  EXPECT_NE(ReadString(tmp / "missing.log").find("cannot start"), std::string::npos);
}

// keygen makes a pair once, the secret readable by its owner alone and never printed; a level
// built with it is signed, one built with a file that is not a secret key is refused.
TEST(DevserverProgram, KeygenMakesAPairOnceAndBuildPatchSignsWithIt) {
  TempDir tmp;
  ASSERT_EQ(
      Wait(Spawn({"keygen", (tmp / "keys").string()}, tmp / "keygen.log", tmp / "keygen.out")), 0)
      << ReadString(tmp / "keygen.log");
  EXPECT_NE(ReadString(tmp / "keygen.out").find("patch.pub"), std::string::npos);
  const std::string secret = ReadString(tmp / "keys/patch.key");
  const std::string pub = ReadString(tmp / "keys/patch.pub");
  // The mask leaves out the set-id and sticky bits; what remains must be exactly 0600.
  EXPECT_EQ(fs::status(tmp / "keys/patch.key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_NE(secret.find("ed25519-secret "), std::string::npos);
  // The prefix is 15 characters long, and the 128 hex digits after it stand for 64 bytes. The
  // assertion before this makes sure that the prefix was found, so the offset is valid.
  const std::string secret_hex = secret.substr(secret.find("ed25519-secret ") + 15, 128);
  // The program's own output (standard output and error) never holds the secret.
  ASSERT_EQ(Wait(Spawn({"keygen", (tmp / "keys").string()}, tmp / "second.log")), 1);
  EXPECT_NE(ReadString(tmp / "second.log").find("already holds a key"), std::string::npos);
  EXPECT_EQ(ReadString(tmp / "keys/patch.key"), secret) << "never replaced";
  EXPECT_EQ(ReadString(tmp / "keys/patch.pub"), pub);
  EXPECT_EQ(ReadString(tmp / "keygen.log").find(secret_hex), std::string::npos);
  EXPECT_EQ(ReadString(tmp / "keygen.out").find(secret_hex), std::string::npos);

  WriteTree(tmp / "old", {{"a.txt", "old a"}});
  WriteTree(tmp / "new", {{"a.txt", "new a"}});
  // The list ends on --sign without its value; the lambda below copies it and appends the key file
  // for each run.
  const std::vector<std::string> build = {
      "build-patch", (tmp / "old").string(),     (tmp / "new").string(),
      "--patches",   (tmp / "patches").string(), "--sign"};
  auto with = [&](const fs::path& key) {
    auto args = build;
    args.push_back(key.string());
    return args;
  };
  // The public half is passed where the secret one belongs. The refusal must come before the
  // level's folder is made, so the next build still produces level 1.
  EXPECT_EQ(Wait(Spawn(with(tmp / "keys/patch.pub"), tmp / "bad.log")), 1);
  EXPECT_NE(ReadString(tmp / "bad.log").find("is not a secret key"), std::string::npos);
  EXPECT_FALSE(fs::exists(tmp / "patches/1"));
  ASSERT_EQ(Wait(Spawn(with(tmp / "keys/patch.key"), tmp / "build.log", tmp / "build.out")), 0)
      << ReadString(tmp / "build.log");
  EXPECT_TRUE(fs::exists(tmp / "patches/1/level.sig"));
  EXPECT_NE(ReadString(tmp / "build.out").find("; signed"), std::string::npos);
  for (const char* f : {"build.log", "build.out"})
    EXPECT_EQ(ReadString(tmp / f).find(secret_hex), std::string::npos) << f;
}

TEST(DevserverProgram, ABrokenHistoryStopsTheStart) {
  TempDir tmp;
  WriteTree(tmp / "install", {{"a.txt", "a"}});
  // The level names a file that its files folder does not hold, which the server has to notice
  // while loading the history.
  WriteText(tmp / "patches/1/commands.txt", "file missing.txt\n");
  const pid_t server = Spawn({"--install", (tmp / "install").string(), "--div-port", "0",
                              "--patch-port", "0", "--logon-port", "0", "--game-port", "0"},
                             tmp / "server.log");
  // No signal is sent, so Wait returns only if the server gives up by itself.
  EXPECT_EQ(Wait(server), 1);
  EXPECT_NE(ReadString(tmp / "server.log").find("no file \"files/missing.txt\""),
            std::string::npos);
}

TEST(DevserverProgram, ABadScenarioStopsTheStartWithItsLine) {
  TempDir tmp;
  WriteTree(tmp / "install", {{"a.txt", "a"}});
  WriteText(tmp / "scenario.txt", "# fine\n0 4 text=\"ok\"\n100 4 colour=99999999\n");
  const pid_t server = Spawn(
      {"--install", (tmp / "install").string(), "--div-port", "0", "--patch-port", "0",
       "--logon-port", "0", "--game-port", "0", "--scenario", (tmp / "scenario.txt").string()},
      tmp / "server.log");
  EXPECT_EQ(Wait(server), 1);
  const std::string log = ReadString(tmp / "server.log");
  EXPECT_NE(log.find("line 3"), std::string::npos) << log;
}

}  // namespace
}  // namespace devserver
