/*
 * Turns the argument list into a CommandLine: the first argument may name a verb, one loop sorts
 * the rest into flags, options with values and positional arguments, and then a block per verb
 * checks what that verb needs. Options land in the serve part whatever the verb is, and the build
 * and sign verbs copy their share from there. Two tables pair option names with the fields they
 * set. Errors come back as text with a false result; nothing is printed here.
 */
#include "devserver/options.h"

#include <filesystem>

#include "shell/text_helpers.h"

namespace devserver {

// Takes the parent of the absolute, normalised install_dir and puts name into it, so with
// "patches" the folder /srv/install gives /srv/patches. A relative path counts from the current
// folder. Nothing is created here.
std::string BesideInstallation(const std::string& install_dir, const std::string& name) {
  std::filesystem::path p = std::filesystem::absolute(install_dir).lexically_normal();
  if (!p.has_filename()) p = p.parent_path();  // "/srv/install/" ends with an empty name
  return (p.parent_path() / name).string();
}

namespace {

// The options that take a value, and the flags.
struct TextOption {
  const char* name;
  // A pointer to member: each row names a field of ServeOptions, and the parser writes through
  // s.*t.value. A new text option therefore needs a field, a row in the table and a line in the
  // usage text, but no new parsing code.
  std::string ServeOptions::*value;
};
constexpr TextOption kTextOptions[] = {
    {"--install", &ServeOptions::install_dir},
    {"--patches", &ServeOptions::patches_dir},
    {"--data", &ServeOptions::data_dir},
    {"--scenario", &ServeOptions::scenario_file},
    {"--patch-address", &ServeOptions::patch_address},
    {"--closing-notice", &ServeOptions::closing_notice},
    {"--log", &ServeOptions::log_file},
    {"--then", &ServeOptions::then_program},
    {"--sign", &ServeOptions::key_file},
};
struct PortOption {
  const char* name;
  int ServeOptions::*value;
};
constexpr PortOption kPortOptions[] = {
    {"--div-port", &ServeOptions::div_port},
    {"--patch-port", &ServeOptions::patch_port},
    {"--logon-port", &ServeOptions::logon_port},
    {"--game-port", &ServeOptions::game_port},
};
constexpr const char* kRefuseVersion = "--refuse-version";
constexpr const char* kStill = "--still";
constexpr const char* kHelpOptions[] = {"--help", "-h"};

bool ParsePort(const std::string& text, int* port) {
  // At most five digits and nothing else, so signs and spaces are refused and the number fits an
  // int. "70000" passes this test and falls at the next one; "00080" is taken as 80. On failure
  // *port keeps its old value.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int v = shell::StrToIntSafe(text);
  if (v > 65535) return false;
  *port = v;
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  *out = CommandLine{};
  size_t i = 0;
  std::vector<std::string> positional;
  // The verb counts only as the very first argument; in a later place the word is a positional
  // argument. Without a verb, i stays 0 and the default of CommandLine stands.
  if (!args.empty() && args[0] == "build-patch") {
    out->verb = CommandLine::Verb::kBuildPatch;
    i = 1;
  } else if (!args.empty() && args[0] == "sign-level") {
    out->verb = CommandLine::Verb::kSignLevel;
    i = 1;
  } else if (!args.empty() && args[0] == "keygen") {
    out->verb = CommandLine::Verb::kKeygen;
    i = 1;
  }
  ServeOptions& s = out->serve;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kHelpOptions[0] || a == kHelpOptions[1]) {
      // Help ends the parsing at once and skips the checks below, but a mistake in an earlier
      // argument has already returned an error.
      out->verb = CommandLine::Verb::kHelp;
      return true;
    }
    if (a == kRefuseVersion) {
      s.refuse_version = true;
      continue;
    }
    if (a == kStill) {
      s.still = true;
      continue;
    }
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      positional.push_back(a);
      continue;
    }
    bool known = false;
    for (const auto& t : kTextOptions) {
      if (a != t.name) continue;
      // An empty value is refused, so an empty string in a folder or key field can later mean that
      // the option was not given. The next argument is taken whatever it looks like, even when it
      // starts with "--".
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return false;
      }
      // The value is consumed here, so the loop goes on with the argument after it. The reference
      // a stays bound to the option's name, which keeps the remaining comparisons right. A
      // repeated option overwrites the earlier value.
      s.*t.value = args[++i];
      known = true;
    }
    for (const auto& p : kPortOptions) {
      if (a != p.name) continue;
      if (i + 1 >= args.size() || !ParsePort(args[i + 1], &(s.*p.value))) {
        *error = a + " needs a port number from 0 to 65535";
        return false;
      }
      ++i;
      known = true;
    }
    if (!known) {
      *error = "unknown option " + a;
      return false;
    }
  }

  if (out->verb == CommandLine::Verb::kBuildPatch) {
    if (positional.size() != 2) {
      *error = "build-patch needs two folders, OLD and NEW";
      return false;
    }
    if (s.patches_dir.empty()) {
      *error = "build-patch needs --patches DIR, the patch history to add the level to";
      return false;
    }
    out->build = {positional[0], positional[1], s.patches_dir, s.key_file};
    return true;
  }
  if (out->verb == CommandLine::Verb::kSignLevel) {
    const std::string& n = positional.empty() ? std::string() : positional[0];
    // Seven digits at most keep the number within an int. A longer text or one with other
    // characters becomes 0 and fails the test for level < 1, as does "0" itself.
    const int level = n.size() <= 7 && n.find_first_not_of("0123456789") == std::string::npos
                          ? shell::StrToIntSafe(n)
                          : 0;
    if (positional.size() != 1 || level < 1) {
      *error = "sign-level needs the number of a level";
      return false;
    }
    if (s.patches_dir.empty() || s.key_file.empty()) {
      *error = "sign-level needs --patches DIR and --sign KEYFILE";
      return false;
    }
    out->sign = {level, s.patches_dir, s.key_file, s.install_dir};
    return true;
  }
  if (out->verb == CommandLine::Verb::kKeygen) {
    if (positional.size() != 1) {
      *error = "keygen needs the folder to write patch.key and patch.pub into";
      return false;
    }
    out->key_dir = positional[0];
    return true;
  }
  // The verbs that sign have returned by now, so a key file at this point came with a command to
  // serve.
  if (!s.key_file.empty()) {
    *error = "--sign belongs to build-patch and sign-level";
    return false;
  }
  if (!positional.empty()) {
    *error = "unexpected argument \"" + positional[0] + "\"";
    return false;
  }
  if (s.install_dir.empty() && s.patches_dir.empty()) {
    *error = "--install DIR is needed (or --patches DIR)";
    return false;
  }
  // The test above guarantees an installation here. The data folder has no such guarantee: with
  // only --patches given, it stays empty.
  if (s.patches_dir.empty()) s.patches_dir = BesideInstallation(s.install_dir, "patches");
  if (s.data_dir.empty() && !s.install_dir.empty())
    s.data_dir = BesideInstallation(s.install_dir, "data");
  if (s.patch_address.empty()) s.patch_address = s.listen_address;
  return true;
}

