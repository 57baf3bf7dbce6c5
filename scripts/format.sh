#!/usr/bin/env bash
# Formats every C++ file of the project with the project's .clang-format.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
find src tests bench tools fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null | xargs clang-format -i --style=file
