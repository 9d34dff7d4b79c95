// The patch-level builder: compares the installation as clients have it (OLD) with the next
// version (NEW) and writes the next level of the patch history.
//
//   a file only in NEW           sent whole, or renamed from a file only in OLD with the same bytes
//   a file in both, changed      a delta patch when its image is smaller than the whole file's
//   a file only in OLD           deleted
//
// Files are matched ignoring letter case, as the client's file system does. The updater's own
// files at the top of the installation (patch.dat, temp.dat, CPatch.ini) are left out. A name
// with a blank, a name the client's character set cannot hold, a symbolic link, a file whose
// compressed image would not fit the updater's 10,240,000-byte download area, and a new file in a
// folder that OLD does not have (the patch protocol cannot make folders) refuse the build.
//
// The level is written beside the others under a temporary name, read back as the patch server
// would read it, signed when a key is given (its level.sig, NEW being the installation as the
// level leaves it), and only then renamed to its number, so a server never sees half of it.
#pragma once

#include <string>
#include <vector>

#include "updater/level_manifest.h"

namespace devserver {

struct BuildReport {
  int level = 0;  // 0: OLD and NEW hold the same files, nothing written
  std::string level_dir;
  int whole = 0, patched = 0, renamed = 0, deleted = 0, unchanged = 0;
  size_t image_bytes = 0;             // what the level sends
  size_t changed_bytes = 0;           // the size of the new versions of the patched files
  std::vector<std::string> skipped;   // the updater's own files, left out
  std::vector<std::string> lines;     // one per command, for the operator
  std::vector<std::string> warnings;  // from signing
  bool signed_level = false;
};

bool BuildPatchLevel(const std::string& old_dir, const std::string& new_dir,
                     const std::string& patches_dir, BuildReport* report, std::string* error,
                     const updater::SecretKey* sign_key = nullptr);

}  // namespace devserver
