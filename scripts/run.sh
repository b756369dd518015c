#!/usr/bin/env bash
# Installs what is missing, builds the programs (scripts/build-programs.sh), and runs Ferrowin against simulated
# monitors (scripts/demo.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build-programs.sh"
exec "$root/scripts/demo.sh" "$root/build"
