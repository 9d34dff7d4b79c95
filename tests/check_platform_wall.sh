#!/usr/bin/env bash
# Fails when a file outside src/platform/ includes SDL, socket, iconv, fontconfig, libhangul,
# POSIX or Windows headers, or reads the system clock directly; and when one of src/platform/'s
# own headers includes a Windows header (its macros would reach every includer).
set -u
root=${1:-.}
cd "$root" || exit 2
pattern='#include *[<"](SDL|sys/|netinet/|arpa/|iconv\.h|fontconfig/|hangul|unistd\.h|poll\.h|fcntl\.h|netdb\.h|dirent\.h|png\.h)'
windows='#include *[<"](windows|winsock2?|ws2tcpip|mswsock|shellapi|shlobj|winreg|winnls|io|direct|process|wincrypt)\.h'
clock='(steady_clock|system_clock|high_resolution_clock|gettimeofday|clock_gettime|SDL_GetTicks)'
bad=$( (grep -rnE "$pattern|$clock" src --include='*.h' --include='*.cpp'
  grep -rniE "$windows" src --include='*.h' --include='*.cpp') | grep -v '^src/platform/')
bad+=$(grep -rniE "$windows" src/platform --include='*.h')
if [ -n "$bad" ]; then
  echo "platform code outside src/platform/:"
  echo "$bad"
  exit 1
fi
echo "platform wall: clean"
