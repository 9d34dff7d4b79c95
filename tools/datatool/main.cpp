// datatool: looks inside and converts the game's data files and protocol captures.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "verbs.h"

namespace {

// The order of the groups is the order of the help text. It also settles ties, since of two
// matching verbs with equally many words main keeps the first.
std::vector<datatool::Verb> AllVerbs() {
  std::vector<datatool::Verb> all;
  for (const auto& v : datatool::ProtocolVerbs()) all.push_back(v);
  for (const auto& v : datatool::FormatVerbs()) all.push_back(v);
  for (const auto& v : datatool::ArchiveVerbs()) all.push_back(v);
  for (const auto& v : datatool::WorldVerbs()) all.push_back(v);
  return all;
}

void Usage(const std::vector<datatool::Verb>& verbs) {
  std::fprintf(stderr, "usage: datatool VERB ARGS...\n\n");
  for (const auto& v : verbs)
    std::fprintf(stderr, "  datatool %s %s\n      %s\n", v.words, v.usage, v.help);
}

}  // namespace

// Exit code 2 means no verb or an unknown one, 0 a request for help; otherwise the code is what
// the verb returned.
int main(int argc, char** argv) {
  const auto verbs = AllVerbs();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    Usage(verbs);
    return args.empty() ? 2 : 0;
  }
  // The longest verb whose words start the command line.
  const datatool::Verb* best = nullptr;
  size_t best_words = 0;
  for (const auto& v : verbs) {
    std::vector<std::string> words;
    std::string w;
    // The end of the string closes the last word just as a space does, so "frame encode" gives two
    // words.
    for (const char* p = v.words;; ++p) {
      if (*p == ' ' || *p == 0) {
        words.push_back(w);
        w.clear();
        if (*p == 0) break;
      } else {
        w += *p;
      }
    }
    // A verb needing more words than were typed cannot match, and one no longer than the best so
    // far cannot replace it.
    if (words.size() > args.size() || words.size() <= best_words) continue;
    bool match = true;
    for (size_t i = 0; i < words.size(); ++i) match = match && args[i] == words[i];
    if (match) {
      best = &v;
      best_words = words.size();
    }
  }
  if (!best) {
    std::fprintf(stderr, "datatool: unknown verb \"%s\"\n\n", args[0].c_str());
    Usage(verbs);
    return 2;
  }
  // For "lzrw compress a b" best_words is 2, so the verb receives only a and b.
  return best->run(datatool::Args(args.begin() + static_cast<long>(best_words), args.end()));
}
