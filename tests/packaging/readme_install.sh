#!/usr/bin/env bash
# The README's install commands in a clone where scripts/run also builds: each configure line
# of the README's Installing section must configure the build folder that scripts/run
# configures, before it and after it (one generator, one cache). Only configures, in scratch
# folders that stand in for build/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

mapfile -t lines < <(awk '/^## Installing/ { inside = 1; next } /^## / { inside = 0 } inside && /^cmake -S /' \
    "$ROOT/README.md")
if [ ${#lines[@]} -eq 0 ]; then
    echo "readme_install: the README's Installing section has no configure line" >&2
    exit 1
fi

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

# Runs one README configure line with its source as this clone and its build folder as $1.
readme_configure() {
    local build="$1" line="$2" word previous="" args=()
    read -ra words <<<"$line"
    for word in "${words[@]}"; do
        if [ "$previous" = "-S" ]; then word="$ROOT"; fi
        if [ "$previous" = "-B" ]; then word="$build"; fi
        args+=("$word")
        previous="$word"
    done
    echo "+ ${line}" >&2
    "${args[@]}" >/dev/null
}

for line in "${lines[@]}"; do
    configure "$SCRATCH/run-first" "${RUN_CONFIGURATION[@]}"
    readme_configure "$SCRATCH/run-first" "$line"
    readme_configure "$SCRATCH/readme-first" "$line"
    configure "$SCRATCH/readme-first" "${RUN_CONFIGURATION[@]}"
done
echo "readme_install: ${#lines[@]} configure line(s) agree with scripts/run's build folder"
