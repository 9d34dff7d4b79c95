// devserver's command line.
//
//   devserver --install DIR [--patches DIR] [--patch-address ADDRESS] [--data DIR]
//             [--scenario FILE] [--div-port N] [--patch-port N] [--logon-port N] [--game-port N]
//             [--refuse-version] [--still] [--closing-notice TEXT] [--log FILE] [--then PROGRAM]
//   devserver --patches DIR [the same options but --install]
//   devserver build-patch OLD NEW --patches DIR [--sign KEYFILE]
//   devserver sign-level LEVEL --patches DIR --sign KEYFILE [--install DIR]
//   devserver keygen DIR
//   devserver --help (or -h)
#pragma once

#include <string>
#include <vector>

namespace devserver {

struct ServeOptions {
  std::string install_dir;
  std::string patches_dir;    // default: "patches" beside the installation
  std::string data_dir;       // default: "data" beside the installation (the log-on server's)
  std::string scenario_file;  // (the game server's)
  std::string listen_address = "127.0.0.1";
  std::string patch_address;  // what the distribution server tells; default: listen_address
  int div_port = 3000;
  int patch_port = 3050;
  int logon_port = 3051;
  int game_port = 3052;
  // For trying out a client's refusals: every log-on connection gets a version refusal (255),
  // or a closing notice (252) with this text (UTF-8).
  bool refuse_version = false;
  bool still = false;  // nobody but the players moves
  std::string closing_notice;
  std::string log_file;  // the log also goes here (written anew), not only to stderr
  // Started once the servers listen; they stop when it, and everything it started, has ended.
  std::string then_program;
  std::string key_file;  // --sign (build-patch, sign-level)
};

struct BuildOptions {
  std::string old_dir, new_dir, patches_dir;
  std::string key_file;  // --sign: the secret key the level is signed with
};

// sign-level: a published level signed (again).
struct SignOptions {
  int level = 0;
  std::string patches_dir, key_file;
  std::string install_dir;  // the installation as the level leaves it, for @WinExec programs
};

struct CommandLine {
  enum class Verb { kServe, kBuildPatch, kSignLevel, kKeygen, kHelp } verb = Verb::kServe;
  ServeOptions serve;
  BuildOptions build;
  SignOptions sign;
  std::string key_dir;  // keygen
};

// False with the reason for a command line that cannot be used.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

// A folder named `name` beside the installation folder: for "/srv/morvane/install" and
// "patches", "/srv/morvane/patches".
std::string BesideInstallation(const std::string& install_dir, const std::string& name);

// Every option ParseCommandLine takes ("--install", ..., "-h"), for checking that the usage
// and the documentation name them all.
std::vector<std::string> AcceptedOptions();

const char* UsageText();

}  // namespace devserver