// Built from the tables and constants the parser uses, so a new table row shows up here by itself.
// The verbs are not listed.
std::vector<std::string> AcceptedOptions() {
  std::vector<std::string> out;
  for (const auto& t : kTextOptions) out.push_back(t.name);
  for (const auto& p : kPortOptions) out.push_back(p.name);
  out.push_back(kRefuseVersion);
  out.push_back(kStill);
  for (const char* h : kHelpOptions) out.push_back(h);
  return out;
}

// Returns a string literal, which the caller must not free. Its option lines and default values
// are typed by hand, so a changed table or default has to be repeated here.
const char* UsageText() {
  return "usage:\n"
         "  devserver --install DIR [options]     run the distribution, patch, log-on and game\n"
         "                                        servers for the installation in DIR on "
         "127.0.0.1\n"
         "  devserver --patches DIR [options]     the same without an installation and without\n"
         "                                        the game server\n"
         "  devserver build-patch OLD NEW --patches DIR [--sign KEYFILE]\n"
         "                                        add the next patch level, from OLD to NEW,\n"
         "                                        signed with the secret key in KEYFILE\n"
         "  devserver sign-level N --patches DIR --sign KEYFILE [--install DIR]\n"
         "                                        sign level N (again), after its commands.txt\n"
         "                                        was edited; --install: the installation as\n"
         "                                        the level leaves it, for the programs it runs\n"
         "  devserver keygen DIR                  make a signing key pair: DIR/patch.key (secret)\n"
         "                                        and DIR/patch.pub (for the installation)\n"
         "  devserver --help, -h                  print this text\n"
         "\n"
         "options:\n"
         "  --install DIR        the installation served; its World.txt names the world's maps\n"
         "  --patches DIR        the patch history (default: \"patches\" beside DIR)\n"
         "  --patch-address A    the patch server address the distribution server tells\n"
         "                       (default 127.0.0.1)\n"
         "  --data DIR           accounts and characters (SQLite, accounts.db; default: \"data\"\n"
         "                       beside DIR, without DIR the current folder); an account is\n"
         "                       made at its first log-on\n"
         "  --scenario FILE      server messages sent to every player after its map entry\n"
         "  --div-port N         distribution server port (default 3000)\n"
         "  --patch-port N       patch server port (default 3050)\n"
         "  --logon-port N       log-on server port (default 3051)\n"
         "  --game-port N        game server port (default 3052); the game server runs only when\n"
         "                       DIR's World.txt and the first map it names can be read\n"
         "  --refuse-version     refuse every client's version at log-on (message 255)\n"
         "  --still              villagers and monsters stand still (same pictures on every run)\n"
         "  --closing-notice T   answer every log-on connection with a closing notice (252)\n"
         "                       showing the text T\n"
         "  --log FILE           write the log to FILE as well (made anew)\n"
         "  --then PROGRAM       start PROGRAM (the updater) once the servers listen, and stop\n"
         "                       them when it and every program it started have ended\n"
         "  --sign KEYFILE       (build-patch, sign-level) the secret key to sign with\n"
         "A port of 0 takes a free port; the log says which.\n"
         "The log goes to standard error. SIGINT or SIGTERM (on Windows Ctrl+C, Ctrl+Break or\n"
         "the closing of the console) end the servers.\n";
}

}  // namespace devserver
